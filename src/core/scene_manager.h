#pragma once
// The scene manager: the one object the frame loop drives. A frame paces
// itself, samples input, switches scene when the current kind changed, runs the
// scene, measures, and presents the finished picture.
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "core/fast_forward.h"
#include "core/frame_pacing.h"
#include "core/frame_stats.h"
#include "core/scene.h"
#include "platform/frame_handoff.h"

namespace m4::core {

class cSceneManager {
 public:
  using Factory = std::function<std::unique_ptr<cScene>(cSceneManager&, int kind)>;
  // Hooks filled by the subsystems that own the steps.
  struct cHooks {
    std::function<bool()> restoreSurfaces;                 // false: a lost surface could not be restored
    std::function<void()> sampleInput;                     // first player's input state
    std::function<void()> menuInput;                       // the same pad switched to menu repeat
    std::function<void()> presentFrame;                    // hands the finished picture to the screen
    std::function<void(int fps, int average)> drawFpsText; // the frame-rate text
    std::function<void(int fps)> publishFps;               // the game scene's copy of the figure
    std::function<void(cScene*)> sceneCreated;             // a new scene object exists (kind 4: the game scene)
    std::function<void()> animatePalette;                  // the end of every frame's drawing
    std::function<void()> framePresented;                  // a frame was handed over to be shown
    std::function<void(int kind)> sceneFramed;             // the scene of `kind` has run and drawn its frame
    std::function<void(int speed)> speedChanged;           // fast-forward went on (speed > 1) or off
  };

  cSceneManager();
  ~cSceneManager();

  bool RunFrame();
  // One frame of a secondary loop (the freeze on thPause): pacing and the
  // restore of lost surfaces as in RunFrame, then `work`, which samples its own
  // input and draws; the picture is presented unless `work` says the loop is
  // over. -1: a lost surface could not be restored; 0: over; 1: presented.
  int RunSubFrame(const std::function<bool()>& work);
  void SwitchTo(int kind);
  void Present();
  // A screen's music (slots: 0 title, 1 world map and its menu, 2 challenge
  // list, 3 options, 4 stage). Kept music (both `keep` flags set, the same
  // number) goes on undisturbed. The stage's slot carries its BGM number and
  // `option`, which the music player takes as its loop value.
  void RequestMusic(int number, int keep, int screen, int option = 0);
  // The stage's "BGMの再生": always (re)starts BGM `number` with `option`.
  void PlayStageMusic(int number, int option);
  void ReleaseAll();

  void SetFactory(Factory factory) { m_factory = std::move(factory); }
  cHooks& Hooks() { return m_hooks; }
  void SetClock(platform::cClock* clock) {
    m_clock = clock;
    m_stats.SetClock(clock);
  }
  platform::cClock& Clock() { return m_clock ? *m_clock : platform::Clock(); }
  cFrameStats& Stats() { return m_stats; }
  cFastForward& FastForward() { return m_fastForward; }
  // The rate frames pace at: the frame rate times the fast-forward speed.
  int PacedRate();
  cScene* Scene(int kind) const;
  cScene* CurrentScene() const { return Scene(m_nCurrentKind); }

  // Display personality and pacing, decided at start-up.
  bool m_bDirect3D = true;
  bool m_bTimerPacing = true;
  int m_nShowFps = 1;

  // Read by the main thread's close sequence while the game thread runs.
  std::atomic<int> m_nCurrentKind{SCENE_TITLE};
  int m_nReturnKind = SCENE_TITLE;
  int m_nPreviousKind = SCENE_TITLE;
  int m_nTitleChoice = 0;
  int m_nGameMode = 0;
  std::array<int, 2> m_anChallengeCursor{};
  int m_nRankingMode = 0;
  int m_nFrameRate = 60;
  int m_nFadeLength = 10;
  int m_nLastMusic = 0;
  int m_nLastMusicKeep = 0;
  // The shared request word: the option of the music request being sent, read
  // by the main thread's music handler.
  std::atomic<int> m_nMusicOption{0};

  int m_nFps = 0;
  int m_nWorkTime = 0;

 private:
  std::array<std::unique_ptr<cScene>, SCENE_KINDS> m_apScene;
  Factory m_factory;
  cHooks m_hooks;
  platform::cClock* m_clock = nullptr;
  cFrameStats m_stats;
  cTimerPacer m_timerPacer;
  cSecondSchedule m_schedule;
  cFastForward m_fastForward;
  int m_nLastSpeed = 1;
};

// Runs `fn`; a text thrown from it goes to the trace log and closes the program.
void RunCatchingThrownText(const std::function<void()>& fn);

}  // namespace m4::core
