// Load of a large stage (a 1000 x 100 block map filled with blocks, 5,000
// placed characters with flows) against a plain read of the same file in
// the same run. The goal: at most 4x the read; a 10 MB stage well under a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/stage_loading.h"
#include "data/stage.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;
using namespace m4::data;

namespace {

cFlowCmd Command(uint8_t type) {
  cFlowCmd c;
  c.m_nType = type;
  c.m_nTime = 5;
  // A negative parameter count is clamped to zero, giving an empty list.
  c.m_Params.resize(static_cast<size_t>(std::max(CommandParamCount(0, type), 0)));
  // Types 2 and 11 also get a move or a shot payload, so these parts are written and read too.
  if (type == 2) c.m_Move.emplace();
  if (type == 11) c.m_Shot.emplace();
  return c;
}

struct cBigStage {
  fs::path root, file;
  size_t bytes = 0;

  // Builds the file once: mkdtemp fills in the X's to make a new folder, and the destructor
  // removes that folder with the file in it.
  cBigStage() {
    std::string tmpl = (fs::temp_directory_path() / "m4bench-stage-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    file = root / "c01-1.stg4_000";
    cStage s;
    s.Field(1) = 1000;
    s.Field(4) = 100;
    s.Field(22) = 1;
    s.Real(21) = 1.0;
    s.m_Blocks.resize(20);
    // Block 0 keeps its defaults; blocks 1 to 19 take their own index as picture.
    for (size_t i = 1; i < s.m_Blocks.size(); ++i) s.m_Blocks[i].m_nPicture = static_cast<int16_t>(i);
    s.m_Charas.resize(50);
    s.m_Items.resize(20);
    s.m_PlacedBlocks.reserve(100000);
    for (int16_t y = 0; y < 100; ++y)
      for (int16_t x = 0; x < 1000; ++x) {
        // Cycles through blocks 1 to 19 by (x + y) % 19; for example, x = 5, y = 20 gives block 7.
        // The 100,000 placements match the reserve.
        cBlock b = s.m_Blocks[static_cast<size_t>(1 + (x + y) % 19)];
        b.m_nX = x;
        b.m_nY = y;
        s.m_PlacedBlocks.push_back(b);
      }
    cCharaDef c;
    // The name is stored converted from UTF-8 to CP932.
    c.m_strName = m4::platform::Utf8ToCp932("敵キャラ");
    c.m_nPicture = 3;
    for (int f = 0; f < 3; ++f) {
      cFlow flow;
      flow.m_nTrigger = static_cast<uint8_t>(f);
      flow.m_Conds.resize(1);
      for (uint8_t t : {1, 2, 11, 22}) flow.m_Cmds.push_back(Command(t));
      c.m_Flows.push_back(flow);
    }
    // Copies of one definition go in rows of 1,000: i = 1234 lands at (234, 1). Only the first has
    // kind 0.
    for (int i = 0; i < 5000; ++i) {
      c.m_nX = static_cast<int16_t>(i % 1000);
      c.m_nY = static_cast<int16_t>(i / 1000);
      c.m_nKind = i == 0 ? 0 : 1;
      s.m_PlacedCharas.push_back(c);
    }
    s.SaveToFile(file);
    // The size on disk, not an estimate, feeds every benchmark's byte rate.
    bytes = static_cast<size_t>(fs::file_size(file));
  }
  ~cBigStage() { fs::remove_all(root); }
};

cBigStage& Big() {
  // A function-local static: the first benchmark to call this builds the file, all three share it,
  // and it is removed at program exit.
  static cBigStage b;
  return b;
}

void BM_PlainReadStage(benchmark::State& state) {
  cBigStage& b = Big();
  std::string buf;
  for (auto _ : state) {
    // The buffer is reused across iterations.
    m4::platform::ReadWholeFile(b.file, buf);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
  state.counters["MB"] = static_cast<double>(b.bytes) / 1e6;
}
BENCHMARK(BM_PlainReadStage)->Unit(benchmark::kMillisecond);

void BM_LoadStage(benchmark::State& state) {
  cBigStage& b = Big();
  for (auto _ : state) {
    cStage s;
    if (!s.LoadFromFile(b.file)) state.SkipWithError("stage did not load");
    benchmark::DoNotOptimize(s.m_PlacedBlocks.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_LoadStage)->Unit(benchmark::kMillisecond);

// The player's path: end-marker check, loader thread, pump, hero search,
// pristine copy.
void BM_LoadStageFile(benchmark::State& state) {
  cBigStage& b = Big();
  m4::app::cStageLoad load;
  // The pump always reports true, so loading is never told to stop.
  load.pump = [] { return true; };
  cStage pristine;
  for (auto _ : state)
    if (!LoadStageFile(load, b.file, false, &pristine, nullptr)) state.SkipWithError("stage did not load");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_LoadStageFile)->Unit(benchmark::kMillisecond);

}  // namespace
