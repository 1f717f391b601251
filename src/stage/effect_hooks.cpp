// Where the stage's commands and events start effects: bitmap effect objects,
// character effects (a start or death effect, or a command's), the screen
// effect and the screen tint. An effect asked to play to its end holds the
// game through the freeze loop for as many frames as it has left.
#include <algorithm>

#include "data/database.h"
#include "stage/chara.h"
#include "stage/game_scene.h"

namespace m4::stage {

namespace {

// How a character's start or death effect plays (definition fields 21 and 24):
// forward, there and back, or (any other value) backwards.
enum eEffectSource : int { FXSRC_FORWARD = 1, FXSRC_ALTERNATE = 2 };
// A start effect value (field 22) of 0 keeps the effect running while the
// character lives; any other value plays it once.
constexpr int kStartEffectLoops = 0;

int SourceMode(int source, bool repeat) {
  if (source == FXSRC_ALTERNATE) return repeat ? gfx::PLAY_THERE_AND_BACK_REPEAT : gfx::PLAY_THERE_AND_BACK;
  return repeat ? gfx::PLAY_REPEAT : gfx::PLAY_ONCE;
}

}  // namespace

void cGameScene::InstallEffectHooks() {
  m_effects.SetDatabase(&m_world.Db());
  cWorldHooks& h = m_world.hooks;
  h.hitEffect = [this](int number, double x, double y) { m_effects.StartObject(number, x, y, 100); };
  // Start and death effects come from the character-effect table. The death
  // effect is the death animation: it replaces whatever ran, and without one
  // nothing keeps the dead character on the screen.
  h.charaEffect = [this](cChara& c, int number, int source, int value, bool death) {
    const bool repeat = !death && value == kStartEffectLoops;
    if (number <= 0 || !m_effects.StartChara(c.m_effect, number, SourceMode(source, repeat))) {
      if (death) c.m_effect = gfx::cCharaEffectRun{};
      return;
    }
    if (source != FXSRC_FORWARD && source != FXSRC_ALTERNATE) c.m_effect.timer.SwapEnds();
  };
  h.effectObject = [this](int number, double x, double y, int scale, bool wait) {
    if (!m_effects.StartObject(number, x, y, scale) || !wait) return;
    Freeze(EffectObjectFrames(m_world.Db().m_Effects[static_cast<size_t>(number)]));
  };
  h.charaEffectCommand = [this](cChara& c, int number, int mode, bool wait) {
    if (!m_effects.StartChara(c.m_effect, number, mode) || !wait) return;
    if (const int left = c.m_effect.timer.FramesLeft(); left > 0) Freeze(left);
  };
  h.screenEffect = [this](int number, int mode, bool wait) {
    if (!m_effects.StartScreen(number, mode) || !wait) return;
    if (const int left = m_effects.Screen().timer.FramesLeft(); left > 0) Freeze(left);
  };
  h.screenTint = [this](int r, int g, int b, int percent) { m_effects.SetTint(r, g, b, percent); };
}

void cGameScene::DrawBackgroundOnly() {
  DrawLayers(false, true);
  DrawLayers(true, true);
}

}  // namespace m4::stage
