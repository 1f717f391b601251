#pragma once
// Block judgement, collision with blocks and the field's edges, block effects,
// block characters and body hits between characters.
#include "stage/chara.h"

namespace m4::stage {

// Field clamp results.
enum eClamp : int { CLAMP_IN = 0, CLAMP_SCROLL = 1, CLAMP_BORDER = 2, CLAMP_FIELD = 3, CLAMP_BELOW = 4, CLAMP_BOTTOM_ROW = 5, CLAMP_FIELD_BOTTOM = 6 };

inline int Judge(const cChara& c, const cBlockCell& cell) { return c.World().Judge(cell, c.m_nGroup); }
// Landing and bumping bookkeeping (speeds, contact flags, ground counters)
// with the block triggers; the position is set by the caller.
void Land(cChara& c);
void Bump(cChara& c);
const cBlockCell& EdgeBlock(const cChara& c, double x1, double y1, double x2, double y2, int* value = nullptr);
const cBlockCell& FootBlock(const cChara& c, int* value = nullptr);
int CornerBlock(const cChara& c);
// How far a coordinate lies into its block: fmod(v, 32), bit for bit.
double IntoBlock(double v);

int CollideX(cChara& c);
int CollideY(cChara& c);
int ContactX(cChara& c);
int ContactY(cChara& c);
// The character's edges are current on entry (its mover called UpdateEdges);
// they are placed again only when the clamp moves it.
int FieldClampX(cChara& c, int mode);
int FieldClampY(cChara& c, int mode);

int BlockEffect(cHero& hero);
int BlockItem(cHero& hero);
int BlockCharacters(cChara& c);
void FollowRide(cChara& c);
int BodyHits(cStageWorld& world);
// Knock-back of `d` by impact `imp` pushing along (dx, dy); false when the
// impact is spent on its resistance (or there is no direction).
bool KnockBack(cChara& d, int imp, double dx, double dy);

}  // namespace m4::stage
