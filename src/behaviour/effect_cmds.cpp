// The commands that start effects: "エフェクトの実行" (a bitmap effect object),
// "キャラエフェクトの実行" (an effect on the executing character),
// "画面エフェクトの実行" (the screen effect) and "画面の色を変更" (the tint).
// The stage draws them; these hand over the parameters.
#include <algorithm>

#include "behaviour/commands.h"
#include "behaviour/handlers.h"
#include "gfx/effect_timer.h"
#include "stage/chara.h"
#include "stage/world.h"
#include "stage/scroll_axis.h"

namespace m4::behaviour {

namespace {

// Parameters of "エフェクトの実行".
enum eEffectParam : size_t {
  FXP_NUMBER = 0,
  FXP_X = 1,  // stage dots, with FXP_PLACE = FXPLACE_STAGE
  FXP_Y = 2,
  FXP_SHIFT_X = 3,  // dots added to the position
  FXP_SHIFT_Y = 4,
  FXP_SCALE = 5,  // percent; 0 = 100
  FXP_PLACE = 6,  // eEffectPlace
  FXP_WAIT = 8,   // nonzero: the game is held until the effect has played
};
enum eEffectPlace : int { FXPLACE_CHARA = 0, FXPLACE_STAGE = 1 };

// Parameters of "キャラエフェクトの実行" and "画面エフェクトの実行".
enum eRunParam : size_t { RUN_NUMBER = 0, RUN_MODE = 1, RUN_WAIT = 2 };

// Parameters of "画面の色を変更".
enum eTintParam : size_t { TINT_R = 0, TINT_G = 1, TINT_B = 2, TINT_PERCENT = 3 };

constexpr int kFullScale = 100;

int Mode(const data::cFlowCmd& cmd) {
  return std::clamp(Param(cmd, RUN_MODE), static_cast<int>(gfx::PLAY_ONCE), static_cast<int>(gfx::PLAY_THERE_AND_BACK_REPEAT));
}

}  // namespace

int StartEffectObject(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.effectObject) {
    NotRunYet(0, CMD_EFFECT);
    return 0;
  }
  double x = c.CentreX(), y = c.CentreY();
  if (Param(cmd, FXP_PLACE) == FXPLACE_STAGE) {
    x = Param(cmd, FXP_X) + stage::kBorderDots;
    y = Param(cmd, FXP_Y) + stage::kBorderDots;
  }
  x += Param(cmd, FXP_SHIFT_X);
  y += Param(cmd, FXP_SHIFT_Y);
  const int scale = Param(cmd, FXP_SCALE) > 0 ? Param(cmd, FXP_SCALE) : kFullScale;
  w.hooks.effectObject(Param(cmd, FXP_NUMBER), x, y, scale, Param(cmd, FXP_WAIT) != 0);
  return 0;
}

int StartCharaEffect(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.charaEffectCommand) {
    NotRunYet(0, CMD_CHARA_EFFECT);
    return 0;
  }
  w.hooks.charaEffectCommand(c, Param(cmd, RUN_NUMBER), Mode(cmd), Param(cmd, RUN_WAIT) != 0);
  return 0;
}

int StartScreenEffect(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.screenEffect) {
    NotRunYet(0, CMD_SCREEN_EFFECT);
    return 0;
  }
  w.hooks.screenEffect(Param(cmd, RUN_NUMBER), Mode(cmd), Param(cmd, RUN_WAIT) != 0);
  return 0;
}

int TintScreen(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.screenTint) {
    NotRunYet(0, CMD_SCREEN_TINT);
    return 0;
  }
  w.hooks.screenTint(Param(cmd, TINT_R), Param(cmd, TINT_G), Param(cmd, TINT_B), Param(cmd, TINT_PERCENT));
  return 0;
}

// "ピクチャーの表示": the stage shows the picture (its parameters are read there).
int ShowPicture(stage::cChara& c, data::cFlowCmd& cmd) {
  stage::cStageWorld& w = c.World();
  if (!w.hooks.showPicture) {
    NotRunYet(0, CMD_PICTURE);
    return 0;
  }
  std::vector<int> params(stage::kPictureParams);
  for (size_t i = 0; i < params.size(); ++i) params[i] = Param(cmd, i);
  w.hooks.showPicture(c, params);
  return 0;
}

}  // namespace m4::behaviour
