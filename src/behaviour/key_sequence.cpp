// Fighting-game style key sequences matched against the hero's event logs:
// run-length histories, newest first, of ten direction states and nine
// button states. One cursor, counted in frames back from now, reads every log.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "input/input_state.h"
#include "behaviour/conditions.h"

namespace m4::behaviour {

namespace {

enum eKeyUse : uint8_t { KEY_UNUSED = 0, KEY_PRESSED = 1, KEY_RELEASED = 2 };
enum eStepRule : int { STEP_ALL = 0, STEP_ANY = 1, STEP_ONLY_ONE = 2 };

// Direction entries read for a hero facing left in a direction-relative
// step: left and right, up-left and up-right, down-left and down-right trade places.
constexpr int kMirroredDirection[input::kDirectionLogs] = {0, 2, 1, 3, 4, 7, 8, 5, 6, 9};

struct cRun {
  int32_t state = 0;
  int64_t length = 0;  // frames left in the run from the cursor; 0 = no run there
};

cRun RunAt(const input::cEventLog& log, int64_t back) {
  if (back < 0) return {};
  for (const input::cEventLogEntry& e : log) {
    if (back < e.m_nFrames) return {e.m_nState, e.m_nFrames - back};
    back -= e.m_nFrames;
  }
  return {};
}

struct cStepResult {
  bool matched = false;
  int64_t length = 0;
};

cStepResult MatchStep(const data::cKeyStep& step, const input::cPadHistory& in, bool facingLeft, int64_t back) {
  const bool mirror = step.m_nRelative && facingLeft;
  const size_t keys = std::min(step.m_Keys.size(), data::kKeyStepKeys);
  int total = 0, matched = 0;
  int64_t shortest = std::numeric_limits<int64_t>::max(), longest = 0, lastLen = 0;
  for (size_t j = 0; j < keys; ++j) {
    const uint8_t use = step.m_Keys[j];
    if (use == KEY_UNUSED) continue;
    ++total;
    const int k = static_cast<int>(j);
    const input::cEventLog& log = k < input::kDirectionLogs
                                    ? in.m_aDirectionLog[static_cast<size_t>(mirror ? kMirroredDirection[k] : k)]
                                    : in.m_aButtonLog[static_cast<size_t>(k - input::kDirectionLogs)];
    const cRun run = RunAt(log, back);
    bool ok = false;
    if (use == KEY_PRESSED && run.state == 1 && run.length >= 1)
      ok = step.m_nAnyLength || (run.length >= step.m_nMinFrames && run.length <= step.m_nMaxFrames);
    else if (use == KEY_RELEASED)
      ok = run.state == 0 && run.length >= 1;
    if (!ok) continue;
    ++matched;
    shortest = std::min(shortest, run.length);
    longest = std::max(longest, run.length);
    lastLen = run.length;
  }
  switch (step.m_nRule) {
    // A step that names no key describes no input and never matches.
    case STEP_ALL: return {total > 0 && matched == total, shortest};
    case STEP_ANY: return {matched >= 1, longest};
    case STEP_ONLY_ONE: return {matched == 1, lastLen};
    default: return {};
  }
}

}  // namespace

bool MatchKeySequence(const std::vector<data::cKeyStep>& steps, int tolerance, const input::cPadHistory& history,
                      bool heroFacingLeft, bool looseSequence, bool stillMatched) {
  if (steps.empty()) return true;
  auto match = [&](size_t i, int64_t back) { return MatchStep(steps[i], history, heroFacingLeft, back); };

  const cStepResult last = match(steps.size() - 1, 0);
  if (!last.matched) return false;
  if (stillMatched) return true;

  int64_t back = last.length;
  for (size_t i = steps.size() - 1; i-- > 0;) {
    cStepResult m = match(i, back);
    if (!m.matched) {
      if (tolerance <= 0) return false;
      int shift = 1;
      for (; shift <= tolerance; ++shift) {
        m = match(i, back + shift);
        if (m.matched) break;
      }
      if (m.matched) {
        back += shift;
      } else {
        // One frame newer: the step may overlap the following one by a frame,
        // unless (strict order) the following step also matches there.
        m = match(i, back - 1);
        if (!m.matched) return false;
        if (!looseSequence && match(i + 1, back - 1).matched) return false;
        back -= 1;
      }
    }
    back += m.length;
  }
  return true;
}

}  // namespace m4::behaviour
