/*
 * Turns argv into a cCommandLine with getopt_long, using long options only. Numbers go through
 * ParseNumber, and lists of frames go through ParseFrameList. Once every option is read, two pairs
 * of options that cannot go together are rejected. At most one remaining argument is taken as the
 * project folder. Every failure returns nullopt with a one-line reason for the user, and UsageText
 * holds the matching help.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace m4::app {

namespace {
// Reads a base-10 whole number with strtoll and fails on null or empty text, overflow (errno set),
// any trailing character, or a value below min. For example, "12x" stops at 'x' and fails, and
// "-5" with min 0 fails. On failure out is left unchanged.
bool ParseNumber(const char* text, long long min, long long& out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < min) return false;
  out = v;
  return true;
}
// Splits on commas and requires every item to be at least 1. An empty item fails, as in "3,,5", a
// trailing comma (start reaches size, leaving an empty item) or empty text. "10,20" appends 10 and
// then 20. Items read before a failure stay in out, and repeated --screenshot-at options add to
// the same list.
bool ParseFrameList(const char* text, std::vector<long long>& out) {
  std::string list = text;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long long n = 0;
    if (!ParseNumber(item.c_str(), 1, n)) return false;
    out.push_back(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}
}  // namespace

// Returns a string literal, so the pointer stays valid for the whole run.
const char* UsageText() {
  return "Usage: morvane4 [OPTION]... [PROJECT_DIR]\n"
         "Plays the game project in PROJECT_DIR (default: the current folder).\n"
         "\n"
         "  --headless           run without a window or sound device\n"
         "  --frames N           stop cleanly after N frames\n"
         "  --realtime           pace a headless run by the real clock\n"
         "  --test-play STAGE    play STAGE directly, as the editor's test play does\n"
         "  --seed S             seed the stage's random numbers with S (0-4294967295)\n"
         "  --trace-out FILE     write one JSON line per frame of the stage to FILE\n"
         "  --notify-fd N        write the test-play notices (start, end) to file descriptor N\n"
         "  --answer yes|no      how a headless run answers message boxes (default yes)\n"
         "  --trace              write the trace log EC_Game.txt\n"
         "  --screenshot-at N[,M...]  save frames N, M, ... as PNG under user_data/screenshots/\n"
         "  --dump-frames DIR    save every frame as PNG in DIR\n"
         "  --sharp-bilinear     smooth the picture at sizes that are not whole multiples\n"
         "  --input FILE         run headless with the pad words of FILE, one frame per line\n"
         "  --audio-out FILE     run headless and write the mixed sound to FILE (16-bit stereo WAV)\n"
         "  --soundfont FILE     play MIDI music with the General MIDI SoundFont FILE\n"
         "  --fast-forward N     run N times as fast (2-8, default 4) while Tab or a pad's\n"
         "                       right trigger is held\n"
         "  --gallery OUT.png    draw every screen and character effect of the project over its\n"
         "                       first stage into the sheet OUT.png, then stop (implies --headless)\n"
         "  --save-replay FILE   save the attempt of a --test-play run as a replay in FILE when it ends\n"
         "  --verify-replay FILE play the replay FILE once, headless, and print its outcome as one\n"
         "                       JSON line (frames, outcome, score, hash of the last frame)\n"
         "  --help               show this help and exit\n"
         "  --version            show the data version and the build, and exit\n";
}

std::optional<cCommandLine> ParseCommandLine(int argc, char** argv, std::string& error) {
  // Codes start at 1000 so that none can equal a character code or the '?' that getopt_long
  // returns for a bad option.
  enum {
    kHeadless = 1000, kFrames, kRealtime, kTestPlay, kAnswer, kTrace, kNotifyFd, kHelp, kVersion,
    kScreenshotAt, kDumpFrames, kSharpBilinear, kSeed, kTraceOut, kInput, kAudioOut, kSoundFont, kGallery,
    kFastForward, kSaveReplay, kVerifyReplay
  };
  // The all-zero last entry ends the table, as getopt_long requires.
  static const option kOptions[] = {
      {"headless", no_argument, nullptr, kHeadless},   {"frames", required_argument, nullptr, kFrames},
      {"realtime", no_argument, nullptr, kRealtime},   {"test-play", required_argument, nullptr, kTestPlay},
      {"answer", required_argument, nullptr, kAnswer}, {"trace", no_argument, nullptr, kTrace},
      {"notify-fd", required_argument, nullptr, kNotifyFd}, {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"screenshot-at", required_argument, nullptr, kScreenshotAt},
      {"dump-frames", required_argument, nullptr, kDumpFrames},
      {"sharp-bilinear", no_argument, nullptr, kSharpBilinear},
      {"seed", required_argument, nullptr, kSeed},
      {"trace-out", required_argument, nullptr, kTraceOut},
      {"input", required_argument, nullptr, kInput},
      {"audio-out", required_argument, nullptr, kAudioOut},
      {"soundfont", required_argument, nullptr, kSoundFont},
      {"gallery", required_argument, nullptr, kGallery},
      {"fast-forward", required_argument, nullptr, kFastForward},
      {"save-replay", required_argument, nullptr, kSaveReplay},
      {"verify-replay", required_argument, nullptr, kVerifyReplay},
      {nullptr, 0, nullptr, 0},
  };
  cCommandLine cl;
  optind = 0;  // restart getopt: the parser may run more than once in a process
  // Stops getopt from printing its own messages: unknown options and missing arguments come back
  // as '?' and are reported by the default case.
  opterr = 0;
  for (;;) {
    // The empty short-option string means only the long options listed above are accepted.
    int c = getopt_long(argc, argv, "", kOptions, nullptr);
    if (c == -1) break;
    long long n = 0;
    switch (c) {
      case kHeadless: cl.headless = true; break;
      case kFrames:
        if (!ParseNumber(optarg, 0, n)) {
          error = std::string("--frames needs a whole number of frames, not '") + optarg + "'";
          return std::nullopt;
        }
        cl.frames = n;
        break;
      case kRealtime: cl.realtime = true; break;
      case kTestPlay:
        cl.testPlay = true;
        cl.testPlayStage = optarg;
        break;
      case kAnswer:
        if (std::strcmp(optarg, "yes") == 0) {
          cl.answer = platform::AnswerPolicy::Yes;
        } else if (std::strcmp(optarg, "no") == 0) {
          cl.answer = platform::AnswerPolicy::No;
        } else {
          error = std::string("--answer takes yes or no, not '") + optarg + "'";
          return std::nullopt;
        }
        break;
      case kTrace: cl.trace = true; break;
      case kNotifyFd:
        // Caps the number at 1 << 20 (1048576) before narrowing it to int.
        if (!ParseNumber(optarg, 0, n) || n > 1 << 20) {
          error = std::string("--notify-fd needs a file descriptor number, not '") + optarg + "'";
          return std::nullopt;
        }
        cl.notifyFd = static_cast<int>(n);
        break;
      case kScreenshotAt:
        if (!ParseFrameList(optarg, cl.screenshotAt)) {
          error = std::string("--screenshot-at needs frame numbers from 1, separated by commas, not '") + optarg + "'";
          return std::nullopt;
        }
        break;
      case kDumpFrames: cl.dumpFramesDir = optarg; break;
      case kSharpBilinear: cl.sharpBilinear = true; break;
      case kSeed:
        // The upper bound keeps the cast to uint32_t exact. seedFixed marks the seed as given even
        // when it is 0.
        if (!ParseNumber(optarg, 0, n) || n > 0xFFFFFFFFLL) {
          error = std::string("--seed needs a whole number from 0 to 4294967295, not '") + optarg + "'";
          return std::nullopt;
        }
        cl.seedFixed = true;
        cl.seed = static_cast<std::uint32_t>(n);
        break;
      case kTraceOut: cl.traceOut = optarg; break;
      // Like --audio-out, --gallery and --verify-replay, this option forces headless.
      case kInput:
        cl.inputScript = optarg;
        cl.headless = true;
        break;
      case kAudioOut:
        cl.audioOut = optarg;
        cl.headless = true;
        break;
      case kSoundFont: cl.soundFont = optarg; break;
      case kGallery:
        cl.gallery = optarg;
        cl.headless = true;
        break;
      case kFastForward:
        // ParseNumber sets the lower bound of 2, and the check here sets the upper bound of 8.
        if (!ParseNumber(optarg, 2, n) || n > 8) {
          error = std::string("--fast-forward needs a speed from 2 to 8, not '") + optarg + "'";
          return std::nullopt;
        }
        cl.fastForward = static_cast<int>(n);
        break;
      case kSaveReplay: cl.saveReplay = optarg; break;
      case kVerifyReplay:
        cl.verifyReplay = optarg;
        cl.headless = true;
        break;
      // Help and version only set flags and parsing goes on, so a later bad option still fails the
      // parse.
      case kHelp: cl.help = true; break;
      case kVersion: cl.version = true; break;
      default:
        // Names argv[optind - 1], the option getopt has just passed. The bounds test falls back to
        // "?" when optind is out of range.
        error = std::string("unknown option '") + (optind > 0 && optind <= argc ? argv[optind - 1] : "?") + "'";
        return std::nullopt;
    }
  }
  // Checked after the loop, so the order of the options on the line makes no difference.
  if (!cl.saveReplay.empty() && !cl.testPlay) {
    error = "--save-replay saves the attempt of a --test-play run";
    return std::nullopt;
  }
  if (!cl.verifyReplay.empty() && cl.testPlay) {
    error = "--verify-replay plays the stage the replay holds; it takes no --test-play";
    return std::nullopt;
  }
  // Only one argument besides the options is allowed; a second one is an error.
  if (optind < argc) cl.projectDir = argv[optind++];
  if (optind < argc) {
    error = std::string("unexpected argument '") + argv[optind] + "'";
    return std::nullopt;
  }
  return cl;
}

}  // namespace m4::app
