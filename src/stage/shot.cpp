// Shots and swords: launch, flight by kind, the sword's swing and the block test.
#include "stage/shot.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "data/database.h"
#include "data/system_data.h"
#include "gfx/effect_timer.h"

namespace m4::stage {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kHeroShotWidth = 76;    // stage fields of the shot-against-character box
constexpr int kHeroShotHeight = 77;
constexpr int kOtherShotWidth = 80;
constexpr int kOtherShotHeight = 81;
using gfx::kFramesPerTenth;
// Distances and ranges are given in half blocks of 16 dots.
constexpr int kHalfBlock = 16;

double Rad(double deg) { return deg * kPi / 180.0; }

// At least 1, so the divisions by it never see zero or a negative count.
int SubStepsOf(const cStageWorld& w) { return std::max(1, w.m_phys.subSteps); }

// An auto-scroll axis counts while it moves and is not held at its limit.
double Scrolling(const cScrollAxis& a) { return a.m_nAtLimit ? 0.0 : a.m_dAutoSpeed; }

}  // namespace

// Truncates: 48 dots at 2.5 a step gives 19 steps. No distance gives 0 (at once); a zero, negative
// or NaN speed gives INT_MAX, a step never reached.
int StepsFor(double dots, double speed) {
  if (dots <= 0) return 0;
  if (!(speed > 0)) return INT_MAX;
  const double n = dots / speed;
  return n >= INT_MAX ? INT_MAX : static_cast<int>(n);
}

cSwordFrameView SwordFrame(const data::cSwordFrame& f) {
  // The ten values of a frame: size, offset, placement, duration, mirror
  // flags and the picture cell; the tenth is kept unread.
  const int32_t* v = f.m_aValue;
  cSwordFrameView s;
  // Negative sizes become 0.
  s.width = std::max(0, v[0]);
  s.height = std::max(0, v[1]);
  s.offX = v[2];
  s.offY = v[3];
  s.place = v[4];
  s.duration = v[5];
  s.mirrorX = v[6];
  s.mirrorY = v[7];
  s.picture = v[8];
  return s;
}

bool cShot::HasHit(int serial) const {
  return std::find(m_hitList.begin(), m_hitList.end(), serial) != m_hitList.end();
}

// Base 40, step 5 and copy 2 give (40 + 10) * 0.1 = 5 dots a frame, 2.5 a sub-step at two
// sub-steps.
double cShot::FlightSpeed() const {
  return (m_def.speedBase + static_cast<double>(m_def.speedStep) * m_def.copy) * 0.1 / SubStepsOf(m_world);
}

void cShot::Launch(cChara* owner, const cShotDef& def, const cShotLaunch& l) {
  m_def = def;
  const int n = SubStepsOf(m_world);
  // Without an owner, the shot has serial 0, group 0, no target, direction 0 and giant factor 1.
  m_nOwner = owner ? owner->m_nSerial : 0;
  m_nGroup = owner ? owner->m_nGroup : 0;
  m_bOwnerIsHero = owner && owner->IsHero();
  // A target slot outside 0..kTargetSlots - 1 leaves no target.
  m_nTarget = owner && def.targetSlot >= 0 && def.targetSlot < data::kTargetSlots
                  ? owner->m_aTarget[static_cast<size_t>(def.targetSlot)]
                  : 0;
  m_nDirection = owner ? owner->m_nDirection : 0;
  const int g = owner ? owner->Giant() : 1;
  // At least 1; SwordStep uses it as the sword's scale.
  m_def.copies = std::max(1, def.copies);

  if (def.sword) {
    m_nWidth = m_nHeight = 0;  // the first frame sizes it
  } else {
    const data::cStage* st = m_world.m_pStage;
    // The box comes from stage fields chosen by whether the owner is the hero, or kShotCell
    // without a stage, scaled by the owner's giant factor.
    const int w = st ? st->Field(m_bOwnerIsHero ? kHeroShotWidth : kOtherShotWidth) : kShotCell;
    const int h = st ? st->Field(m_bOwnerIsHero ? kHeroShotHeight : kOtherShotHeight) : kShotCell;
    m_nWidth = std::max(0, w) * g;
    m_nHeight = std::max(0, h) * g;
  }
  // Centred on the launch point; the speed-0 MoveAxis only clamps y into the field, and x is not
  // clamped here.
  m_dX = l.x - m_nWidth / 2.0;
  m_dY = l.y - m_nHeight / 2.0;
  MoveAxis(m_dY, 0, m_nHeight, m_world.m_scroll[1].m_nFieldDots);

  m_dVX = l.vx / n;
  m_dVY = l.vy / n;
  m_dAX = m_dAY = m_dAccel = 0;
  if (def.accelOn) {
    // Base 30, step 0, one sub-step: a = 3, and m_dAccel = 3 / 60 = 0.05 added per sub-step along
    // the velocity.
    const double a = (def.accelBase + static_cast<double>(def.accelStep) * def.copy) * 0.1 / n;
    m_dAccel = a / (n * 60.0);
    SplitAcceleration();
  }
  // Counted in sub-steps: tenths times sub-steps times kFramesPerTenth, or 0 when the lifetime is
  // off.
  m_nLife = def.lifeOn ? std::max(0, l.lifetime) * n * kFramesPerTenth : 0;
  if (m_def.rangeOn) {
    // Range 10 with a 16-dot box gives 160 - 16 = 144 dots.
    const double dist = std::max(0.0, static_cast<double>(l.range) * kHalfBlock - m_nWidth);
    const double speed = std::hypot(m_dVX, m_dVY);
    if (!(speed > 0)) {
      // A shot that does not move never reaches its range: only its lifetime ends it.
      m_def.rangeOn = false;
    } else {
      // The small epsilon keeps an exact quotient from rounding up: 144 dots at 4 gives 36 steps,
      // not 37.
      const double steps = std::ceil(dist / speed - 1e-9);
      m_nRange = steps >= INT_MAX ? INT_MAX : static_cast<int>(steps);
      // With two sub-steps, 3 dots at vx 4 gives one step: vx becomes 3 * 4 / 4 / 2 = 1.5 a
      // sub-step, covering the 3 dots over the frame's two sub-steps.
      if (m_nRange < n) {
        // Too short for one frame: the distance is covered in exactly one frame.
        const double total = std::abs(m_dVX) + std::abs(m_dVY);
        m_dVX = std::copysign(dist * std::abs(m_dVX) / total / n, m_dVX);
        m_dVY = std::copysign(dist * std::abs(m_dVY) / total / n, m_dVY);
        m_nRange = n;
      }
    }
  }
  // A zero horizontal speed keeps the owner's direction.
  if (m_dVX > 0) m_nDirection = 1;
  if (m_dVX < 0) m_nDirection = 0;

  m_nFlight = std::clamp(def.flight, 0, FLIGHT_KINDS - 1);
  const double s = FlightSpeed();
  m_nStep = 0;
  m_bTurned = m_bWalker = false;
  // Both step counts use the flight speed, not the launch velocity.
  m_nChangeAt = StepsFor(def.distance[0] * kHalfBlock, s);
  m_nHomingEnd = StepsFor(def.distance[1] * kHalfBlock, s);
  if (m_nFlight == FLIGHT_WAVE) {
    m_dWaveAmp = def.distance[2] * static_cast<double>(kHalfBlock);
    // An owner facing left (direction 0) starts the wave half a turn later.
    m_dWavePhase = def.wavePhase + (owner && owner->m_nDirection == 0 ? 180.0 : 0.0);
    const double len = std::hypot(m_dVX, m_dVY);
    // Across the launch direction; a shot launched without a direction waves up and down.
    m_dWaveCos = len > 0 ? -m_dVY / len : 0.0;
    m_dWaveSin = len > 0 ? m_dVX / len : 1.0;
  }
  m_bDone = m_bSpent = false;
  m_hitList.clear();
  m_nFrame = m_nFrameLeft = 0;
  m_bFrameStarted = false;
}

// Gives the acceleration magnitude m_dAccel the current flight direction.
void cShot::SplitAcceleration() {
  const double len = std::hypot(m_dVX, m_dVY);
  if (len > 0) {
    m_dAX = m_dAccel * m_dVX / len;
    m_dAY = m_dAccel * m_dVY / len;
  } else {
    m_dAX = m_dAY = 0;  // no direction to speed up along
  }
}

cChara* cShot::Nearest() const {
  const int g = std::clamp(m_def.aimGroup, 0, kGroups - 1);
  const bool screenOnly = m_world.m_pStage && m_world.m_pStage->Field(data::STG_HITS_ON_SCREEN_ONLY) != 0;
  const double cx = CentreX(), cy = CentreY();
  // Distance is |dx| + |dy|; on a tie the first found stays. An on-screen character wins over any
  // off-screen one.
  cChara* best[2] = {nullptr, nullptr};  // on screen, off screen
  double bestD[2] = {0, 0};
  for (cChara* c : m_world.m_groups[static_cast<size_t>(g)]) {
    if (!c->m_bActivated || c->m_bVanished) continue;
    const int k = m_world.OnScreen(*c) ? 0 : 1;
    const double d = std::abs(c->CentreX() - cx) + std::abs(c->CentreY() - cy);
    if (!best[k] || d < bestD[k]) best[k] = c, bestD[k] = d;
  }
  if (best[0]) return best[0];
  // Stages that count hits on screen only never aim off screen.
  return screenOnly ? nullptr : best[1];
}

cChara* cShot::LiveTarget() const {
  cChara* t = m_world.FindChara(m_nTarget);
  return t && !t->m_bVanished ? t : nullptr;
}

void cShot::AimAt(const cChara& target) {
  const double s = FlightSpeed();
  double d[2] = {target.CentreX() - CentreX(), target.CentreY() - CentreY()};
  double len = std::hypot(d[0], d[1]);
  // A target at the shot's own centre gives a zero aim velocity instead of a division by zero.
  if (len == 0) len = 1;
  double v[2] = {s * d[0] / len, s * d[1] / len};
  const double w[2] = {Scrolling(m_world.m_scroll[0]), Scrolling(m_world.m_scroll[1])};
  // With the hero-only switch the screen's motion is added; a target that does not move with the
  // screen has it subtracted; otherwise the intercept below applies.
  if (m_world.Switch(data::SYS_HERO_ONLY_AUTO_SCROLL)) {
    v[0] += w[0], v[1] += w[1];
  } else if (!target.m_bAutoScrollSync) {
    v[0] -= w[0], v[1] -= w[1];
  } else if (!m_def.autoScrollSync && (w[0] != 0 || w[1] != 0)) {
    // Intercept: the target moves with the screen at w.
    const int a = std::abs(d[1]) >= std::abs(d[0]) ? 1 : 0, b = 1 - a;
    if (d[a] != 0) {
      const double k = d[b] / d[a];
      const double qa = k * k + 1;
      const double qb = -2 * (w[a] * k * k - k * w[b]);
      const double qc = (w[b] - k * w[a]) * (w[b] - k * w[a]) - s * s;
      const double disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        const double u = (2 * (w[a] * k * k - k * w[b]) + std::sqrt(disc)) / (2 * qa);
        v[a] = d[a] >= 0 ? u : -u;
        if (v[a] != w[a]) {
          const double t = d[a] / (v[a] - w[a]);
          if (t != 0) v[b] = w[b] + d[b] / t;
        }
      }
    }
  }
  m_dVX = v[0];
  m_dVY = v[1];
  if (m_dVX > 0) m_nDirection = 1;
  if (m_dVX < 0) m_nDirection = 0;
  // Acceleration is re-split along the new direction.
  if (m_dAccel != 0) SplitAcceleration();
}

void cShot::FlightStep() {
  ++m_nStep;
  switch (m_nFlight) {
    case FLIGHT_AIM_HERO:
    case FLIGHT_AIM_NEAREST:
    case FLIGHT_AIM_TARGET: {
      // Aiming kinds turn once, on the first step at or after m_nChangeAt.
      if (m_bTurned || m_nStep < m_nChangeAt) return;
      m_bTurned = true;
      cChara* t = m_nFlight == FLIGHT_AIM_HERO ? m_world.Hero() : m_nFlight == FLIGHT_AIM_NEAREST ? Nearest() : LiveTarget();
      if (t && !t->m_bVanished) AimAt(*t);
      return;
    }
    case FLIGHT_HOME_HERO:
    case FLIGHT_HOME_NEAREST:
    case FLIGHT_HOME_TARGET:
    case FLIGHT_HOME_NEAREST2: {
      // Homing kinds re-aim every step from m_nChangeAt to m_nHomingEnd inclusive.
      if (m_nStep < m_nChangeAt || m_nStep > m_nHomingEnd) return;
      cChara* t = m_nFlight == FLIGHT_HOME_HERO ? m_world.Hero() : m_nFlight == FLIGHT_HOME_TARGET ? LiveTarget() : Nearest();
      if (t && !t->m_bVanished) AimAt(*t);
      return;
    }
    case FLIGHT_WAVE: {
      const double before = std::sin(Rad(m_dWavePhase));
      m_dWavePhase = std::fmod(m_dWavePhase + m_def.waveSpeed, 360.0);
      // Only the change in sine is applied each step, so the offset stays within the amplitude of
      // the straight path: amplitude 32, phase 0 to 90 gives a drift of 32.
      const double across = m_dWaveAmp * (std::sin(Rad(m_dWavePhase)) - before);
      m_dDriftX = across * m_dWaveCos;
      m_dDriftY = across * m_dWaveSin;
      return;
    }
    case FLIGHT_FALL:
      // From the change step on, the vertical speed moves into m_dSpeedY, and gravity drives it
      // thereafter.
      if (m_bWalker || m_nStep < m_nChangeAt) return;
      m_bWalker = true;
      m_dSpeedY = m_dVY;
      m_dVY = m_dAY = 0;
      return;
    default: return;
  }
}

// Field 1000, size 20, position 985: 985 + 19 reaches 1000, so it is set back to 980.
void cShot::MoveAxis(double& pos, double speed, int size, int fieldDots) {
  pos += speed;
  // Mode 2 of the field clamp: stopped at the edge of the padded field.
  if (pos < 0)
    pos = 0;
  else if (pos + size - 1 >= fieldDots)
    pos = fieldDots - size;
}

void cShot::Advance() {
  if (m_def.sword) {
    SwordStep();
    return;
  }
  const bool sync = m_def.autoScrollSync && !m_world.Switch(data::SYS_HERO_ONLY_AUTO_SCROLL);
  m_dSpeedX = sync ? Scrolling(m_world.m_scroll[0]) : 0.0;
  // A walker's vertical speed is not reset, so gravity builds up in it across steps.
  if (!m_bWalker) m_dSpeedY = sync ? Scrolling(m_world.m_scroll[1]) : 0.0;
  m_dDriftX = m_dDriftY = 0;
  FlightStep();
  m_dVX += m_dAX;
  m_dVY += m_dAY;
  m_dSpeedX += m_dVX + m_dDriftX;
  if (m_bWalker)
    m_dSpeedY += m_world.m_phys.gravity;
  else
    m_dSpeedY += m_dVY + m_dDriftY;

  // Velocities are updated first; a lifetime already at 0 ends the shot before it moves.
  if (m_def.lifeOn) {
    if (m_nLife <= 0) {
      m_bDone = true;
      return;
    }
    --m_nLife;
  }
  if (m_dSpeedX > 0) m_nDirection = 1;
  if (m_dSpeedX < 0) m_nDirection = 0;
  // The range counts down one per sub-step.
  if (m_def.rangeOn && --m_nRange <= 0) {
    m_def.rangeOn = false;
    if (m_def.rangeVanishes) {
      m_bDone = true;
    } else {
      // It stands from the next sub-step on, moved only by a synced screen.
      m_dVX = m_dVY = m_dAX = m_dAY = m_dAccel = 0;
      m_nFlight = FLIGHT_STRAIGHT;
      m_bWalker = false;
    }
  }
  const double maxSpeed = m_world.m_phys.maxSpeed;
  // Each axis's speed is clamped to the stage's maximum before the move.
  MoveAxis(m_dX, std::clamp(m_dSpeedX, -maxSpeed, maxSpeed), m_nWidth, m_world.m_scroll[0].m_nFieldDots);
  MoveAxis(m_dY, std::clamp(m_dSpeedY, -maxSpeed, maxSpeed), m_nHeight, m_world.m_scroll[1].m_nFieldDots);
}

void cShot::SwordStep() {
  cChara* owner = m_world.FindChara(m_nOwner);
  const auto& types = m_world.Db().m_SwordTypes;
  // An owner that is gone or a sword number outside the database ends the sword.
  if (!owner || owner->m_bVanished || m_def.swordNumber < 0 ||
      static_cast<size_t>(m_def.swordNumber) >= types.size()) {
    m_bDone = true;
    return;
  }
  const auto& frames = types[static_cast<size_t>(m_def.swordNumber)].m_Frames;
  // The next frame begins only once the last frame's count has run out; running past the last
  // frame ends the sword.
  if (m_bFrameStarted && m_nFrameLeft <= 0) {
    ++m_nFrame;
    m_bFrameStarted = false;
  }
  if (m_nFrame < 0 || static_cast<size_t>(m_nFrame) >= frames.size()) {
    m_bDone = true;
    return;
  }
  const cSwordFrameView f = SwordFrame(frames[static_cast<size_t>(m_nFrame)]);
  const int scale = m_def.copies;
  if (!m_bFrameStarted) {
    m_bFrameStarted = true;
    m_nWidth = f.width * scale;
    m_nHeight = f.height * scale;
    // A frame lasts at least one sub-step, even with a zero or negative duration.
    m_nFrameLeft = std::max(1, f.duration * kFramesPerTenth * SubStepsOf(m_world));
  }
  const bool right = owner->m_nDirection == 1;
  int place = f.place;
  // A sword behind the owner faces the opposite way.
  if (place == SWORD_BEHIND) m_nDirection = right ? 0 : 1;
  else m_nDirection = owner->m_nDirection;
  switch (place) {
    case SWORD_ABOVE:
      m_dX = owner->CentreX() - m_nWidth / 2.0;
      m_dY = owner->m_dY - m_nHeight;
      break;
    case SWORD_BELOW:
      m_dX = owner->CentreX() - m_nWidth / 2.0;
      m_dY = owner->m_dY + owner->Height();
      break;
    default: {
      // Beside the owner, on the facing side or, for SWORD_BEHIND, the other side, centred
      // vertically.
      const bool toRight = place == SWORD_BEHIND ? !right : right;
      m_dX = toRight ? owner->m_dX + owner->Width() : owner->m_dX - m_nWidth;
      m_dY = owner->CentreY() - m_nHeight / 2.0;
      break;
    }
  }
  // When the owner faces left, each offset is negated only if that axis's mirror flag is set.
  m_dX += (!right && f.mirrorX ? -f.offX : f.offX) * static_cast<double>(scale);
  m_dY += (!right && f.mirrorY ? -f.offY : f.offY) * static_cast<double>(scale);
  MoveAxis(m_dX, 0, m_nWidth, m_world.m_scroll[0].m_nFieldDots);
  MoveAxis(m_dY, 0, m_nHeight, m_world.m_scroll[1].m_nFieldDots);
  --m_nFrameLeft;
}

bool cShot::Expired() const {
  // Shots that pass blocks, swords and empty boxes never expire on blocks.
  if (m_def.passBlocks || m_def.sword || m_nWidth <= 0 || m_nHeight <= 0) return false;
  const cBlockMap& map = m_world.m_map;
  if (map.size() == 0) return false;
  const double right = m_dX + m_nWidth - 1, bottom = m_dY + m_nHeight - 1;
  auto solid = [&](double x, double y) { return m_world.Judge(map.CellAt(x, y), m_nGroup) != 0; };
  // A box no larger than a block can't hold a cell between its corners, so four samples do.
  if (m_nWidth <= kBlockDots && m_nHeight <= kBlockDots)
    return solid(m_dX, m_dY) || solid(right, m_dY) || solid(m_dX, bottom) || solid(right, bottom);
  // Larger boxes are sampled at 32-dot steps with the last clamped to the edge: width 80 samples x
  // at 0, 32, 64 and 79.
  for (double y = m_dY;; y += kBlockDots) {
    const double yy = std::min(y, bottom);
    for (double x = m_dX;; x += kBlockDots) {
      if (solid(std::min(x, right), yy)) return true;
      if (x >= right) break;
    }
    if (y >= bottom) break;
  }
  return false;
}

}  // namespace m4::stage
