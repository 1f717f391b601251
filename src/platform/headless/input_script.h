#pragma once
// The input of a headless run: one pad word per frame, read from a text file.
//
//   # a comment runs to the end of the line; blank lines are skipped
//   WORD[,WORD]...            one frame
//   FRAMES:WORD[,WORD]...     FRAMES frames
//   "TEXT"                    one frame that types TEXT (no key held)
//   click X,Y                 one frame with a left click at screen dot (X, Y)
//
// In TEXT, \n stands for Enter, \b for Backspace, \e for Escape, \" for a
// double quote and \\ for a backslash; other bytes are typed as they are (UTF-8).
//
// The words of a line are held together (their bits are or-ed). Numbers are
// decimal or hexadecimal after 0x; blanks may stand around every number.
// After the last line no key is held.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace m4::platform {

inline constexpr std::uint32_t kScriptWordMask = 0xFFFF;  // pad bits 0..11, function keys 12..15
inline constexpr std::uint64_t kScriptMaxRun = 0xFFFFFFFFull;

struct cInputRun {
  cInputRun() = default;
  cInputRun(std::uint64_t f, std::uint32_t w, std::string t = {}, int x = -1, int y = -1)
      : frames(f), word(w), text(std::move(t)), clickX(x), clickY(y) {}
  std::uint64_t frames = 0;
  std::uint32_t word = 0;
  std::string text;           // typed in the run's one frame
  int clickX = -1, clickY = -1;  // a left click in the run's one frame
  bool operator==(const cInputRun&) const = default;
};

// What one scripted frame gives besides its word.
struct cScriptFrame {
  std::uint32_t word = 0;
  std::string text;
  int clickX = -1, clickY = -1;
};

class cInputScript {
 public:
  // `name` is what the error messages call the text ("FILE:LINE: reason").
  static std::optional<cInputScript> Parse(std::string_view text, const std::string& name, std::string& error);
  static std::optional<cInputScript> Load(const std::filesystem::path& path, std::string& error);

  // The word of the next frame; 0 once the script has run out.
  std::uint32_t Next();
  // The next frame with its typed text and click.
  cScriptFrame NextFrame();

  const std::vector<cInputRun>& Runs() const { return m_runs; }
  std::uint64_t Frames() const;
  // No frame is left: every later call gives 0.
  bool Ended() const;

 private:
  std::vector<cInputRun> m_runs;
  std::size_t m_nRun = 0;
  std::uint64_t m_nUsed = 0;
};

}  // namespace m4::platform
