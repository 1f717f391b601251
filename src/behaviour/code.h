#pragma once
// The expression language of "コードの実行": one statement of integer
// arithmetic over the statuses of characters, the variables and a few system
// values. Brackets and function calls are evaluated innermost first and put
// back into the text as numbers; the flat statement left is reduced by
// operator precedence. Assignments write through at once, clamped.
#include <cstdint>
#include <string>
#include <string_view>

namespace m4::stage {
class cChara;
}

namespace m4::behaviour {

// Brackets and function calls nest at most this deep: far beyond any
// hand-written statement, and low enough that a hostile text neither
// overflows the stack nor costs more than this many passes over itself.
inline constexpr int kMaxCodeNesting = 64;
// Error boxes one run shows at most; the flag is set for every error, but a
// text with thousands of faults does not hold the game in thousands of boxes.
inline constexpr int kMaxCodeBoxes = 4;

// Receives each error message (UTF-8). Null shows the error box "エラー".
using CodeErrorSink = void (*)(void* context, const std::string& message);

// One run of a text by a character: the error flag and the nesting depth.
struct cCodeRun {
  explicit cCodeRun(stage::cChara& c) : me(c) {}
  stage::cChara& me;
  bool error = false;
  int depth = 0;
  int shown = 0;
  CodeErrorSink sink = nullptr;
  void* sinkContext = nullptr;
};

// The text pass: brackets and "rand" innermost first, then the statement.
int32_t EvaluateText(cCodeRun& run, std::string_view text);
// The token pass over a flat statement (no brackets left).
int32_t EvaluateStatement(cCodeRun& run, std::string_view flat);

// Runs a statement for the character: 1 on success, 0 on an error. HP and SP
// changes the statement made go through the character's change handling when
// it succeeded; on an error the assignments made stay, without it.
int RunCode(const std::string& text, stage::cChara& c, CodeErrorSink sink = nullptr, void* sinkContext = nullptr);

}  // namespace m4::behaviour
