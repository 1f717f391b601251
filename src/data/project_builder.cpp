/*
 * Turns a source folder into a playable output folder: each .json file is packed into its data
 * file with the .json dropped, and every other file is copied as is. PackOne refuses a text form
 * that does not read back unchanged, comparing the source with a fresh dump of the packed bytes
 * through FirstDifference, and checks stage files for a hero. BuildProject first clears the
 * output's data and default folders, handles files in sorted order, stops at the first failure,
 * and finally mirrors data into default.
 */
#include "data/project_builder.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "data/data_file.h"
#include "data/file_kinds.h"
#include "data/json.h"
#include "data/stage.h"
#include "platform/atomic_file.h"

namespace m4::data {

namespace fs = std::filesystem;

namespace {

// The first place where two text forms differ, so a round-trip failure points
// at the field rather than at the whole file.
std::string FirstDifference(const cJson& a, const cJson& b, const std::string& path) {
  // Members are compared by position, so reordered keys show up as one key coming back as another,
  // and paths grow like .stage.rows[2].
  if (a.IsObject() && b.IsObject()) {
    const auto& am = a.Members();
    const auto& bm = b.Members();
    for (size_t i = 0; i < std::max(am.size(), bm.size()); ++i) {
      if (i >= am.size()) return path + "." + bm[i].first + ": not in the source";
      if (i >= bm.size()) return path + "." + am[i].first + ": dropped by the file";
      if (am[i].first != bm[i].first) return path + "." + am[i].first + ": comes back as ." + bm[i].first;
      std::string d = FirstDifference(am[i].second, bm[i].second, path + "." + am[i].first);
      if (!d.empty()) return d;
    }
    return {};
  }
  if (a.IsArray() && b.IsArray()) {
    if (a.Items().size() != b.Items().size())
      return path + ": " + std::to_string(a.Items().size()) + " entries come back as " +
             std::to_string(b.Items().size());
    for (size_t i = 0; i < a.Items().size(); ++i) {
      std::string d = FirstDifference(a.Items()[i], b.Items()[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    return {};
  }
  // Scalars, and values of different types, are compared by their written text, so 1.0 against 1
  // counts as a difference; trailing newlines are cut only for the message.
  std::string sa = a.Dump(), sb = b.Dump();
  if (sa == sb) return {};
  while (!sa.empty() && sa.back() == '\n') sa.pop_back();
  while (!sb.empty() && sb.back() == '\n') sb.pop_back();
  return (path.empty() ? std::string("the file") : path) + ": " + sa + " comes back as " + sb;
}

bool HasHero(const std::string& bytes) {
  auto f = OpenDataBytesForRead(bytes, "", true);
  if (!f) return false;
  cStage stage;
  // A load that leaves the file not Ok counts as having no hero.
  stage.Load(*f);
  return f->Ok() && stage.FindHero() >= 0;
}

bool PackOne(const fs::path& from, const fs::path& to, std::string& error) {
  auto fail = [&](const fs::path& file, const std::string& why) {
    error = file.string() + ": " + why;
    return false;
  };
  std::string text, bytes, why;
  if (!platform::ReadWholeFile(from, text)) return fail(from, "cannot be read");
  cJson source;
  if (!cJson::Parse(text, source, why)) return fail(from, why);
  const cJson* k = source.Get("kind");
  const cFileKind* kind = k && k->IsString() ? KindByName(k->Str()) : nullptr;
  if (!kind) return fail(from, "missing or unknown \"kind\"");
  // The packed bytes are dumped again and must match the source exactly, key order and number
  // literals included, before anything is written.
  if (!kind->pack(source, bytes, why)) return fail(from, why);
  cJson back;
  if (!kind->dump(bytes, back, why)) return fail(from, "packs to a file that does not load: " + why);
  const std::string difference = FirstDifference(source, back, "");
  if (!difference.empty()) return fail(from, "does not come back from the file: " + difference);
  if (std::string(kind->name) == "Stage" && !HasHero(bytes)) return fail(from, "no hero placed in the stage");
  std::error_code ec;
  // The target is written only after every check has passed, so a failing source writes no file of
  // its own.
  fs::create_directories(to.parent_path(), ec);
  if (!platform::WriteFileAtomically(to, bytes)) return fail(to, "cannot be written");
  return true;
}

}  // namespace

bool BuildProject(const fs::path& source, const fs::path& out, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    error = source.string() + ": not a folder";
    return false;
  }
  // Files dropped from the source must not live on in the output; user data and
  // logs of earlier runs stay.
  for (const char* made : {"data", "default"}) fs::remove_all(out / made, ec);
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  if (ec) {
    error = source.string() + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());  // the same order, and the same first failure, on every run
  for (const fs::path& file : files) {
    const fs::path rel = fs::relative(file, source);
    if (file.extension() == ".json") {
      fs::path target = out / rel;
      // For example, System.dat.json becomes System.dat.
      target.replace_extension();
      if (!PackOne(file, target, error)) return false;
      continue;
    }
    const fs::path target = out / rel;
    fs::create_directories(target.parent_path(), ec);
    if (!fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec)) {
      error = target.string() + ": cannot be written";
      return false;
    }
  }
  // If the output has no data folder, this copy reports an error and the build fails.
  fs::copy(out / "data", out / "default", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = (out / "default").string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace m4::data
