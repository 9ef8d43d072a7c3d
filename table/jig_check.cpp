/*
 * Brings loaded piece records into the ranges the play code indexes with. checkLoadedJigs first
 * tests the count and every mask without writing, then repairs single fields, then makes groups
 * agree. The order matters: group numbers must lie in 0..n-1 before they index a table, and
 * rotations must be final before the shown sizes are computed.
 */
#include "table/jig_check.h"

#include <algorithm>
#include <vector>

#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "table/jig_order.h"
#include "table/piece_ops.h"

namespace {
constexpr int32_t kMaxPosition = 1 << 24;

bool maskInPicture(const TJigBox &m, int32_t picW, int32_t picH) {
    // The sums are made in 64 bits: x = 2147483647 with w = 1 would overflow 32 bits and might
    // pass.
    return m.w >= 1 && m.h >= 1 && m.x >= 0 && m.y >= 0 && int64_t(m.x) + m.w <= picW &&
           int64_t(m.y) + m.h <= picH;
}
}  // namespace

bool isJigIndexInPlay(int32_t i) { return i >= 0 && i < jigCount(); }

bool checkLoadedJigs(int32_t picW, int32_t picH) {
    const int32_t n = rCurJigOpt.TotalTileNum;
    if (n < 0 || size_t(n) > arJigs.size()) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!maskInPicture(arJigs[size_t(i)].mask, picW, picH)) return false;

    // The frame, when there is one, is the last piece, n - 1.
    const bool frame = rCurJigOpt.BorderStyle == 1 && n >= 1;
    bool groupsInRange = true;
    for (int32_t i = 0; i < n; ++i) {
        TJig &j = arJigs[size_t(i)];
        j.selected = 0;
        if (j.win > 5) j.win = 0;
        if (j.rot > 3 || !rCurJigOpt.Rotate || (frame && i == n - 1)) j.rot = 0;
        for (int16_t &q : j.neighbours)
            if (q < -1 || q >= n) q = -1;
        j.x = std::clamp(j.x, -kMaxPosition, kMaxPosition);
        j.y = std::clamp(j.y, -kMaxPosition, kMaxPosition);
        groupsInRange = groupsInRange && j.group >= 0 && j.group < n;
    }
    // Each group becomes its rank among the distinct values: groups 7, -2, 7 give the values -2, 7
    // and become 1, 0, 1. With n pieces there are at most n values, so the ranks fit.
    if (!groupsInRange) {
        std::vector<int32_t> values(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) values[size_t(i)] = arJigs[size_t(i)].group;
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (int32_t i = 0; i < n; ++i) {
            TJig &j = arJigs[size_t(i)];
            j.group = int32_t(std::lower_bound(values.begin(), values.end(), j.group) - values.begin());
        }
    }
    // One window and one rotation per group: the lowest-numbered piece's.
    std::vector<int32_t> first(static_cast<size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
        TJig &j = arJigs[size_t(i)];
        // Holds the group's lowest piece index, or -1 before one is met; ascending i makes the
        // first met the lowest.
        int32_t &f = first[size_t(j.group)];
        if (f < 0) {
            f = i;
        } else {
            j.win = arJigs[size_t(f)].win;
            j.rot = arJigs[size_t(f)].rot;
        }
    }
    // A frame that shares a group with turned pieces would turn with them:
    // the frame never turns, so such a group lies in rotation 0.
    if (frame) {
        // Must follow the pass above, where the frame, having the highest index, may have taken a
        // turned piece's rotation.
        const int32_t fg = arJigs[size_t(n - 1)].group;
        for (int32_t i = 0; i < n; ++i)
            if (arJigs[size_t(i)].group == fg) arJigs[size_t(i)].rot = 0;
    }
    for (int32_t i = 0; i < n; ++i) calcJigRotSize(i);
    // Groups may have been renumbered, so the next ascending sort has to compute the order anew.
    rJigOrderCache.invalidate();
    return true;
}
