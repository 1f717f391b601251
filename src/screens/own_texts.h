#pragma once
// The player's own wording (not the project's texts): the captions of its
// dialogs and the messages of its boxes, in Japanese and, when System.ini sets
// `English`, in English. One table holds both forms of every text.
#include <string>

namespace m4::screens {

enum eOwnText : int {
  TXT_NAME_ENTRY = 0,     // the name-entry caption (rankings, option screen)
  TXT_RANKING_TITLE,      // format: the ranking window's title with the genre's name
  TXT_OPEN_STAGE,         // the free-play file list
  TXT_OPEN_REPLAY,        // the replay file list
  TXT_SAVE_REPLAY,        // the replay save list
  TXT_SAVE_REPLAY_NAME,   // the save list's name line
  TXT_NEW_REPLAY,         // the save list's first row: a new file under the typed name
  TXT_REPLACE_REPLAY,     // format: the question before a replay file is replaced (its name)
  TXT_YES,
  TXT_NO,
  TXT_SAVE_FAILED,        // format: a file could not be written
  TXT_LOAD_FAILED,        // format: a file could not be read
  TXT_NO_HERO,            // a stage without a hero
  TXT_STAGE_UNREADABLE,   // format: a chosen stage file is not there
  TXT_CHAR_REFUSED,       // a typed character without a Shift-JIS form
  kOwnTexts
};

// The text in UTF-8.
const char* OwnText(int id, bool english);
// The text in Shift-JIS (what the game's fonts draw).
std::string OwnTextSjis(int id, bool english);

}  // namespace m4::screens
