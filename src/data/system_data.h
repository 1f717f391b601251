#pragma once
// data\System.dat: the project's global settings. Other code cites its numeric
// fields by number ("field N", counted from 1); Field(n) gives them.
#include <cstdint>
#include <string>
#include <vector>

#include "data/record.h"

namespace m4::data {

// One item of the status window.
class cStatusItem : public tRecord<cStatusItem> {
 public:
  cStatusItem() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nShown = 0;
  int32_t m_nIcon = 0;
  int32_t m_nDigits = 0;
  int32_t m_nShowNumber = 0;
  int32_t m_nLowThreshold = 0;
  int32_t m_nThresholdPercent = 0;
  std::string m_strLabel;
};

class cMenuEntry : public tRecord<cMenuEntry> {
 public:
  cMenuEntry() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nShown = 0;
  std::string m_strText;
};

// Ranking settings of one game mode: kept or not, and one flag per genre.
class cRankingMode : public tRecord<cRankingMode> {
 public:
  cRankingMode() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nKept = 0;
  std::vector<uint8_t> m_Genres;
};

// One key of System.ini with its default.
class cIniKey : public tRecord<cIniKey> {
 public:
  cIniKey() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nKind = 0;  // 0 = integer key, 1 = string key
  int32_t m_nIntDefault = 0;
  std::string m_strName;
  std::string m_strDefault;
};

inline constexpr int kSystemFields = 86;

// The numeric fields of the project settings by number (1-based), named as in
// the field table: most are switches of the stage and behaviour code.
enum eSystemField : int {
  SYS_EXTRA_LIVES = 1,
  SYS_EXTRA_LIFE_STEP = 2,
  SYS_SPACE_PAUSES = 3,
  SYS_PAUSE_HIDES_STAGE = 4,
  SYS_FONT2_PICTURES = 5,
  SYS_FONT_FACE = 6,
  SYS_FONT2_PLACEMENT = 7,
  SYS_KEEP_TEST_FLOWS = 8,
  SYS_NO_SPRITE_BATCHING = 9,
  SYS_REPLAYS = 10,
  SYS_TITLE_MENU_PICTURE = 11,
  SYS_STORY_SAVE_SLOTS = 12,
  SYS_STORY_LIVES_CARRY = 13,
  SYS_STORY_RETRY_MENU = 14,
  SYS_MAP_SHOWS_LIVES = 15,
  SYS_CHALLENGE_STAGES = 16,
  SYS_CHALLENGE_ALL_OPEN = 17,
  SYS_MAP_BEST_SCORE = 18,
  SYS_MAP_MENU_TOTAL_SCORE = 19,
  SYS_STORY_RESET_VARS = 20,
  SYS_STORY_PAUSE_RETRY = 21,
  SYS_CHALLENGE_BEST_SCORES = 22,
  SYS_CHALLENGE_TOTAL_SCORE = 23,
  SYS_CHALLENGE_RESET_VARS = 24,
  SYS_CHALLENGE_PAUSE_RETRY = 25,
  SYS_FREE_RESET_VARS = 26,
  SYS_DIRECT_RESET_VARS = 27,
  SYS_FULL_COLOUR = 28,
  SYS_TRANS_RED = 29,
  SYS_TRANS_GREEN = 30,
  SYS_TRANS_BLUE = 31,
  SYS_HERO_ONLY_AUTO_SCROLL = 32,
  SYS_STATUS_CHANGE_SWITCH = 33,
  SYS_DEAD_KEEP_ANIMATION = 34,
  SYS_PALETTE_ANIM_CHARAS = 35,
  SYS_PALETTE_ANIM_STEP = 36,
  SYS_PALETTE_ANIM = 37,
  SYS_STORY_PAUSE_TO_MAP = 38,
  SYS_FREE_OFFER = 39,
  SYS_SHOT_LAUNCH_SWITCH = 40,
  SYS_BLOCK_LOOKUP_SWITCH = 41,
  SYS_LOOSE_SEQUENCE = 42,
  SYS_LAND_WHILE_RISING = 43,
  SYS_SIGNED_DURATION = 44,
  SYS_UNUSED_45 = 45,
  SYS_START_TRIGGER_ALL = 46,
  SYS_EVENT_LIKE_SWITCH_47 = 47,
  SYS_MOVE_SWITCH_48 = 48,
  SYS_BAND_OVERLAP_SWITCH = 49,
  SYS_STRICT_OFFER = 50,
  SYS_H_MOVE_SWITCH_51 = 51,
  SYS_EXPR_SWITCH_52 = 52,
  SYS_BODY_HIT_TRIGGERS_EARLY = 53,
  SYS_HARMLESS_SHOT_NO_EFFECT = 54,
  SYS_COPY_OFFSET_SWITCH = 55,
  SYS_MOVE_SWITCH_56 = 56,
  SYS_CEILING_KEEPS_KNOCKBACK = 57,
  SYS_DISTANCE_BOX_REFRESH = 58,
  SYS_MOVE_SWITCH_59 = 59,
  SYS_STEP_DOWN_ALT = 60,
  SYS_MOVE_GEOMETRY_SWITCH = 61,
  SYS_BLOCK_CONTACT_KEEPS_KNOCKBACK = 62,
  SYS_SIDE_PUSH_NO_EJECT = 63,
  SYS_FLYING_NOT_AIRBORNE = 64,
  SYS_UNLIMITED_LIVES_FLAG = 65,
  SYS_EVENT_LIKE_SWITCH_66 = 66,
  SYS_RESTART_KEEPS_STAGE_HERO = 67,
  SYS_STATUS_SWITCH_68 = 68,
  SYS_EVENT_SWITCH_69 = 69,
  SYS_BODY_HIT_SWITCH = 70,
  SYS_RELAXED_LANDING = 71,
  SYS_V_POS_SWITCH_72 = 72,
  SYS_JUMP_SWITCH = 73,
  SYS_H_MOVE_SWITCH_74 = 74,
  SYS_JUMP_DAMPING_HERO = 75,
  SYS_RIDERS_IN_AIR = 76,
  SYS_EARLY_MARK = 77,
  SYS_KEY_LATCH_KEEP = 78,
  SYS_EVENT_LIKE_SWITCH_79 = 79,
  SYS_EVENT_LIKE_SWITCH_80 = 80,
  SYS_EXPR_SWITCH_81 = 81,
  SYS_V_POS_SWITCH_82 = 82,
  SYS_EVENT_SWITCH_83 = 83,
  SYS_D3D_COLOUR_DEPTH = 84,
  SYS_DD_COLOUR_DEPTH = 85,
  SYS_OPENING_STAGE = 86,
};
inline constexpr int kSystemTexts = 29;
inline constexpr int kSystemSounds = 17;
inline constexpr int kHeroGroups = 25;

class cSystemData : public tRecord<cSystemData> {
 public:
  cSystemData() { InitRecord(); }
  static const cRecordType& StaticType();

  // Numeric field n (1..86); 0 outside.
  int32_t Field(int n) const;
  void SetField(int n, int32_t value);
  // Sets every music number that is not an index into a list of `bgmCount`
  // entries to 0.
  void ClampMusic(size_t bgmCount);

  std::string m_strTitle;
  // Fields 1-28 and 32-86; fields 29-31 are bytes and live in m_aTransColour.
  int32_t m_aField[kSystemFields]{};
  uint8_t m_aTransColour[3]{};

  std::vector<uint8_t> m_CarryOver;    // per hero-value group
  std::vector<uint8_t> m_DeathReset;   // per hero-value group, from 501
  std::vector<cStatusItem> m_StatusItems;
  std::vector<int32_t> m_StartLives;      // story, challenge, free, unused
  std::vector<int32_t> m_UnlimitedLives;  // from 191
  std::vector<cRankingMode> m_Ranking;    // from 186
  std::vector<std::string> m_Texts;
  std::vector<std::string> m_SystemSounds;
  std::vector<int32_t> m_Music;      // title, world map, challenge list, options
  std::vector<uint8_t> m_MusicKeep;  // from 202
  std::vector<cMenuEntry> m_TitleMenu;
  std::vector<cMenuEntry> m_MapMenu;
  std::vector<cMenuEntry> m_OptionMenu;
  std::vector<std::string> m_RankModeTexts;  // from 674
  std::vector<cIniKey> m_IniKeys;
};

// Face names of the screen fonts (field 6); UTF-8. Empty for an index
// without an entry.
inline constexpr int kFaceNames = 122;
const char* FaceName(int32_t index);

}  // namespace m4::data
