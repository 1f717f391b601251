/*
 * Holds the player's own texts in one table indexed by eOwnText and returns their Japanese or
 * English form, either as UTF-8 or converted to Shift-JIS. A compile-time check ties the table's
 * order to the enum.
 */
#include "screens/own_texts.h"

#include "platform/text_encoding.h"

namespace m4::screens {

namespace {

struct cOwnTextRow {
  int id;
  const char* japanese;
  const char* english;
};

constexpr cOwnTextRow kTexts[] = {
    {TXT_NAME_ENTRY, "登録名(3文字まで)", "     Name"},
    {TXT_RANKING_TITLE, "ランキング    %s", "Ranking     %s"},
    {TXT_OPEN_STAGE, "ステージファイルの読み込み", "load stage file"},
    {TXT_OPEN_REPLAY, "リプレイファイルの読み込み", "load replay file"},
    {TXT_SAVE_REPLAY, "リプレイファイルの保存", "save replay file"},
    {TXT_SAVE_REPLAY_NAME, "ファイル名", "File name"},
    {TXT_NEW_REPLAY, "（新しいファイル）", "(new file)"},
    {TXT_REPLACE_REPLAY, "%s を上書きしますか？", "Replace %s?"},
    {TXT_YES, "はい", "Yes"},
    {TXT_NO, "いいえ", "No"},
    {TXT_SAVE_FAILED, "%s の保存に失敗しました！", "Could not save %s!"},
    {TXT_LOAD_FAILED, "%s の読み込みに失敗しました！", "Could not load %s!"},
    {TXT_NO_HERO, "主人公が配置されていないのでプレイできません！", "No hero is placed; the stage cannot be played!"},
    {TXT_STAGE_UNREADABLE, "ステージファイル %s が読み込めません！", "Cannot read the stage file %s!"},
    {TXT_CHAR_REFUSED, "この文字は使えません", "This character cannot be used"},
};
// Checks that every row's id equals its position and that the row count equals kOwnTexts, so
// OwnText can index the table directly. A shorter table fails constant evaluation and so fails to
// compile.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kOwnTexts; ++i)
    if (kTexts[i].id != i) return false;
  return sizeof kTexts / sizeof kTexts[0] == kOwnTexts;
}
static_assert(RowsInOrder(), "one row per text, in the order of eOwnText");

}  // namespace

const char* OwnText(int id, bool english) {
  // An id out of range gives an empty literal, not a null pointer.
  if (id < 0 || id >= kOwnTexts) return "";
  const cOwnTextRow& row = kTexts[id];
  return english ? row.english : row.japanese;
}

// Each call converts again and returns a new string.
std::string OwnTextSjis(int id, bool english) { return platform::Utf8ToCp932(OwnText(id, english)); }

}  // namespace m4::screens
