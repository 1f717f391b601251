// Sound at start-up: the output device and the music player, the sound-effect
// slots, and the main window's handlers of the sound and music requests.
#include "app/init_steps.h"

#include "audio/audio_system.h"
#include "core/checked.h"
#include "core/report_log.h"
#include "data/database.h"
#include "data/project_files.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/project_paths.h"
#include "platform/text_encoding.h"

namespace m4::app {

namespace {

// A sound slot of the original list as its guard line reports it: the name
// (256 bytes), the buffer array, the buffer count and the next buffer.
constexpr long long kSoundSlotBytes = 268;
// The screens' music loops; only the stage's request carries its own loop value.
constexpr int kScreenMusicLoops = 1;
constexpr int kMusicChannel = 0;
constexpr int kStopOptionStop = 0;
constexpr int kMusicOneChannel = 1;

// The entry's volume in percent: its last number when that is 1..100; 0, the
// value of files before 814 and of entries never set, plays at full volume.
int BgmVolume(const data::cBgm& bgm) {
  return bgm.m_nExtra >= 1 && bgm.m_nExtra <= audio::kFullMusicVolume ? bgm.m_nExtra : audio::kFullMusicVolume;
}

// The BGM database entry `number` into music slot `slot` (an unknown number
// leaves the slot without a file).
void SetSlotFromDatabase(audio::cMusicManager& music, int slot, int number) {
  const std::vector<data::cBgm>& list = data::Database().m_Bgms;
  if (number >= 0 && static_cast<std::size_t>(number) < list.size()) {
    const data::cBgm& bgm = list[static_cast<std::size_t>(number)];
    music.SetMusicSlot(slot, bgm.m_strFile, BgmVolume(bgm));
  } else {
    music.SetMusicSlot(slot, std::string(), 0);
  }
}

// WM_GAME_BGM: the stage's slot plays the BGM number it is sent (0 stops the
// music) with the loop value of the shared request word, always from the start;
// the other screens' slots play the music the project settings give them and
// go on undisturbed when the same slot plays already.
std::intptr_t OnMusicRequest(cApp& app, const Message& m) {
  if (!app.audio) return 0;
  audio::cMusicManager& music = app.audio->Music();
  const int slot = static_cast<int>(m.wParam);
  if (slot == core::kStageMusicSlot) {
    const int number = static_cast<int>(m.lParam);
    SetSlotFromDatabase(music, slot, number);
    if (number == 0) {
      music.StopMusic();
      return 1;
    }
    return music.PlayMusic(kMusicChannel, slot, app.scenes.m_nMusicOption.load(), kStopOptionStop, 1);
  }
  if (slot < 0 || slot >= static_cast<int>(app.system.m_Music.size())) return 0;
  SetSlotFromDatabase(music, slot, app.system.m_Music[static_cast<std::size_t>(slot)]);
  return music.PlayMusic(kMusicChannel, slot, kScreenMusicLoops, kStopOptionStop, 0);
}

std::intptr_t OnSoundRequest(cApp& app, const Message& m) {
  if (!app.audio) return 0;
  audio::cSoundEffects& effects = app.audio->Effects();
  const long long slot = static_cast<long long>(m.wParam);
  // An empty list is a run without a sound device: nothing to guard.
  if (effects.Slots() > 0 && slot >= effects.Slots()) {
    core::ReportGuardHit("err V[%lld] ( %lld , %lld )", slot, effects.Slots(), kSoundSlotBytes);
    return 0;
  }
  effects.PlaySoundSlot(static_cast<int>(slot));
  return 1;
}

// The MIDI key's value as a file: a project path (the line's carriage return
// dropped), empty when it names nothing inside the project.
std::string IniSoundFont(std::string value) {
  while (!value.empty() && value.back() == '\r') value.pop_back();
  if (value.empty()) return std::string();
  std::vector<std::string> parts;
  if (!platform::SplitProjectPath(value, parts)) return std::string();
  return data::ProjectFile(value).string();
}

std::unique_ptr<platform::cAudioDevice> OpenDevice(cApp& app, std::string& error) {
  if (app.platform->Backend().IsHeadless()) return platform::MakeHeadlessAudio(app.cmd.audioOut, error);
  return platform::MakeSdlAudio(error);
}

}  // namespace

bool StartMusicPlayer(cApp& app) {
  std::string error;
  std::unique_ptr<platform::cAudioDevice> device = OpenDevice(app, error);
  if (!device && !app.cmd.audioOut.empty()) {
    FailStart(app, "--audio-out: " + error);
    return false;
  }
  if (!device) app.audioDeviceError = error;
  audio::cAudioSystem::cEnv env;
  env.resolve = [](const std::string& path) { return data::ProjectFile(path); };
  env.display = [](const std::string& path) { return platform::Cp932ToUtf8(path); };
  env.log = [](const std::string& line) { core::ReportLine(line); };
  env.errorBox = [](const std::string& text) { core::ErrorBox(text); };
  app.audio = std::make_unique<audio::cAudioSystem>(
      std::move(device), audio::FindSoundFont(app.cmd.soundFont, IniSoundFont(app.ini.strMidi)), std::move(env));
  app.hooks.bgm = [a = &app](const Message& m) { return OnMusicRequest(*a, m); };
  app.hooks.playSe = [a = &app](const Message& m) { return OnSoundRequest(*a, m); };
  app.hooks.stopMusic = [a = &app] {
    if (a->audio) a->audio->Music().StopMusic();
  };
  // A headless device mixes one game frame's sound as each frame is shown.
  app.scenes.Hooks().framePresented = [a = &app] {
    if (a->audio) a->audio->EndOfGameFrame();
  };
  if (app.option.m_nBgm != 0)
    app.audio->Music().InitMusic(kMusicOneChannel, audio::kMusicSlots, app.ini.nMidiDirectMusic);
  return true;
}

// The 17 system sounds of the project settings, then the database's sounds
// from entry 1 on; every slot one buffer at full volume.
bool LoadSoundEffects(cApp& app) {
  if (!app.audio->HasDevice()) {
    core::Trace("DS_Init失敗！");
    core::TraceFormat("%s", app.audioDeviceError.c_str());
    core::Report("DSInit Err");
    return true;
  }
  std::vector<audio::cSoundRequest> table;
  for (int i = 0; i < data::kSystemSounds; ++i) {
    audio::cSoundRequest r;
    if (static_cast<std::size_t>(i) < app.system.m_SystemSounds.size())
      r.path = app.system.m_SystemSounds[static_cast<std::size_t>(i)];
    table.push_back(r);
  }
  const std::vector<data::cSound>& sounds = data::Database().m_Sounds;
  for (std::size_t i = 1; i < sounds.size(); ++i) table.push_back(audio::cSoundRequest{sounds[i].m_strFile});
  const int level = app.option.m_nSeVolume;
  app.audio->Effects().LoadSounds(table, audio::EffectVolumeAttenuation(level));
  return true;
}

void SwitchMusic(cApp& app, bool on) {
  if (!app.audio) return;
  audio::cMusicManager& music = app.audio->Music();
  if (!on && music.Enabled()) music.ReleaseMusic();
  if (on && !music.Enabled()) {
    // Brought up again as at start-up.
    music.ReleaseMusic();
    music.InitMusic(kMusicOneChannel, audio::kMusicSlots, app.ini.nMidiDirectMusic);
  }
}

bool SetEffectVolume(cApp& app) {
  app.audio->Effects().SetEffectVolumeLevel(app.option.m_nSeVolume);
  return true;
}

}  // namespace m4::app
