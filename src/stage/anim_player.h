#pragma once
// Steps through frames of picture numbers. A negative picture number is a
// control frame: -1 stay on the last real frame, -2 loop, -3 chain to the
// animation named by its duration.
#include <cstdint>
#include <vector>

namespace m4::data {
class cDatabase;
}

namespace m4::stage {

// Control frames followed in one call at most: a table whose control frames
// chain or loop into each other without a real frame stops here.
inline constexpr int kMaxControlFrames = 16;

struct cAnimFrame {
  int picture = 0;
  int duration = 1;  // draws; for -3 the animation to chain to
  uint8_t lock = 0;  // 1: not replaced by an unforced Set/Change while shown
};
using cAnimation = std::vector<cAnimFrame>;

enum eBasicAnim : int { ANIM_STAND = 0, ANIM_STAND_MOVE = 1, ANIM_FLY = 2, ANIM_FLY_MOVE = 3 };

class cAnimPlayer {
 public:
  void SetTable(std::vector<cAnimation> table);
  int Set(int anim, bool force);
  int Change(int anim, bool force);
  int Advance();
  int Current() const;
  int Animation() const { return m_nAnim; }
  int FrameIndex() const { return m_nFrame; }
  int Ticks() const { return m_nTicks; }
  // Times the current animation has come to its closing control frame since
  // it was set: a command that plays it a number of times counts these.
  int Passes() const { return m_nPasses; }
  // The frame showing now may not be replaced by an unforced Set or Change.
  bool Locked() const;
  const std::vector<cAnimation>& Table() const { return m_table; }

 private:
  const cAnimFrame* Frame() const;
  // Follows control frames from the current frame until a real one shows.
  void Settle();
  void Start(int anim);
  std::vector<cAnimation> m_table;
  int m_nAnim = 0;
  int m_nFrame = 0;
  int m_nTicks = 0;
  int m_nPicture = 0;  // the picture last shown
  int m_nPasses = 0;
};

// The items' table: pictures 0 and 1 for 15 draws each, looped, all locked.
std::vector<cAnimation> ItemAnimationTable();
// A character's table from basic animation set `set` of the database; a set
// number outside the database gives an empty table.
std::vector<cAnimation> CharaAnimationTable(const data::cDatabase& db, int set);

}  // namespace m4::stage
