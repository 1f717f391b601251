// Start-up load of a project's System.dat and ten database tables of realistic
// size, against a plain read of the same files in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/data_file.h"
#include "data/database.h"
#include "data/diagnostics.h"
#include "data/project_files.h"
#include "data/system_data.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;
using namespace m4::data;

namespace {

// Converts the UTF-8 literal to CP932 and appends the index; Name("剣", 3) gives the CP932 bytes of
// 剣 followed by "3".
std::string Name(const char* utf8, int i) { return m4::platform::Utf8ToCp932(utf8) + std::to_string(i); }

// Serializes the table into memory, creates any missing folders, then writes the bytes to root /
// rel in one atomic write.
template <class T>
void Write(const fs::path& root, const std::string& rel, const std::vector<T>& list) {
  auto f = OpenDataBytesForWrite();
  SaveTableFile(*f, list);
  fs::create_directories((root / rel).parent_path());
  m4::platform::WriteFileAtomically(root / rel, f->Bytes());
}

// Gives n entries numbered names and backslash-separated paths; folder "wave" with i 7 gives
// "wave\file_7.bmp".
template <class T>
std::vector<T> Entries(int n, const char* name, const char* folder) {
  std::vector<T> list(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    list[static_cast<size_t>(i)].m_strName = Name(name, i);
    list[static_cast<size_t>(i)].m_strFile = std::string(folder) + "\\file_" + std::to_string(i) + ".bmp";
  }
  return list;
}

struct cProject {
  fs::path root;
  std::vector<fs::path> files;
  size_t bytes = 0;

  cProject() {
    std::string tmpl = (fs::temp_directory_path() / "m4bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the writable buffer and returns it, creating a fresh
    // directory per run.
    root = mkdtemp(tmpl.data());
    const cPaths p;
    std::vector<cAnimeSet> sets(300);
    for (size_t i = 0; i < sets.size(); ++i) {
      sets[i].m_strName = Name("アニメセット", static_cast<int>(i));
      // Each animation inside a set gets six frames, so set size grows with m_Animes.
      for (cAnime& a : sets[i].m_Animes) a.m_Frames.resize(6);
    }
    Write(root, "data/database/AnimeSet.dat", sets);
    std::vector<cAnime> animes(3000);
    for (size_t i = 0; i < animes.size(); ++i) {
      animes[i].m_strName = Name("歩き", static_cast<int>(i));
      animes[i].m_Frames.resize(8);
    }
    Write(root, "data/database/Anime.dat", animes);
    Write(root, "data/database/Bmp_CharaExc.dat", Entries<cBmpCharaExc>(800, "キャラ画像", "bmp\\chara_sp"));
    std::vector<cSwordType> swords(128);
    for (size_t i = 0; i < swords.size(); ++i) {
      swords[i].m_strName = Name("剣", static_cast<int>(i));
      swords[i].m_strFile1 = "bmp\\sword\\sword_a" + std::to_string(i) + ".bmp";
      swords[i].m_strFile2 = "bmp\\sword\\sword_b" + std::to_string(i) + ".bmp";
      swords[i].m_Frames.resize(12);
    }
    Write(root, "data/database/SwordType.dat", swords);
    auto effects = Entries<cEffect>(1500, "爆発エフェクト", "bmp\\effect");
    for (cEffect& e : effects) e.m_Frames.resize(10);
    Write(root, "data/database/Effect.dat", effects);
    std::vector<cCharaEffect> ce(1500);
    for (size_t i = 0; i < ce.size(); ++i) ce[i].m_strName = Name("点滅", static_cast<int>(i));
    Write(root, "data/database/CharaEffect.dat", ce);
    std::vector<cScrEffect> se(1500);
    for (size_t i = 0; i < se.size(); ++i) se[i].m_strName = Name("画面揺れ", static_cast<int>(i));
    Write(root, "data/database/ScrEffect.dat", se);
    Write(root, "data/database/Picture.dat", Entries<cPicture>(3000, "ピクチャ", "bmp\\picture"));
    Write(root, "data/database/Sound.dat", Entries<cSound>(3000, "効果音", "wave"));
    Write(root, "data/database/Bgm.dat", Entries<cBgm>(500, "ステージ曲", "bgm"));
    cSystemData sd;
    sd.m_strTitle = Name("ゲームタイトル", 1);
    sd.SaveToFile(root / "data/System.dat");
    // Lists every regular file written under data along with their total size, so the plain read
    // covers exactly what the loader reads.
    for (const auto& e : fs::recursive_directory_iterator(root / "data"))
      if (e.is_regular_file()) {
        files.push_back(e.path());
        bytes += static_cast<size_t>(e.file_size());
      }
  }
  // Removes the whole temporary tree when the static project is destroyed at exit.
  ~cProject() { fs::remove_all(root); }
};

// A function-local static: the tree is built once, on first use, outside any timed loop, and both
// cases share it.
cProject& Project() {
  static cProject p;
  return p;
}

void BM_PlainRead(benchmark::State& state) {
  cProject& p = Project();
  std::string buf;
  for (auto _ : state) {
    for (const fs::path& f : p.files) {
      // buf is reused across files, so each read replaces its contents.
      m4::platform::ReadWholeFile(f, buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  // Bytes per second counts every file once per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["files"] = static_cast<double>(p.files.size());
  state.counters["KiB"] = static_cast<double>(p.bytes) / 1024.0;
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadDatabaseAndSystem(benchmark::State& state) {
  cProject& p = Project();
  // LoadDatabase takes no path, so the root must be set here before the loop.
  InitPaths(p.root);
  for (auto _ : state) {
    // A fresh database each iteration means every load starts from empty tables.
    cDatabase db;
    if (!LoadDatabase(db)) state.SkipWithError("database did not load");
    cSystemData sd;
    if (!sd.LoadFromFile(p.root / "data/System.dat")) state.SkipWithError("System.dat did not load");
    // Keeping the last table's data stops the load from being optimized away.
    benchmark::DoNotOptimize(db.m_Bgms.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
}
BENCHMARK(BM_LoadDatabaseAndSystem)->Unit(benchmark::kMillisecond);

}  // namespace
