/*
 * Writes the JSON-lines trace of a run. TraceLine builds one object per stage frame: hero,
 * characters, sounds, log, frame hash, changed variables, music, shots, items, running effects and
 * text messages. The hash functions give a hash of the back buffer's pixels. cStageTrace opens the
 * file, and Attach hooks a game scene's after-frame callback to write the stage line. With
 * TraceWholeRun, SceneFramed also writes a shorter line for frames of other scenes and skips the
 * frame the stage line already covered. Message boxes are routed into the current frame's log
 * through the core box observer, which the destructor clears.
 */
#include "stage/stage_runner.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <sstream>

#include "core/report_log.h"
#include "gfx/frame_view.h"
#include "platform/text_encoding.h"
#include "stage/chara.h"
#include "stage/frame_hash.h"
#include "stage/game_scene.h"
#include "stage/item.h"
#include "stage/shot.h"

namespace m4::stage {

namespace {

void Num(std::string& out, double v) {
  char buf[40];
  // %.17g gives enough digits for a double to read back to the same value.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  out += buf;
}

void Int(std::string& out, long long v) { out += std::to_string(v); }

// JSON string with the control characters, the quote and the backslash escaped;
// other bytes go through as they are.
void Str(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

// The fields every character's entry starts with: body box position and HP.
void Body(std::string& out, const cChara& c) {
  // Writes no leading comma or braces; each caller adds the surrounding punctuation.
  out += "\"x\":";
  Num(out, c.m_dX);
  out += ",\"y\":";
  Num(out, c.m_dY);
  out += ",\"hp\":";
  Int(out, c.m_nHp);
}

// ,"vars":{"C3":27,"S1":4}: the variables whose value the frame changed, by
// index; nothing when none did.
void ChangedVariables(std::string& out, const cStageWorld& w, const std::vector<int32_t>& common) {
  bool any = false;
  // An index counts as changed when it lies past the start-of-frame snapshot or differs from it;
  // the first change opens the "vars" object.
  auto list = [&](char prefix, const std::vector<int32_t>& before, const std::vector<int32_t>& now) {
    for (size_t i = 0; i < now.size(); ++i) {
      if (i < before.size() && before[i] == now[i]) continue;
      out += any ? "," : ",\"vars\":{";
      any = true;
      out += '"';
      out += prefix;
      out += std::to_string(i);
      out += "\":";
      Int(out, now[i]);
    }
  };
  // Common variables come in as a parameter, while stage variables are read straight from the
  // world; each is compared with its snapshot from the start of the frame.
  list('C', w.m_frameStartCommon, common);
  list('S', w.m_frameStartStage, w.m_variables);
  if (any) out += '}';
}

}  // namespace

std::string TraceLine(cGameScene& scene, long long frame, uint64_t frameHash, const std::optional<std::string>& music) {
  cStageWorld& w = scene.World();
  std::string out;
  out.reserve(256 + w.m_charas.size() * 96);
  out += "{\"frame\":";
  Int(out, frame);
  out += ",\"hero\":";
  if (cHero* h = w.Hero()) {
    out += '{';
    Body(out, *h);
    out += ",\"sp\":";
    Int(out, h->m_nSp);
    out += ",\"dir\":";
    Int(out, h->m_nDirection);
    out += ",\"vanished\":";
    // The vanished flag is written as the integer 0 or 1.
    Int(out, h->m_bVanished);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"chars\":[";
  bool first = true;
  for (auto& c : w.m_charas) {
    if (!first) out += ',';
    first = false;
    out += "{\"serial\":";
    Int(out, c->m_nSerial);
    out += ',';
    Body(out, *c);
    out += ",\"vanished\":";
    Int(out, c->m_bVanished);
    out += '}';
  }
  out += "],\"sounds\":[";
  for (size_t i = 0; i < w.m_frameSounds.size(); ++i) {
    if (i) out += ',';
    Int(out, w.m_frameSounds[i]);
  }
  out += "],\"log\":[";
  for (size_t i = 0; i < w.m_frameLog.size(); ++i) {
    if (i) out += ',';
    Str(out, w.m_frameLog[i]);
  }
  char hash[24];
  // The hash is written as exactly 16 zero-padded hex digits.
  std::snprintf(hash, sizeof hash, "%016" PRIx64, frameHash);
  out += "],\"hash\":\"";
  out += hash;
  out += '"';
  // Written only while variable tracking is on, which Attach turns on.
  if (w.m_bTrackVariables) ChangedVariables(out, w, w.CommonVariables());
  out += ",\"music\":";
  if (music) {
    // The music name is converted from CP932 to UTF-8 before escaping.
    Str(out, platform::Cp932ToUtf8(*music));
  } else {
    out += "null";
  }
  out += ",\"shots\":[";
  first = true;
  for (auto& s : w.m_shots) {
    if (!first) out += ',';
    first = false;
    out += "{\"serial\":";
    Int(out, s->m_nSerial);
    out += ",\"x\":";
    Num(out, s->m_dX);
    out += ",\"y\":";
    Num(out, s->m_dY);
    out += ",\"owner\":";
    Int(out, s->m_nOwner);
    out += '}';
  }
  out += "],\"items\":[";
  first = true;
  for (auto& it : w.m_items) {
    if (!first) out += ',';
    first = false;
    out += "{\"serial\":";
    Int(out, it->m_nSerial);
    out += ",\"x\":";
    Num(out, it->m_dX);
    out += ",\"y\":";
    Num(out, it->m_dY);
    out += '}';
  }
  out += ']';
  // The effects running at the end of the frame, only when there are any.
  if (const int screen = scene.Effects().Screen().number) {
    out += ",\"screenEffect\":";
    Int(out, screen);
  }
  first = true;
  // The first character with an effect opens the "charaEffects" array, so the key is left out when
  // none has one; the hero is listed before the other characters.
  auto charaEffect = [&](const cChara& c) {
    if (!c.m_effect.number) return;
    out += first ? ",\"charaEffects\":[" : ",";
    first = false;
    out += "{\"serial\":";
    Int(out, c.m_nSerial);
    out += ",\"effect\":";
    Int(out, c.m_effect.number);
    out += '}';
  };
  if (const cHero* h = w.Hero()) charaEffect(*h);
  for (auto& c : w.m_charas) charaEffect(*c);
  if (!first) out += ']';
  out += ",\"messages\":[";
  first = true;
  for (auto& p : scene.Popups()) {
    // Only text popups are listed; other popup kinds are skipped.
    if (p->m_nKind != POPUP_TEXT) continue;
    if (!first) out += ',';
    first = false;
    Str(out, platform::Cp932ToUtf8(p->m_strShown));
  }
  out += "]}";
  return out;
}

namespace {
// Rows one after another, as one run where no padding lies between them.
uint64_t HashRows(const uint8_t* pixels, size_t rowBytes, int height, int pitch, uint32_t keep) {
  // With no padding between rows, the whole block is hashed in one call; otherwise each row is
  // hashed in turn, so the padding bytes never enter the hash.
  uint64_t h = kFnvBasis;
  // Null pixels or no rows give the bare basis value.
  if (!pixels || height <= 0) return h;
  if (static_cast<size_t>(pitch) == rowBytes) return Fnv(h, pixels, rowBytes * static_cast<size_t>(height), keep);
  for (int y = 0; y < height; ++y)
    h = Fnv(h, pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch), rowBytes, keep);
  return h;
}
}  // namespace

uint64_t HashFrame(const uint8_t* pixels, int width, int height, int pitch, int bytesPerPixel) {
  return HashRows(pixels, static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel), height, pitch, kKeepAll);
}

uint64_t HashFrameView(const platform::cFrameView& v) {
  // A view with no pixels hashes to 0, not to the FNV basis.
  if (!v.pixels) return 0;
  // A 32-bit view with an unused top byte is hashed with the kKeepXrgb mask in place of kKeepAll.
  if (v.bitsPerPixel == 32 && v.topByteUnused)
    return HashRows(static_cast<const uint8_t*>(v.pixels), static_cast<size_t>(v.width) * 4, v.height, v.pitchBytes, kKeepXrgb);
  uint64_t h = HashFrame(static_cast<const uint8_t*>(v.pixels), v.width, v.height, v.pitchBytes, v.bitsPerPixel / 8);
  // An indexed frame looks as its palette says.
  if (v.bitsPerPixel == 8 && v.palette)
    h ^= HashFrame(reinterpret_cast<const uint8_t*>(v.palette), 256 * 4, 1, 256 * 4, 1);
  return h;
}

uint64_t HashBackBuffer() { return HashFrameView(gfx::DDGetFrameView()); }

cStageTrace::~cStageTrace() {
  // The box observer is cleared only if this trace installed it.
  if (m_bBoxes) core::SetBoxObserver(nullptr);
  if (m_file) std::fclose(m_file);
}

bool cStageTrace::Open(const std::filesystem::path& path, std::string& error) {
  // Binary mode keeps each line ending a bare newline.
  m_file = std::fopen(path.string().c_str(), "wb");
  if (!m_file) error = "cannot write the trace file '" + path.string() + "'";
  return m_file != nullptr;
}

namespace {
// The trace's names of the scene kinds.
constexpr const char* kSceneNames[] = {"title", "map", "map_menu", "challenge", "stage", "option"};
// Index of "stage" in kSceneNames.
constexpr int kStageKind = 4;
}  // namespace

std::string cStageTrace::SceneAndRun(const char* scene) const {
  std::string out = ",\"scene\":\"";
  out += scene;
  out += "\",\"run\":";
  const std::string run = m_run ? m_run() : std::string();
  // The run callback's text is written as raw JSON; no callback or an empty result gives null.
  out += run.empty() ? "null" : run;
  return out;
}

void cStageTrace::Write(const std::string& line) {
  if (!m_file) return;
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fputc('\n', m_file);
  // Flushing after every line keeps the file complete up to the last frame written.
  std::fflush(m_file);
}

void cStageTrace::TraceWholeRun(std::function<cStageWorld*()> world) {
  m_bWholeRun = true;
  m_world = std::move(world);
  // Boxes go to the frame that asked for them: the stage's log while a game
  // scene lives, the trace's own otherwise.
  core::SetBoxObserver([this](const std::string& caption, const std::string& text) {
    std::string entry = "box " + caption + ": " + text;
    // The world callback is asked on every box, so boxes go to the stage log only while it returns
    // a world.
    if (cStageWorld* w = m_world ? m_world() : nullptr)
      w->m_frameLog.push_back(std::move(entry));
    else
      m_log.push_back(std::move(entry));
  });
  m_bBoxes = true;
}

void cStageTrace::SceneFramed(int kind) {
  if (!m_bWholeRun) return;
  ++m_nRunFrames;
  // The stage callback already wrote this frame; the sounds and log the trace gathered meanwhile
  // are dropped.
  if (m_bStageLine) {
    m_bStageLine = false;
    m_sounds.clear();
    m_log.clear();
    return;
  }
  std::string out = "{\"frame\":";
  Int(out, m_nRunFrames);
  // Scene kinds outside the name table are written as "none".
  const char* name = kind >= 0 && kind < static_cast<int>(std::size(kSceneNames)) ? kSceneNames[kind] : "none";
  out += SceneAndRun(name);
  out += ",\"sounds\":[";
  for (size_t i = 0; i < m_sounds.size(); ++i) {
    if (i) out += ',';
    Int(out, m_sounds[i]);
  }
  out += "],\"log\":[";
  for (size_t i = 0; i < m_log.size(); ++i) {
    if (i) out += ',';
    Str(out, m_log[i]);
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, HashBackBuffer());
  out += "],\"hash\":\"";
  out += hash;
  out += "\"}";
  m_sounds.clear();
  m_log.clear();
  Write(out);
}

void cStageTrace::Attach(cGameScene& scene) {
  scene.World().m_bTrackVariables = true;
  // In whole-run mode the observer installed by TraceWholeRun stays in place.
  if (!m_bWholeRun) {
    // Every box asked for during a frame goes into that frame's log too.
    cStageWorld* world = &scene.World();
    core::SetBoxObserver([world](const std::string& caption, const std::string& text) {
      world->m_frameLog.push_back("box " + caption + ": " + text);
    });
    m_bBoxes = true;
  }
  scene.m_afterFrame = [this](cGameScene& s) {
    ++m_nFrames;
    // SceneFramed increments the run counter only after this callback, so adding 1 gives this
    // frame the number the run count will reach.
    const long long frame = m_bWholeRun ? m_nRunFrames + 1 : m_nFrames;
    std::string line = TraceLine(s, frame, HashBackBuffer(), m_music ? m_music() : std::nullopt);
    // Removes TraceLine's closing brace so the scene and run fields can go last.
    line.pop_back();  // the closing brace: the scene and the run come last
    line += SceneAndRun(kSceneNames[kStageKind]);
    line += '}';
    m_bStageLine = true;
    Write(line);
  };
}

}  // namespace m4::stage
