// Feeds arbitrary bytes to the expression language as a "コードの実行" text:
// whatever the text (bad Shift-JIS, unmatched brackets, thousands of
// operators, huge numbers), it ends in a value or an error, never in a crash,
// undefined arithmetic or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "behaviour/code.h"
#include "data/stage.h"
#include "stage/chara.h"

namespace {

using namespace m4;

void Quiet(void*, const std::string&) {}

// A hero and two characters, the first targeting the second, so that every
// object name reaches something (tg2-tg4 stay empty).
struct cFuzzWorld {
  cFuzzWorld() {
    world.m_pStage = &stage;
    world.m_variables.assign(1000, 0);
    data::cCharaDef def;
    def.m_nMaxHp = 35;
    def.m_nMaxSp = 10;
    auto h = std::make_unique<stage::cHero>(world);
    h->Init(def, world.NextCharaSerial(), 400, 600);
    world.m_heroes.push_back(std::move(h));
    def.m_nKind = 1;
    for (int i = 0; i < 2; ++i) {
      auto c = std::make_unique<stage::cNpc>(world);
      c->Init(def, world.NextCharaSerial(), 600 + 40 * i, 600);
      world.m_charas.push_back(std::move(c));
    }
    world.m_charas.front()->SetTarget(0, world.m_charas.back().get());
  }
  data::cStage stage;
  stage::cStageWorld world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cFuzzWorld* w = new cFuzzWorld;
  stage::cChara& me = *w->world.m_charas.front();
  const std::string text(reinterpret_cast<const char*>(data), size);
  behaviour::cCodeRun run(me);
  run.sink = Quiet;
  behaviour::EvaluateText(run, text);
  if (run.depth != 0) __builtin_trap();  // the nesting count always unwinds
  behaviour::RunCode(text, me, Quiet, nullptr);
  // Whatever was assigned stays within its range.
  if (me.m_nHp < 0 || me.m_nHp > me.m_def.m_nMaxHp) __builtin_trap();
  for (int v : me.m_v)
    if (v < -999999 || v > 999999) __builtin_trap();
  return 0;
}
