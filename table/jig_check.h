// Checks of piece records that come from outside (a saved game) before the
// play code uses them.
#pragma once

#include <cstdint>

// Checks and repairs the n = TotalTileNum records of the current options
// against a play picture of picW x picH. Refused (false, records left as they
// are) when n is negative or more than the table holds, or when a piece's
// mask rectangle is empty or not inside the picture. Repaired in place:
// stale selection flags cleared; a window index above 5 becomes side 0; a
// rotation above 3, any rotation while the game does not rotate, and the
// frame piece's rotation become 0; neighbour slots outside -1..n-1 become -1;
// groups outside 0..n-1 are renumbered 0..k keeping which pieces share a
// group and their order; every group takes the window and rotation of its
// lowest-numbered piece; positions are clamped to +-2^24 (gathering brings
// pieces back from further than 100000 anyway). Shown sizes and texture
// offsets are recomputed from the masks and rotations.
bool checkLoadedJigs(int32_t picW, int32_t picH);

// Whether i names a piece in play (0 <= i < n): for piece indexes read from
// files, such as the weight's pinned piece.
bool isJigIndexInPlay(int32_t i);
