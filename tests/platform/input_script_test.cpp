// The pad words of a headless run, read from a text file.
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/backend.h"
#include "support/temp_dir.h"

namespace m4::platform {
namespace {

// Parses the text as the file "in.txt", fails the test with the parser's message on error, and
// returns the runs, or none when parsing fails.
std::vector<cInputRun> Runs(const std::string& text) {
  std::string error;
  auto script = cInputScript::Parse(text, "in.txt", error);
  EXPECT_TRUE(script) << error;
  return script ? script->Runs() : std::vector<cInputRun>{};
}

TEST(InputScript, LinesAndRunsInEveryAcceptedSpelling) {
  struct Case {
    const char* text;
    std::vector<cInputRun> runs;
  };
  // A run is written {frames, word, typed text, click x, click y}. A line's comma-separated words
  // are ORed together, so 0x1,0x10,2 gives 0x13 and 1,2 gives 3. A count may be in hex, so 0x0A
  // gives 10. A bare word lasts one frame, a text line is one frame with word 0, and a click keeps
  // its x and y.
  const Case cases[] = {
      {"", {}},
      {"# only a comment\n\n   \n", {}},
      {"0\n17\n0x1F\n0XfF\n", {{1, 0}, {1, 17}, {1, 0x1F}, {1, 0xFF}}},
      {"60:0x10\n", {{60, 0x10}}},
      {"  3 : 0x1 , 0x10 ,2  # left, button 1 and right\r\n", {{3, 0x13}}},
      {"1,2\n", {{1, 3}}},
      {"0x0A:0xFFFF", {{10, 0xFFFF}}},  // no final newline
      {"4294967295:1\n", {{4294967295ull, 1}}},
      // typed text: one frame, no key; '#' inside is text, escapes for the editing keys
      {"\"Ab #1\"\n", {{1, 0, "Ab #1"}}},
      {"  \"x\\b\\n\\e\\\"\\\\\"  \n", {{1, 0, "x\b\n\x1b\"\\"}}},
      {"\"\xe5\x8b\x87\"", {{1, 0, "\xe5\x8b\x87"}}},  // UTF-8 passes as it is
      {"click 639, 0\n", {{1, 0, "", 639, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(c.text), c.runs) << c.text;
}

TEST(InputScript, BadLinesAreRefusedNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1\nabc\n", "in.txt:2: 'abc' is not a word (decimal, or hexadecimal after 0x)"},
      {"# c\n\n-1\n", "in.txt:3: '-1' is not a word (decimal, or hexadecimal after 0x)"},
      {"0x\n", "in.txt:1: '0x' is not a word (decimal, or hexadecimal after 0x)"},
      {"0x10000\n", "in.txt:1: word 0x10000 sets bits above bit 15"},
      {"99999999999999999999999\n", "in.txt:1: '99999999999999999999999' is not a word (decimal, or hexadecimal after 0x)"},
      {"0:1\n", "in.txt:1: a frame count runs from 1 to 4294967295, not 0"},
      {"4294967296:1\n", "in.txt:1: a frame count runs from 1 to 4294967295, not 4294967296"},
      {"x:1\n", "in.txt:1: 'x' is not a frame count (decimal, or hexadecimal after 0x)"},
      {" :1\n", "in.txt:1: a frame count is missing"},
      {"5:\n", "in.txt:1: a word is missing"},
      {"5:1,,2\n", "in.txt:1: a word is missing"},
      {"1 2\n", "in.txt:1: '1 2' is not a word (decimal, or hexadecimal after 0x)"},
      {"2:1:3\n", "in.txt:1: '1:3' is not a word (decimal, or hexadecimal after 0x)"},
      {"\"abc\n", "in.txt:1: a typed text runs from one double quote to another at the end of the line"},
      {"\"a\"b\"\n", "in.txt:1: a double quote inside a typed text is written \\\""},
      {"\"a\\q\"\n", "in.txt:1: unknown escape \\q in a typed text (\\n \\b \\e \\\" \\\\)"},
      {"\"a\\\"", "in.txt:1: a typed text ends in a lone backslash"},
      {"click 640,1\n", "in.txt:1: a click lies on the 640 x 480 screen"},
      {"click 5\n", "in.txt:1: a click is written click X,Y"},
  };
  // Parse must return nothing and leave exactly this text in the error string.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(cInputScript::Parse(c.text, "in.txt", error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// The runs last 2+1+3+1 = 7 frames. The loop reads 9, so the last two show what follows the
// script: word 0, with Ended true.
TEST(InputScript, FramesFollowTheRunsThenNoKeyIsHeld) {
  std::string error;
  auto script = cInputScript::Parse("2:0x10\n0x1\n3:0\n1:0x20\n", "in.txt", error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->Frames(), 7u);
  std::vector<std::uint32_t> words;
  std::vector<bool> ended;
  for (int f = 0; f < 9; ++f) {
    ended.push_back(script->Ended());
    words.push_back(script->Next());
  }
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0x10, 0x10, 0x1, 0, 0, 0, 0x20, 0, 0}));
  // Ended once the last frame has been handed out, and not before.
  EXPECT_EQ(ended, (std::vector<bool>{false, false, false, false, false, false, false, true, true}));
}

// Loads a script from disk and hands it to a headless backend, which gives out one run's word per
// ReadInput and 0 once the script is used up.
TEST(InputScript, HeadlessBackendHandsOutOneWordPerRead) {
  test::cTempDir dir;
  dir.Write("in.txt", "2:0x13\n");
  std::string error;
  auto script = cInputScript::Load(dir / "in.txt", error);
  ASSERT_TRUE(script) << error;
  // The script is moved into the backend, so this variable is free to be reassigned further down.
  auto backend = MakeHeadlessBackend(AnswerPolicy::Yes, std::move(*script));
  cInputSnapshot in;
  std::vector<std::uint32_t> words;
  for (int f = 0; f < 3; ++f) {
    backend->ReadInput(in);
    EXPECT_TRUE(in.scripted);
    // A scripted snapshot carries its input in scriptWord, and keyboard keys stay clear.
    EXPECT_TRUE(in.keys.none());
    words.push_back(in.scriptWord);
  }
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0x13, 0x13, 0}));

  EXPECT_FALSE(cInputScript::Load(dir / "missing.txt", error));
  EXPECT_EQ(error, (dir / "missing.txt").string() + ": cannot read the input script");

  // Typed text and clicks reach the snapshot of their frame only.
  ASSERT_TRUE(script = cInputScript::Parse("\"hi\\n\"\nclick 10,20\n0x10\n", "in.txt", error)) << error;
  auto typing = MakeHeadlessBackend(AnswerPolicy::Yes, std::move(*script));
  typing->ReadInput(in);
  EXPECT_EQ(in.typed, "hi\n");
  EXPECT_EQ(in.scriptWord, 0u);
  typing->ReadInput(in);
  // The typed text belongs to its own frame only and is empty again on the next read.
  EXPECT_EQ(in.typed, "");
  EXPECT_EQ(std::make_tuple(in.mouseX, in.mouseY, in.mouseClicks), std::make_tuple(10, 20, 1));
  typing->ReadInput(in);
  // The click counts only in its own frame; the next read shows no clicks.
  EXPECT_EQ(in.mouseClicks, 0);
  EXPECT_EQ(in.scriptWord, 0x10u);

  // Without a script, the backend leaves scripted false and scriptWord 0.
  auto plain = MakeHeadlessBackend(AnswerPolicy::Yes);
  plain->ReadInput(in);
  EXPECT_FALSE(in.scripted);
  EXPECT_EQ(in.scriptWord, 0u);
}

}  // namespace
}  // namespace m4::platform
