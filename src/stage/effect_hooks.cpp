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

// Where a character's start or death effect comes from (definition fields 21 and 24).
enum eEffectSource : int { FXSRC_CHARA_LIST = 1, FXSRC_ALTERNATE = 2 };

}  // namespace

void cGameScene::InstallEffectHooks() {
  m_effects.SetDatabase(&m_world.Db());
  cWorldHooks& h = m_world.hooks;
  h.hitEffect = [this](int number, double x, double y) { m_effects.StartObject(number, x, y, 100); };
  // Start and death effects: the character-effect table for sources 1 and 2
  // (the value is its play mode); the bitmap-effect table, centred on the
  // character, for any other source.
  h.charaEffect = [this](cChara& c, int number, int source, int value, bool) {
    if (number <= 0) return;
    if (source == FXSRC_CHARA_LIST || source == FXSRC_ALTERNATE)
      m_effects.StartChara(c.m_effect, number, std::clamp(value, 0, static_cast<int>(gfx::PLAY_THERE_AND_BACK_REPEAT)));
    else
      m_effects.StartObject(number, c.CentreX(), c.CentreY(), 100);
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
