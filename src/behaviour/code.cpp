// The expression language: the text pass (brackets and "rand" replaced by
// their values, innermost first) and the token pass (three precedence levels,
// left to right within a level). All arithmetic wraps at 32 bits; only an
// assignment clamps.
#include "behaviour/code.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "behaviour/comparison.h"
#include "behaviour/condition_statuses.h"
#include "behaviour/status_ops.h"
#include "core/report_log.h"
#include "platform/text_encoding.h"
#include "stage/chara.h"

namespace m4::behaviour {

namespace {

using stage::cChara;
using stage::cStageWorld;

// Statement texts quoted in messages are cut here: a 10 000-character text
// would not fit a box.
constexpr size_t kQuotedTextLimit = 200;

enum eTokenKind : uint8_t { TK_NUMBER, TK_VARIABLE, TK_FIELD, TK_SYSTEM, TK_OPERATOR };

// Names are string views so that comparing a token against them costs no
// length count: the look-ups run for every token of every statement.
struct cOperator {
  std::string_view text;
  int level;
};
enum eOperator : int { OP_MUL, OP_DIV, OP_MOD, OP_ADD, OP_SUB, OP_ASSIGN };
constexpr std::array<cOperator, 6> kCodeOperators = {{
    {"*", 0},  // product
    {"/", 0},  // quotient, truncated toward zero
    {"%", 0},  // remainder, sign of the left operand
    {"+", 1},  // sum
    {"-", 1},  // difference
    {"=", 2},  // assignment
}};
constexpr int kLevels = 3;

enum eObject : int { OBJ_MY, OBJ_TG, OBJ_TG1, OBJ_TG2, OBJ_TG3, OBJ_TG4, OBJ_PL, OBJ_SYS };
constexpr std::array<std::string_view, 8> kObjects = {"my", "tg", "tg1", "tg2", "tg3", "tg4", "pl", "sys"};

// A character field: the status it stands for, the character variable or
// coordinate mode, its storage width and its assignment range (HP and SP
// take theirs from the maximum at the time).
struct cField {
  std::string_view name;
  int status;
  int detail;  // variable index (v1-v8) or coordinate mode (x_*, y_*)
  int width;
  int32_t lo, hi;
};
constexpr int32_t kPos = 16384;
constexpr std::array<cField, 28> kFields = {{
    {"v1", ST_CHARA_VAR, 1, 4, -kStatusLimit, kStatusLimit},
    {"v2", ST_CHARA_VAR, 2, 4, -kStatusLimit, kStatusLimit},
    {"v3", ST_CHARA_VAR, 3, 4, -kStatusLimit, kStatusLimit},
    {"v4", ST_CHARA_VAR, 4, 4, -kStatusLimit, kStatusLimit},
    {"v5", ST_CHARA_VAR, 5, 4, -kStatusLimit, kStatusLimit},
    {"v6", ST_CHARA_VAR, 6, 4, -kStatusLimit, kStatusLimit},
    {"v7", ST_CHARA_VAR, 7, 4, -kStatusLimit, kStatusLimit},
    {"v8", ST_CHARA_VAR, 8, 4, -kStatusLimit, kStatusLimit},
    {"hp", ST_HP, 0, 4, 0, kStatusLimit},
    {"sp", ST_SP, 0, 4, 0, kStatusLimit},
    {"mhp", ST_MAX_HP, 0, 4, 1, kStatusLimit},
    {"msp", ST_MAX_SP, 0, 4, 1, kStatusLimit},
    {"cid", ST_CID, 0, 1, 0, 99},
    {"x_rel", ST_X, COORD_RELATIVE, 4, -kPos, kPos},
    {"x_abs", ST_X, COORD_ABSOLUTE, 4, -kPos, kPos},
    {"x_scr", ST_X, COORD_SCREEN, 4, -kPos, kPos},
    {"y_rel", ST_Y, COORD_RELATIVE, 4, -kPos, kPos},
    {"y_abs", ST_Y, COORD_ABSOLUTE, 4, -kPos, kPos},
    {"y_scr", ST_Y, COORD_SCREEN, 4, -kPos, kPos},
    {"z", ST_Z, 0, 1, 0, 7},
    {"mark", ST_MARK, 0, 2, 0, 119},
    {"sight", ST_SIGHT, 0, 1, 0, 40},
    {"power", ST_POWER, 0, 4, -kStatusLimit, kStatusLimit},
    {"imp", ST_IMPACT, 0, 1, -20, 20},
    {"def", ST_DEFENCE, 0, 4, 0, kStatusLimit},
    {"impd", ST_IMPACT_RESIST, 0, 1, 0, 20},
    {"stop", ST_STOP, 0, 2, 0, 200},
    {"getsc", ST_SCORE, 0, 4, -kStatusLimit, kStatusLimit},
}};

// System values by name, in the system status order.
constexpr std::array<std::string_view, kSystemStatuses> kSystemNames = {"time", "scrlx", "scrly", "score", "life"};

struct cToken {
  eTokenKind kind = TK_NUMBER;
  int32_t value = 0;
  int32_t* var = nullptr;     // TK_VARIABLE
  cChara* obj = nullptr;      // TK_FIELD
  const cField* field = nullptr;
  int index = 0;              // TK_SYSTEM: system status; TK_OPERATOR: operator
};

// The C atoi as the game's compiler has it: leading blanks, a sign, digits up
// to the first other character; a value beyond 32 bits saturates.
int32_t Atoi(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr int64_t kCap = int64_t{1} << 32;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min(kCap, v * 10 + (s[i] - '0'));
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Wrap-around arithmetic computed in unsigned 32 bits: the results of the
// game's unchecked int arithmetic, without undefined behaviour.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t WrapAdd(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// INT_MIN / -1 overflows: the wrapped quotient is INT_MIN and the remainder 0.
int32_t WrapDiv(int32_t a, int32_t b) { return b == -1 ? WrapSub(0, a) : a / b; }
int32_t WrapMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

std::string Quoted(std::string_view cp932) {
  if (cp932.size() <= kQuotedTextLimit) return platform::Cp932ToUtf8(cp932);
  return platform::Cp932ToUtf8(cp932.substr(0, kQuotedTextLimit)) + "...";
}

void Fail(cCodeRun& run, const std::string& message) {
  run.error = true;
  if (run.shown >= kMaxCodeBoxes) return;
  ++run.shown;
  if (run.sink)
    run.sink(run.sinkContext, message);
  else
    core::ErrorBox(message);
}

// The index of the ")" closing the "(" at `open`, or npos.
size_t MatchingClose(std::string_view text, size_t open) {
  int nest = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++nest;
    } else if (text[i] == ')') {
      if (--nest == 0) return i;
    }
  }
  return std::string_view::npos;
}

void AppendNumber(std::string& out, int32_t v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Working storage reused from run to run: a statement runs every frame for
// many characters, and allocating its text and tokens each time would cost
// more than evaluating them. One text buffer per nesting depth; the token
// pass does not nest.
std::string& TextBuffer(int depth) {
  thread_local std::array<std::string, kMaxCodeNesting + 1> buffers;
  std::string& b = buffers[static_cast<size_t>(depth)];
  b.clear();
  return b;
}

int FindObject(std::string_view name) {
  for (size_t i = 0; i < kObjects.size(); ++i)
    if (name == kObjects[i]) return static_cast<int>(i);
  return -1;
}

const cField* FindField(std::string_view name) {
  for (const cField& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

int FindSystem(std::string_view name) {
  for (size_t i = 0; i < kSystemNames.size(); ++i)
    if (name == kSystemNames[i]) return static_cast<int>(i);
  return -1;
}

int FindOperator(std::string_view name) {
  for (size_t i = 0; i < kCodeOperators.size(); ++i)
    if (name == kCodeOperators[i].text) return static_cast<int>(i);
  return -1;
}

int32_t ReadField(cCodeRun& run, cChara& obj, const cField& f) {
  if (f.status == ST_CHARA_VAR) return obj.m_v[static_cast<size_t>(f.detail)];
  // The sight reads for every character here, not only for the hero.
  if (f.status == ST_SIGHT) return obj.m_def.m_nSight;
  const std::optional<int> v =
      CharaStatus(obj.World(), obj, f.status, 0, {f.detail, BASE_CENTRE}, &run.me);
  return v.value_or(0);
}

int32_t ReadSystem(const cStageWorld& w, int index) {
  // An unlimited life count that the project shows as such reads 0 here.
  return SystemStatus(w, index).value_or(0);
}

// The object a token names: the character, or null for `sys`. False when a
// target slot is empty (the statement fails without a message).
bool ResolveObject(cCodeRun& run, int object, cChara*& out) {
  cChara& me = run.me;
  switch (object) {
    case OBJ_MY: out = &me; return true;
    case OBJ_SYS: out = nullptr; return true;
    case OBJ_PL: out = me.World().Hero(); return out != nullptr;
    case OBJ_TG: out = me.Target(0); return out != nullptr;
    default: out = me.Target(object - OBJ_TG1); return out != nullptr;
  }
}

// Reads one token into `t`; false when the statement fails.
bool ReadToken(cCodeRun& run, std::string_view token, bool first, cToken& t) {
  std::string_view name = token;
  int object = OBJ_MY;
  if (const size_t dot = token.find('.'); dot != std::string_view::npos) {
    const std::string_view objectName = token.substr(0, dot);
    name = token.substr(dot + 1);
    const int found = FindObject(objectName);
    if (found >= 0) {
      object = found;
    } else if (first) {
      Fail(run, core::Format("オブジェクト \"%s.\" が認識できません！", Quoted(objectName).c_str()));
      return false;
    }
  }
  cChara* obj = nullptr;
  if (!ResolveObject(run, object, obj)) {
    run.error = true;
    return false;
  }
  cStageWorld& w = run.me.World();
  t = cToken{};
  if (const int op = FindOperator(name); op >= 0) {
    t.kind = TK_OPERATOR;
    t.index = op;
    return true;
  }
  if (!name.empty() && (name[0] == 'C' || name[0] == 'S')) {
    std::vector<int32_t>& vars = name[0] == 'C' ? w.CommonVariables() : w.m_variables;
    const int32_t n = Atoi(name.substr(1));
    if (n < 0 || static_cast<size_t>(n) >= vars.size()) {
      // The author's mistake, not the game's: an error box instead of the
      // container guard, which would close the game.
      Fail(run, core::Format("変数 %s の番号が範囲外です！", Quoted(name).c_str()));
      return false;
    }
    t.kind = TK_VARIABLE;
    t.var = &vars[static_cast<size_t>(n)];
    t.value = *t.var;
    return true;
  }
  if (obj) {
    if (const cField* f = FindField(name)) {
      t.kind = TK_FIELD;
      t.obj = obj;
      t.field = f;
      t.value = ReadField(run, *obj, *f);
      return true;
    }
  }
  if (const int s = FindSystem(name); s >= 0) {
    t.kind = TK_SYSTEM;
    t.index = s;
    t.value = ReadSystem(w, s);
    return true;
  }
  t.value = Atoi(name);
  return true;
}

// Stores `value` into the left token; the stored value, or nothing when the
// left token has no storage.
std::optional<int32_t> Assign(cCodeRun& run, const cToken& left, int32_t value) {
  cChara& me = run.me;
  switch (left.kind) {
    case TK_VARIABLE: {
      *left.var = static_cast<int32_t>(kVariableRange.Clamp(value));
      return *left.var;
    }
    case TK_SYSTEM: return WriteSystemStatus(me.World(), left.index, value);
    case TK_FIELD: {
      cChara& obj = *left.obj;
      const cField& f = *left.field;
      cRange range{f.lo, f.hi};
      if (f.status == ST_HP) range.hi = std::max(0, obj.m_def.m_nMaxHp);
      if (f.status == ST_SP) range.hi = std::max(0, obj.m_def.m_nMaxSp);
      const int64_t v = range.Clamp(value);
      cCoord coord{f.detail, BASE_CENTRE};
      if (f.status == ST_Y && !me.World().Switch(kSwitchYAssignAtCentre)) coord.base = BASE_BY_MOVEMENT;
      const int varIndex = f.status == ST_CHARA_VAR ? f.detail : 0;
      int32_t stored = WriteCharaStatus(obj, f.status, varIndex, v, coord, &me);
      switch (f.status) {
        case ST_HP:
          if (&obj != &me && obj.m_nHp < 1) me.World().m_nPendingStatus = 1;
          break;
        case ST_MAX_HP: obj.m_nHp = std::clamp(obj.m_nHp, 1, std::max(1, obj.m_def.m_nMaxHp)); break;
        case ST_MAX_SP: obj.m_nSp = std::clamp(obj.m_nSp, 1, std::max(1, obj.m_def.m_nMaxSp)); break;
        case ST_X:
        case ST_Y: stored = static_cast<int32_t>(v); break;  // the position may be clamped by the field
        default: break;
      }
      return stored;
    }
    default: return std::nullopt;
  }
}

// One operator applied to its neighbours; false when the statement fails.
bool Apply(cCodeRun& run, int op, const cToken& l, const cToken& r, std::string_view flat, int32_t& out) {
  const int32_t a = l.value, b = r.value;
  switch (op) {
    case OP_MUL: out = WrapMul(a, b); return true;
    case OP_DIV:
    case OP_MOD:
      if (b == 0) {
        Fail(run, core::Format("0除算が行われました！(%s)", Quoted(flat).c_str()));
        return false;
      }
      out = op == OP_DIV ? WrapDiv(a, b) : WrapMod(a, b);
      return true;
    case OP_ADD: out = WrapAdd(a, b); return true;
    case OP_SUB: out = WrapSub(a, b); return true;
    default: {
      const std::optional<int32_t> stored = Assign(run, l, b);
      if (!stored) {
        Fail(run, "代入先が不正です！");
        return false;
      }
      out = *stored;
      return true;
    }
  }
}

cToken Number(int32_t v) {
  cToken t;
  t.value = v;
  return t;
}

}  // namespace

int32_t EvaluateStatement(cCodeRun& run, std::string_view flat) {
  thread_local std::vector<cToken> tokens, reduced;
  tokens.clear();
  size_t i = 0;
  while (i < flat.size()) {
    while (i < flat.size() && flat[i] == ' ') ++i;
    if (i >= flat.size()) break;
    const size_t start = i;
    while (i < flat.size() && flat[i] != ' ') ++i;
    cToken t;
    if (!ReadToken(run, flat.substr(start, i - start), tokens.empty(), t)) return 0;
    tokens.push_back(t);
  }

  // Each level in one pass from the left: a result replaces its operator and
  // both neighbours and is the left neighbour of the next operator, which is
  // what rescanning from the left after every reduction gives.
  bool computed = false;
  int32_t last = 0;
  for (int level = 0; level < kLevels; ++level) {
    reduced.clear();
    for (size_t k = 0; k < tokens.size(); ++k) {
      const cToken& t = tokens[k];
      if (t.kind != TK_OPERATOR || kCodeOperators[static_cast<size_t>(t.index)].level != level) {
        reduced.push_back(t);
        continue;
      }
      if (reduced.empty() || k + 1 >= tokens.size()) {
        // A text mistake, reported instead of reading past the tokens.
        Fail(run, core::Format("演算子 \"%s\" の左右に値がありません！(%s)",
                               std::string(kCodeOperators[static_cast<size_t>(t.index)].text).c_str(), Quoted(flat).c_str()));
        return 0;
      }
      int32_t result = 0;
      if (!Apply(run, t.index, reduced.back(), tokens[k + 1], flat, result)) return 0;
      reduced.back() = Number(result);
      last = result;
      computed = true;
      ++k;
    }
    tokens.swap(reduced);
  }
  if (computed) return last;
  return tokens.empty() ? 0 : tokens.back().value;
}

int32_t EvaluateText(cCodeRun& run, std::string_view text) {
  if (run.depth >= kMaxCodeNesting) {
    Fail(run, core::Format("括弧の入れ子が深すぎます！(%s)", Quoted(text).c_str()));
    return 0;
  }
  struct cDepth {
    int& d;
    explicit cDepth(int& v) : d(v) { ++d; }
    ~cDepth() { --d; }
  } depth(run.depth);

  std::string& out = TextBuffer(run.depth);
  size_t word = 0;  // where the current word starts in `out`
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ') {
      out += ch;
      word = out.size();
      ++i;
      continue;
    }
    if (ch != '(') {
      out += ch;
      ++i;
      continue;
    }
    if (out.size() == word) {
      // A bracket that starts a word: its content's value takes its place.
      const size_t close = MatchingClose(text, i);
      if (close == std::string_view::npos) {
        Fail(run, "\")\"が見つかりません！");
        return 0;
      }
      AppendNumber(out, EvaluateText(run, text.substr(i + 1, close - i - 1)));
      i = close + 1;
      continue;
    }
    const std::string_view name = std::string_view(out).substr(word);
    if (name != "rand") {
      out += ch;  // not a function: the text stays as it is
      ++i;
      continue;
    }
    // The closing bracket first: an unclosed call evaluates none of its arguments.
    size_t j = i + 1;
    int nest = 0;
    for (; j < text.size(); ++j) {
      if (text[j] == '(') {
        ++nest;
      } else if (text[j] == ')') {
        if (nest == 0) break;
        --nest;
      }
    }
    if (j >= text.size()) {
      Fail(run, core::Format("関数 %s で\")\"が見つかりません！", std::string(name).c_str()));
      return 0;
    }
    // Arguments split at the commas outside nested brackets; empty ones are dropped.
    int32_t values[2] = {0, 0};
    size_t count = 0;
    auto argument = [&](size_t from, size_t to) {
      if (to == from) return;
      const int32_t v = EvaluateText(run, text.substr(from, to - from));
      if (count < 2) values[count] = v;
      ++count;
    };
    size_t argStart = i + 1;
    nest = 0;
    for (size_t k = i + 1; k < j; ++k) {
      if (text[k] == '(') {
        ++nest;
      } else if (text[k] == ')') {
        --nest;
      } else if (text[k] == ',' && nest == 0) {
        argument(argStart, k);
        argStart = k + 1;
      }
    }
    argument(argStart, j);
    if (count != 2) {
      Fail(run, core::Format("関数 %s の引数が不正です！", std::string(name).c_str()));
      return 0;
    }
    out.resize(word);
    AppendNumber(out, DrawBetween(run.me.World().m_random, values[0], values[1]));
    i = j + 1;
  }
  return EvaluateStatement(run, out);
}

int RunCode(const std::string& text, stage::cChara& c, CodeErrorSink sink, void* sinkContext) {
  cCodeRun run(c);
  run.sink = sink;
  run.sinkContext = sinkContext;
  const int hp = c.m_nHp, sp = c.m_nSp;
  EvaluateText(run, text);
  if (run.error) return 0;
  // The statement's own HP and SP changes go through the change handling, as
  // damage and healing from anywhere else do.
  if (c.m_nHp != hp) {
    const int64_t delta = static_cast<int64_t>(c.m_nHp) - hp;
    c.m_nHp = hp;
    ChangeHp(c, delta, 0);
  }
  if (c.m_nSp != sp) {
    const int64_t delta = static_cast<int64_t>(c.m_nSp) - sp;
    c.m_nSp = sp;
    ChangeSp(c, delta, 0);
  }
  return 1;
}

}  // namespace m4::behaviour
