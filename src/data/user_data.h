#pragma once
// What the player writes under user_data\: options, the drawing-mode choice,
// the window placement, and the key configuration (a raw block).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/record.h"

namespace m4::data {

// The loudest sound-effect level of the option screen (0 is silent).
inline constexpr int32_t kMaxSeVolume = 10;
// The ranking name a player starts with, typed or fixed.
inline constexpr const char* kDefaultRankingName = "aaa";

// The option screen's values. A player without Option.dat starts with music
// on, full effect volume, registration mode 0 and the ranking name "aaa".
class cOption : public tRecord<cOption> {
 public:
  cOption() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nScreenLevel = 0;  // also the number of the 8-bit blend table
  int32_t m_nBgm = 0;          // 1 = music on
  int32_t m_nSeVolume = 0;     // 0..10
  int32_t m_nRankingMode = 0;  // 0 manual, name typed; 1 manual, fixed; 2 automatic, typed; 3 automatic, fixed
  std::string m_strRankingName;
};

class cBootChoice : public tRecord<cBootChoice> {
 public:
  cBootChoice() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nBackEnd = 0;  // 1 = Direct3D
  int32_t m_nSuppressDialog = 0;
};

class cWindowPlace : public tRecord<cWindowPlace> {
 public:
  cWindowPlace() { InitRecord(); }
  static const cRecordType& StaticType();
  int32_t m_nLeft = 0;
  int32_t m_nTop = 0;
  int32_t m_nClientWidth = 0;
  int32_t m_nClientHeight = 0;
  int32_t m_nMaximised = 0;
};

// user_data\KeyConfig.dat: 108 raw bytes, no version header.
struct cKeyAssign {
  int32_t m_nDevice = 8;  // 8 = keyboard, 0..7 = joystick
  uint16_t m_nCode = 0;
  uint16_t m_nExtra = 0;
};
struct cKeyConfig {
  static constexpr size_t kBytes = 108;
  std::array<cKeyAssign, 12> m_Keys;  // left, right, up, down, buttons 1..8
  int32_t m_nCount = 12;
  int32_t m_nJoysticks = 1;
  int32_t m_nUse = 0;  // 1 = use this configuration

  // Keyboard arrows and Z X C V A S D F, one joystick, configuration off.
  static cKeyConfig Defaults();
  // Exactly 108 bytes, else false and `out` untouched.
  static bool FromBytes(std::string_view bytes, cKeyConfig& out);
  std::string ToBytes() const;
};

// The defaults when the file is missing or not 108 bytes long.
cKeyConfig LoadKeyConfig(const std::filesystem::path& path);
bool SaveKeyConfig(const cKeyConfig& config, const std::filesystem::path& path);

}  // namespace m4::data
