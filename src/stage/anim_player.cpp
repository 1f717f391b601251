/*
 * Plays animations from a table whose frames show a picture for a number of draws, with negative
 * pictures as control codes. SetTable, Set and Change pick an animation and call Settle, which
 * follows control frames until a real frame's picture is stored in m_nPicture. Advance counts
 * draws on the current real frame and, once its duration is reached, steps to the next frame and
 * settles again. Set resets the pass count; SetTable resets the whole position.
 */
#include "stage/anim_player.h"

#include "data/database.h"

namespace m4::stage {

namespace {
enum : int { CTRL_STAY = -1, CTRL_LOOP = -2, CTRL_CHAIN = -3 };
}

void cAnimPlayer::SetTable(std::vector<cAnimation> table) {
  m_table = std::move(table);
  m_nAnim = 0;
  m_nFrame = 0;
  m_nTicks = 0;
  m_nPicture = 0;
  m_nPasses = 0;
  // Settling here makes Current show animation 0's first real picture before any Advance.
  Settle();
}

const cAnimFrame* cAnimPlayer::Frame() const {
  if (m_nAnim < 0 || static_cast<size_t>(m_nAnim) >= m_table.size()) return nullptr;
  const cAnimation& a = m_table[static_cast<size_t>(m_nAnim)];
  if (m_nFrame < 0 || static_cast<size_t>(m_nFrame) >= a.size()) return nullptr;
  return &a[static_cast<size_t>(m_nFrame)];
}

void cAnimPlayer::Start(int anim) {
  m_nAnim = anim;
  m_nFrame = 0;
  m_nTicks = 0;
}

void cAnimPlayer::Settle() {
  // The cap ends a frame that loops onto itself: an animation of only {CTRL_LOOP} returns here
  // after 16 rounds, its old picture kept and m_nPasses raised by 16.
  for (int followed = 0; followed < kMaxControlFrames; ++followed) {
    if (m_nAnim < 0 || static_cast<size_t>(m_nAnim) >= m_table.size()) return;
    const cAnimation& a = m_table[static_cast<size_t>(m_nAnim)];
    if (a.empty()) return;
    // An animation without a closing control frame stays on its last frame.
    if (static_cast<size_t>(m_nFrame) >= a.size()) {
      m_nFrame = static_cast<int>(a.size()) - 1;
      ++m_nPasses;
    }
    const cAnimFrame& f = a[static_cast<size_t>(m_nFrame)];
    if (f.picture >= 0) {
      m_nPicture = f.picture;
      return;
    }
    ++m_nPasses;
    if (f.picture == CTRL_LOOP) {
      m_nFrame = 0;
    } else if (f.picture == CTRL_CHAIN) {
      // Start names the animation by this frame's duration and sets frame 0; the loop then settles
      // that frame, and an animation number outside the table ends Settle with the old picture.
      Start(f.duration);
    } else {
      // -1 (and any other code): back to the last real frame, if there is one.
      if (m_nFrame == 0) return;
      --m_nFrame;
      // A control frame before this one is followed on the next round.
      if (a[static_cast<size_t>(m_nFrame)].picture >= 0) {
        m_nPicture = a[static_cast<size_t>(m_nFrame)].picture;
        return;
      }
    }
  }
}

bool cAnimPlayer::Locked() const {
  const cAnimFrame* f = Frame();
  return f && f->lock;
}

int cAnimPlayer::Set(int anim, bool force) {
  if (!force && Locked()) return 0;
  Start(anim);
  m_nPasses = 0;
  Settle();
  return 1;
}

int cAnimPlayer::Change(int anim, bool force) {
  // The same animation is not restarted and reports 1 even when locked; its frame and passes are
  // kept.
  if (anim == m_nAnim) return 1;
  return Set(anim, force);
}

int cAnimPlayer::Advance() {
  const cAnimFrame* f = Frame();
  // Left on a control frame or without a frame, the player stays frozen on the stored picture.
  if (!f || f->picture < 0) return m_nPicture;
  // With duration 15 the fifteenth call moves on; a duration of 0 or less moves on at every call.
  if (++m_nTicks >= f->duration) {
    m_nTicks = 0;
    ++m_nFrame;
    Settle();
  }
  return m_nPicture;
}

int cAnimPlayer::Current() const { return m_nPicture; }

std::vector<cAnimation> ItemAnimationTable() {
  return {cAnimation{{0, 15, 1}, {1, 15, 1}, {CTRL_LOOP, 0, 1}}};
}

std::vector<cAnimation> CharaAnimationTable(const data::cDatabase& db, int set) {
  std::vector<cAnimation> table;
  if (set < 0 || static_cast<size_t>(set) >= db.m_AnimeSets.size()) return table;
  for (const data::cAnime& anime : db.m_AnimeSets[static_cast<size_t>(set)].m_Animes) {
    cAnimation a;
    a.reserve(anime.m_Frames.size());
    for (const data::cAnimeFrame& f : anime.m_Frames)
      a.push_back({f.m_nValue, f.m_nDuration, static_cast<uint8_t>(f.m_nFlag ? 1 : 0)});
    table.push_back(std::move(a));
  }
  return table;
}

}  // namespace m4::stage
