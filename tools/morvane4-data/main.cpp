// morvane4-data: the project's data files as text and back.
//   dump [--kind K] FILE       the file as JSON on standard output
//   pack JSON OUT              the file that the JSON describes
//   upgrade [--kind K] IN OUT  loaded as the player loads it, saved at the current version
//   check [--kind K] FILE      loaded as the player loads it; what it found
//   new-project DIR [TITLE]    a project of default data the player starts on
//   stats FILE                 a stage's size, version, palette and placed objects, hero
//   build-project SRC OUT      a project folder from its readable source
#include <cstdio>
#include <string>
#include <vector>

#include "data/data_file.h"
#include "data/behaviour_records.h"
#include "data/file_kinds.h"
#include "data/new_project.h"
#include "data/project_builder.h"
#include "data/stage.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

using namespace m4::data;

namespace {

// Prints "morvane4-data: FILE: WHY" on stderr and returns 1, the exit code the commands use for
// failure.
int Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "morvane4-data: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

bool Read(const std::string& path, std::string& bytes) { return m4::platform::ReadWholeFile(path, bytes); }

const cFileKind* KindOf(const std::string& kindName, const std::string& file) {
  // An explicit --kind wins; otherwise KindForFile decides from the path.
  return kindName.empty() ? KindForFile(file) : KindByName(kindName);
}

using Args = std::vector<std::string>;

// Reads args[1] as bytes, has the kind turn them into JSON, and writes the text unchanged to
// stdout.
int Dump(const Args& args, const std::string& kindName) {
  const cFileKind* kind = KindOf(kindName, args[1]);
  if (!kind) return Fail(args[1], "unknown kind of file (use --kind)");
  std::string bytes, error;
  if (!Read(args[1], bytes)) return Fail(args[1], "cannot be read");
  cJson json;
  if (!kind->dump(bytes, json, error)) return Fail(args[1], error);
  std::string text = json.Dump();
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A failed flush, such as one to a closed pipe, turns into exit code 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Ignores --kind, because the kind comes from the JSON's own "kind" string. A missing, non-string
// or unknown value fails before anything is written.
int Pack(const Args& args, const std::string&) {
  std::string text, error, bytes;
  if (!Read(args[1], text)) return Fail(args[1], "cannot be read");
  cJson json;
  if (!cJson::Parse(text, json, error)) return Fail(args[1], error);
  const cJson* k = json.Get("kind");
  const cFileKind* kind = k && k->IsString() ? KindByName(k->Str()) : nullptr;
  if (!kind) return Fail(args[1], "missing or unknown \"kind\"");
  if (!kind->pack(json, bytes, error)) return Fail(args[1], error);
  // This is reached only after packing succeeds, so a JSON or pack error leaves OUT untouched.
  if (!m4::platform::WriteFileAtomically(args[2], bytes)) return Fail(args[2], "cannot be written");
  return 0;
}

int Upgrade(const Args& args, const std::string& kindName) {
  const cFileKind* kind = KindOf(kindName, args[1]);
  if (!kind) return Fail(args[1], "unknown kind of file (use --kind)");
  std::string in, out, error;
  if (!Read(args[1], in)) return Fail(args[1], "cannot be read");
  // The kind's upgrade produces the re-saved bytes, and nothing is written when it reports an
  // error.
  if (!kind->upgrade(in, out, error)) return Fail(args[1], error);
  if (!m4::platform::WriteFileAtomically(args[2], out)) return Fail(args[2], "cannot be written");
  return 0;
}

int Check(const Args& args, const std::string& kindName) {
  const cFileKind* kind = KindOf(kindName, args[1]);
  if (!kind) return Fail(args[1], "unknown kind of file (use --kind)");
  std::string bytes, error;
  if (!Read(args[1], bytes)) return Fail(args[1], "cannot be read");
  std::vector<std::string> notes;
  // A failed load is an error. A successful load may still produce notes, which are printed
  // indented under the ok line.
  if (!kind->check(bytes, notes, error)) return Fail(args[1], error);
  std::printf("%s: %s: ok\n", args[1].c_str(), kind->name);
  for (const std::string& n : notes) std::printf("  %s\n", n.c_str());
  return 0;
}

int NewProject(const Args& args, const std::string&) {
  std::string error;
  // Three arguments means a title was given. The title, given or default, is converted to CP932
  // before writing.
  const std::string title = m4::platform::Utf8ToCp932(args.size() == 3 ? args[2] : std::string("New game"));
  // The writer's error text takes the file slot of the message, followed by "cannot be written".
  if (!WriteNewProject(args[1], title, error)) return Fail(error, "cannot be written");
  return 0;
}

int BuildProjectCommand(const Args& args, const std::string&) {
  std::string error;
  // Project building has no single file to blame, so the message names the command instead of a
  // path.
  if (!BuildProject(args[1], args[2], error)) {
    std::fprintf(stderr, "morvane4-data: build-project: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Loads the bytes as a stage regardless of the file's name or --kind.
int Stats(const Args& args, const std::string&) {
  std::string bytes;
  if (!Read(args[1], bytes)) return Fail(args[1], "cannot be read");
  const size_t size = bytes.size();
  // A null reader means the header was refused, reported as a version problem. The size was taken
  // before the bytes were moved into the reader.
  auto f = OpenDataBytesForRead(std::move(bytes), args[1]);
  if (!f) return Fail(args[1], "not a data file of version " + std::to_string(DATA_VERSION) + " or older");
  cStage stage;
  stage.Load(*f);
  // A reader that opened but failed during Load reports its own problem text.
  if (!f->Ok()) return Fail(args[1], f->Problem());
  std::printf("%s: %zu bytes, version %d\n", args[1].c_str(), size, f->Version());
  std::printf("  size: %d x %d blocks\n", stage.Width(), stage.Height());
  std::printf("  palette: %zu blocks, %zu characters, %zu items\n", stage.m_Blocks.size(), stage.m_Charas.size(),
              stage.m_Items.size());
  std::printf("  placed: %zu blocks, %zu characters, %zu items\n", stage.m_PlacedBlocks.size(),
              stage.m_PlacedCharas.size(), stage.m_PlacedItems.size());
  size_t flows = 0;
  // Counts only the flows of placed characters, not those in the palette.
  for (const cCharaDef& c : stage.m_PlacedCharas) flows += c.m_Flows.size();
  std::printf("  flows of placed characters: %zu\n", flows);
  // FindHero gives a negative value when no hero is placed, and otherwise an index into
  // m_PlacedCharas.
  const int hero = stage.FindHero();
  if (hero < 0) std::printf("  hero: none placed\n");
  else {
    const cCharaDef& h = stage.m_PlacedCharas[static_cast<size_t>(hero)];
    std::printf("  hero: placed character %d at block (%d, %d)\n", hero, h.m_nX, h.m_nY);
  }
  return 0;
}

// One row per command: main picks a row by name and by the count of arguments after the name.
struct cCommand {
  const char* name;
  const char* arguments;    // as the usage shows them
  size_t minArgs, maxArgs;  // arguments after the command's name
  int (*run)(const Args& args, const std::string& kindName);
};

const cCommand kCommands[] = {
    {"dump", "[--kind K] FILE", 1, 1, &Dump},
    {"pack", "JSON OUT", 2, 2, &Pack},
    {"upgrade", "[--kind K] IN OUT", 2, 2, &Upgrade},
    {"check", "[--kind K] FILE", 1, 1, &Check},
    {"new-project", "DIR [TITLE]", 1, 2, &NewProject},
    {"stats", "STAGE", 1, 1, &Stats},
    {"build-project", "SRC_DIR OUT_DIR", 2, 2, &BuildProjectCommand},
};

void PrintUsage(std::FILE* out) {
  const char* lead = "usage:";
  for (const cCommand& c : kCommands) {
    // Only the first row carries "usage:". %-6s pads it and the empty lead alike to six columns,
    // so the command names line up.
    std::fprintf(out, "%-6s morvane4-data %s %s\n", lead, c.name, c.arguments);
    lead = "";
  }
  std::fprintf(out, "kinds:");
  // Each file kind is listed by name, with its file name in parentheses.
  for (const cFileKind& k : FileKinds()) std::fprintf(out, " %s (%s)", k.name, k.fileName);
  std::fprintf(out, "\n");
}

int Usage() {
  PrintUsage(stderr);
  // Exit code 2 marks a usage error, apart from a failed command's 1.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  std::string kindName;
  // Only the first --kind that has a value after it is removed, wherever it stands. A trailing
  // --kind stays as an ordinary argument.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--kind") {
      kindName = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  }
  // With no command, the usage goes to stderr; --help instead prints it to stdout and exits 0.
  if (args.empty()) return Usage();
  if (args[0] == "--help") {
    std::printf("The data files of a game project as text and back.\n\n");
    PrintUsage(stdout);
    return 0;
  }
  // The tool rewrites editor files: flows meant for test plays stay in them.
  SetKeepTestPlayFlows(true);
  // The count excludes the command name, so "pack a b" gives 2, within pack's 2..2.
  const size_t given = args.size() - 1;
  for (const cCommand& c : kCommands)
    if (args[0] == c.name && given >= c.minArgs && given <= c.maxArgs) return c.run(args, kindName);
  return Usage();
}
