/*
 * Describes the stored fields of the option, boot and window records, and converts the key
 * configuration to and from its raw block. That block is twelve 8-byte key entries (a 4-byte
 * device, a 2-byte code and a 2-byte extra), followed by the count, the joystick number and the
 * use flag at 4 bytes each: 96 + 12 = 108 bytes, copied in host byte order. Loading starts from
 * the defaults and keeps them unless the whole file reads and has exactly that length.
 */
#include "data/user_data.h"

#include <cstring>

#include "platform/atomic_file.h"

namespace m4::data {

const cRecordType& cOption::StaticType() {
  // The third arguments match the starting values the header gives for a player without the file:
  // music 1, volume kMaxSeVolume and the name kDefaultRankingName.
  static const cRecordType t = MakeType<cOption>("Option",
      {Num("screenLevel", M4_AT(cOption, m_nScreenLevel)), Num("bgm", M4_AT(cOption, m_nBgm), 1),
       Num("seVolume", M4_AT(cOption, m_nSeVolume), kMaxSeVolume),
       Num("rankingMode", M4_AT(cOption, m_nRankingMode)),
       Str("rankingName", M4_AT(cOption, m_strRankingName), kDefaultRankingName)});
  return t;
}

const cRecordType& cBootChoice::StaticType() {
  static const cRecordType t = MakeType<cBootChoice>("Boot",
      {Num("backEnd", M4_AT(cBootChoice, m_nBackEnd), 1), Num("suppressDialog", M4_AT(cBootChoice, m_nSuppressDialog))});
  return t;
}

const cRecordType& cWindowPlace::StaticType() {
  static const cRecordType t = MakeType<cWindowPlace>("Window",
      {Num("left", M4_AT(cWindowPlace, m_nLeft)), Num("top", M4_AT(cWindowPlace, m_nTop)),
       Num("clientWidth", M4_AT(cWindowPlace, m_nClientWidth)),
       Num("clientHeight", M4_AT(cWindowPlace, m_nClientHeight)),
       Num("maximised", M4_AT(cWindowPlace, m_nMaximised))});
  return t;
}

cKeyConfig cKeyConfig::Defaults() {
  // The four codes fill m_Keys in its order of left, right, up and down, then come the eight
  // button letters; every entry gets device 8, the keyboard.
  static const uint16_t kCodes[12] = {37, 39, 38, 40, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
  cKeyConfig c;
  for (size_t i = 0; i < 12; ++i) c.m_Keys[i] = {8, kCodes[i], 0};
  return c;
}

bool cKeyConfig::FromBytes(std::string_view bytes, cKeyConfig& out) {
  if (bytes.size() != kBytes) return false;
  const char* p = bytes.data();
  cKeyConfig c;
  for (cKeyAssign& k : c.m_Keys) {
    std::memcpy(&k.m_nDevice, p, 4);
    std::memcpy(&k.m_nCode, p + 4, 2);
    std::memcpy(&k.m_nExtra, p + 6, 2);
    p += 8;
  }
  std::memcpy(&c.m_nCount, p, 4);
  std::memcpy(&c.m_nJoysticks, p + 4, 4);
  std::memcpy(&c.m_nUse, p + 8, 4);
  out = c;
  return true;
}

std::string cKeyConfig::ToBytes() const {
  std::string out(kBytes, '\0');
  char* p = out.data();
  for (const cKeyAssign& k : m_Keys) {
    std::memcpy(p, &k.m_nDevice, 4);
    std::memcpy(p + 4, &k.m_nCode, 2);
    std::memcpy(p + 6, &k.m_nExtra, 2);
    p += 8;
  }
  std::memcpy(p, &m_nCount, 4);
  std::memcpy(p + 4, &m_nJoysticks, 4);
  std::memcpy(p + 8, &m_nUse, 4);
  return out;
}

cKeyConfig LoadKeyConfig(const std::filesystem::path& path) {
  cKeyConfig c = cKeyConfig::Defaults();
  std::string bytes;
  // The result of FromBytes can be ignored: on failure it leaves c untouched, still holding the
  // defaults.
  if (platform::ReadWholeFile(path, bytes)) cKeyConfig::FromBytes(bytes, c);
  return c;
}

bool SaveKeyConfig(const cKeyConfig& config, const std::filesystem::path& path) {
  return platform::WriteFileAtomically(path, config.ToBytes());
}

}  // namespace m4::data
