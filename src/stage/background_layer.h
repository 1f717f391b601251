#pragma once
// How the stage's background layers are read: which show a picture, which a
// solid colour, which lie in front of the blocks, and the auto-scroll offsets.
//
// A layer's first four numbers: the first is the kind (0 = picture, anything
// else = solid colour), the second the colour's palette number, the third
// nonzero for a layer drawn in front of the characters; the fourth is not read.
// A picture layer shows only when it names a file.
#include "data/stage.h"

namespace m4::stage {

inline constexpr int kBackgroundLayers = 8;
inline constexpr int kFirstLayerEntry = 56;  // surface entries 56-63 hold the layer pictures

struct cLayerView {
  bool enabled = false;
  bool solid = false;
  bool front = false;
  int colour = 0;
};

cLayerView ViewOf(const data::cBackLayer& layer);
// `v` brought into 0 .. size - 1 (0 when size is not positive).
int WrapInto(double v, int size);
// One frame of the layer's own auto-scroll; each offset wraps at the picture size.
void AdvanceLayerOffset(const data::cBackLayer& layer, int width, int height, double& offX, double& offY);

}  // namespace m4::stage
