/*
 * Keeps the jigsaw pieces of the play table: draws and hit-tests them, carries, joins and turns
 * them, selects them and lays them out. Each piece in arJigs has a window, a position in that
 * window's content and a group number that says both which pieces are joined and how high they
 * lie. Code that walks arJigOrder needs it sorted after a group change, hence the many
 * sortJigs(false) calls. A carry needs iActiveJig set, as from jigAtPoint; startDragJig then fixes
 * ptGrab, dragJigs moves the pieces by it, and dropAndJoinJigs joins them, ends the carry and
 * checks for a solved puzzle. Drawing, sounds and pocket updates go out through playHost().
 */
#include "table/piece_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/random.h"
#include "table/autosave_state.h"
#include "table/jig_order.h"
#include "table/play_globals.h"

TPlayState rPlayState{};
// Index of the piece being acted on, -1 for none. During a carry its group, or the selection,
// follows the mouse.
int32_t iActiveJig = -1;
// Set once by checkPuzzleSolved, which then returns at once until clearPlayState resets it.
uint8_t bSolved = 0;

namespace {

OPlayHost &host() { return playHost(); }

// Also turns away -1, the value iActiveJig has when no piece is active.
bool isValidJig(int32_t i, int32_t n) { return i >= 0 && i < n; }

// With BorderStyle 1 the last piece, index n - 1, is the picture's frame. It needs its own
// handling in drawing, joining, selecting, gathering and scattering.
bool hasFrame(int32_t n) { return rCurJigOpt.BorderStyle == 1 && n >= 1; }
bool isFrameJig(int32_t i, int32_t n) { return hasFrame(n) && i == n - 1; }

// A negative index becomes a huge size_t, so the one comparison covers both ends of the range.
const OMyImage *jigImage(int32_t i) {
    return size_t(i) < arJigImages.size() ? arJigImages[size_t(i)].get() : nullptr;
}

// Whether a window holds pieces: a side or a pocket.
bool holdsPieces(const OMyWin *w) { return w && (w->bType == WT_SIDE || w->bType == WT_POCKET); }
bool isPocket(const OMyWin *w) { return w && w->bType == WT_POCKET; }

// The window a carried or picked piece lies in. The carried pieces' positions
// are content coordinates of their own window, so carrying, turning and
// dropping read that window even if a press has made another one active.
OMyWin *winOfJig(int32_t i) { return getWinByIndex(arJigs[size_t(i)].win); }

// Turns a view point into the content coordinates that piece positions use. With the client's left
// edge at 10 and a scroll of 200, view x 50 is content x 240.
POINT contentPoint(const OMyWin &w, int32_t x, int32_t y) {
    return POINT{x - w.mrClient.L + w.iScrollL, y - w.mrClient.T + w.iScrollT};
}

void moveJig(TJig &j, int32_t dx, int32_t dy) {
    j.x += dx;
    j.y += dy;
}

void playIf(TPlaySound s) {
    if (bPlaySound) host().playSound(s);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int32_t roundHalfAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Working buffers of the operations (main thread only), grown once.
std::vector<int32_t> listScratch;
// Shared by raiseJigs and scatterJigs, which refill it before use; nothing in it lasts from one
// call to the next.
std::vector<int32_t> countScratch;
std::vector<uint8_t> markScratch;

// The Fisher-Yates-like shuffle of scatter and arrange: k draws.
void shuffleList(std::vector<int32_t> &list) {
    // Each step draws from the whole list, not just from the part still to come, so a list of k
    // pieces takes k draws of randomInt(k).
    int32_t k = int32_t(list.size());
    for (int32_t t = 0; t < k; ++t) std::swap(list[size_t(t)], list[size_t(randomInt(k))]);
}

}  // namespace

// The clamp to the size of arJigs lets loops up to n index the array without a further check, even
// when the options name more pieces than are loaded.
int32_t jigCount() { return std::clamp<int32_t>(rCurJigOpt.TotalTileNum, 0, int32_t(arJigs.size())); }

void clearPlayState() {
    rPlayState = TPlayState{};
    bJustPicked = 1;
    iActiveJig = -1;
    bSolved = 0;
}

// scatterJigs leaves the frame out, so the frame is centred here: on a table 1000 wide a picture
// 600 wide starts at x 200. calcJigRotSize comes after rot is set, as in rotateJigGroup.
void layoutNewJigs() {
    int32_t n = jigCount();
    scatterJigs(MW_SIDE0, rCurJigOpt.SpreadOut != 0);
    sortJigs(false);
    if (hasFrame(n)) {
        TJig &f = arJigs[size_t(n - 1)];
        f.x = (iTableW - rCurJigOpt.ImageW) / 2;
        f.y = (iTableH - rCurJigOpt.ImageH) / 2;
        f.rot = 0;
        calcJigRotSize(n - 1);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void refreshPlayView() {
    // A carry is served first; without one the scene is updated just when the weight is showing,
    // and otherwise nothing is done.
    if (bDragState == 1 && iActiveJig != -1)
        host().updateScene(1);
    else if (host().isWeightVisible())
        host().updateScene(0);
}

namespace {
// Cuts a destination box to c and moves the source point along, so the remaining pixels keep their
// place. c.R and c.B are inclusive, hence the + 1. With c.L 10 and c.R 109, a box at dx 4, 200
// wide, becomes dx 10, sx 6 and w 100. A box wholly outside ends with w or h at zero or below,
// which callers must test.
void clipToRect(const TMyRect &c, int32_t &dx, int32_t &dy, int32_t &w, int32_t &h, int32_t &sx, int32_t &sy) {
    if (c.L > dx) {
        w -= c.L - dx;
        sx += c.L - dx;
        dx = c.L;
    }
    if (dx + w > c.R + 1) w = c.R + 1 - dx;
    if (c.T > dy) {
        h -= c.T - dy;
        sy += c.T - dy;
        dy = c.T;
    }
    if (dy + h > c.B + 1) h = c.B + 1 - dy;
}
}  // namespace

// With a null window the rectangle is the single pixel (0, 0), so next to nothing of the box
// survives.
void clipJigRect(const OMyWin *win, int32_t &dx, int32_t &dy, int32_t &w, int32_t &h, int32_t &sx, int32_t &sy) {
    // Without a window the client is all zero.
    const TMyRect c = win ? win->mrClient : TMyRect{0, 0, 0, 0, 0, 0};
    clipToRect(c, dx, dy, w, h, sx, sy);
}

void drawJigTexture(int32_t jig, const OMyImage *image, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy) {
    host().drawJigTexture(jig, image, dx, dy, w, h, sx, sy);
}

void drawJig(const OMyWin *win, int32_t i) {
    int32_t n = jigCount();
    if (!isValidJig(i, n) || !win) return;
    const OMyWin &g = *win;
    const TJig &j = arJigs[size_t(i)];
    const OMyImage *image = jigImage(i);
    int32_t dx = g.mrClient.L - g.iScrollL + j.x, dy = g.mrClient.T - g.iScrollT + j.y;
    int32_t w = j.shownW, h = j.shownH;
    // The image holds the turns side by side, each image->H wide: with H 80, a piece with rot 2 is
    // read from x 160. isOpaqueAt uses the same layout.
    int32_t sx = j.rot * (image ? image->H : 0), sy = 0;
    // Clipping works on copies because the frame's bands below start from the unclipped dx and dy.
    int32_t cx = dx, cy = dy;
    clipToRect(g.mrClient, cx, cy, w, h, sx, sy);
    if (w <= 0 || h <= 0) return;
    if (!isFrameJig(i, n)) {
        drawJigTexture(i, image, cx, cy, w, h, sx, sy);
        return;
    }
    // The frame's interior is transparent: draw only its four bands.
    const int32_t iw = rCurJigOpt.ImageW, ih = rCurJigOpt.ImageH;
    // The top and bottom bands take the full width and the side bands fit between them, so no
    // corner is drawn twice. For a 600 by 400 picture the side bands are 20 by 360, starting at y
    // 20.
    const int32_t strips[4][4] = {
        {0, 0, iw, 20}, {0, ih - 20, iw, 20}, {0, 20, 20, ih - 40}, {iw - 20, 20, 20, ih - 40}};
    // Each band is clipped on its own from its offset in the picture, and one that falls wholly
    // outside the client is skipped.
    for (const auto &s : strips) {
        int32_t sdx = dx + s[0], sdy = dy + s[1], sw = s[2], sh = s[3], ssx = s[0], ssy = s[1];
        clipToRect(g.mrClient, sdx, sdy, sw, sh, ssx, ssy);
        if (sw > 0 && sh > 0) drawJigTexture(i, image, sdx, sdy, sw, sh, ssx, ssy);
    }
}

// ---------------------------------------------------------------------------
// Order and raising

void sortJigs(bool bDescending) { rJigOrderCache.sort(jigCount(), bDescending); }

// Brings the active piece's group, or with bSelected the selected pieces, to the top by
// renumbering groups. Group numbers change here, so a number read before the call may mean another
// group afterwards.
void raiseJigs(bool bSelected) {
    int32_t n = jigCount();
    if (!bSelected) {
        if (!isValidJig(iActiveJig, n) || host().isJigInWeightGroup(iActiveJig)) return;
        int32_t g = arJigs[size_t(iActiveJig)].group;
        // The raised group takes n - 1 and the groups above it move down one, which keeps the
        // numbers distinct and below n. With n 5 and group 1 raised, 1 becomes 4, while 2, 3 and 4
        // become 1, 2 and 3.
        for (int32_t k = 0; k < n; ++k) {
            TJig &j = arJigs[size_t(k)];
            if (j.group == g)
                j.group = n - 1;
            else if (j.group > g)
                --j.group;
        }
        sortJigs(false);
        return;
    }
    // Selected pieces get their group plus (largest group + 1000), then all
    // groups are renumbered 0..k in order of value: the new group of a piece
    // is the rank of (selected, group) among the distinct pairs.
    bool dense = true;
    // The table below is indexed by group number, so it can be used just when all the numbers lie
    // in 0..n-1; otherwise the sorted keys give the same ranks.
    for (int32_t k = 0; k < n && dense; ++k) dense = arJigs[size_t(k)].group >= 0 && arJigs[size_t(k)].group < n;
    if (dense) {
        std::vector<int32_t> &rank = countScratch;
        // Slots 0..n-1 stand for unselected groups and n..2n-1 for selected ones, which puts every
        // selected group above the rest.
        rank.assign(size_t(2) * size_t(n), 0);
        for (int32_t k = 0; k < n; ++k) {
            const TJig &j = arJigs[size_t(k)];
            rank[size_t(j.selected ? n + j.group : j.group)] = 1;
        }
        int32_t next = 0;
        // Marks become ranks in slot order. With n 3 and the piece of group 0 selected, slots 1, 2
        // and 3 are marked, so group 1 becomes 0, group 2 becomes 1 and the selected one 2.
        for (int32_t &r : rank) r = r ? next++ : -1;
        for (int32_t k = 0; k < n; ++k) {
            TJig &j = arJigs[size_t(k)];
            j.group = rank[size_t(j.selected ? n + j.group : j.group)];
        }
    } else {
        std::vector<int64_t> keys(static_cast<size_t>(n));
        // Adding 2^31 makes every 32-bit group non-negative and below 2^32, so it can't disturb
        // the selected flag kept in bit 32 and negative groups still sort in order.
        auto keyOf = [](const TJig &j) { return (int64_t(j.selected ? 1 : 0) << 32) + (int64_t(j.group) + 0x80000000LL); };
        for (int32_t k = 0; k < n; ++k) keys[size_t(k)] = keyOf(arJigs[size_t(k)]);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (int32_t k = 0; k < n; ++k) {
            TJig &j = arJigs[size_t(k)];
            j.group = int32_t(std::lower_bound(keys.begin(), keys.end(), keyOf(j)) - keys.begin());
        }
    }
    sortJigs(false);
}

// ---------------------------------------------------------------------------
// Picking and carrying

namespace {
// Tells whether piece p covers the content point (tx, ty) in the given window. The cheap window
// and box tests come first, and the pixel is read last. A piece without an image counts as opaque
// over its whole box.
bool isOpaqueAt(int32_t p, int32_t winIndex, int32_t tx, int32_t ty) {
    const TJig &j = arJigs[size_t(p)];
    if (j.win != winIndex) return false;
    // The subtraction is done in 64 bits so that a piece lying very far out can't overflow it.
    int64_t ox = int64_t(tx) - j.x, oy = int64_t(ty) - j.y;
    if (ox < 0 || oy < 0 || ox >= j.shownW || oy >= j.shownH) return false;
    const OMyImage *image = jigImage(p);
    if (!image) return true;
    // An image whose pixels went to the GPU is answered by the piece map.
    if (!image->pMem && image->W > 0) return pieceImageOpaque(p, j.rot * image->H + int32_t(ox), int32_t(oy));
    return getPixelAlpha(*image, j.rot * image->H + int32_t(ox), int32_t(oy)) != 0;
}
}  // namespace

// Finds the topmost piece under a view point in the active window, or -1. The search stops after
// the first group with a hit, but finishes that group, so that hits tells whether several of its
// pieces overlap there.
int32_t jigAtPoint(int32_t x, int32_t y) {
    int32_t n = jigCount();
    sortJigs(false);
    if (!holdsPieces(pActiveWin)) return -1;
    const int32_t winIndex = pActiveWin->bIndex;
    const POINT t = contentPoint(*pActiveWin, x, y);
    // The topmost group first: walk the ascending order from its end.
    int32_t hit = -1, hits = 0, hitGroup = 0;
    for (int32_t k = n - 1; k >= 0 && hits == 0;) {
        int32_t group = arJigOrder[size_t(k)].group;
        for (; k >= 0 && arJigOrder[size_t(k)].group == group; --k) {
            int32_t p = arJigOrder[size_t(k)].index;
            if (isOpaqueAt(p, winIndex, t.x, t.y)) {
                if (hits++ == 0) hit = p;
                hitGroup = group;
            }
        }
    }
    if (hits > 1) {
        // Overlapping pieces of one group: the first of them in the order the
        // descending sort leaves.
        sortJigs(true);
        for (const TJigOrder &e : arJigOrder)
            if (e.group == hitGroup && isOpaqueAt(e.index, winIndex, t.x, t.y)) {
                hit = e.index;
                break;
            }
        // Puts the ascending order back, which the other walks over arJigOrder rely on.
        sortJigs(false);
    }
    return hit;
}

// Begins a carry of iActiveJig; the caller sets that index first. An invalid index or a missing
// window leaves the drag state as it was.
void startDragJig(int32_t x, int32_t y, bool bSelection) {
    raiseJigs(false);
    if (!isValidJig(iActiveJig, jigCount())) return;
    const OMyWin *g = winOfJig(iActiveJig);
    if (!g) return;
    const TJig &a = arJigs[size_t(iActiveJig)];
    // ptGrab is the piece's corner minus the mouse's content point. With a.x 300, client left 10,
    // scroll 50 and x 270 the mouse is at content 310, so ptGrab.x is -10.
    ptGrab = POINT{a.x + g->mrClient.L - (g->iScrollL + x), a.y + g->mrClient.T - (g->iScrollT + y)};
    bDragState = 1;
    bHasSelection = bSelection;
    host().updateScene(1);
    bRedrawLevel = 2;
}

// Moves the active group, or all selected pieces, so that the active piece's corner lies at the
// mouse's content point plus ptGrab. A usable target also becomes the pieces' window and the
// active window; without one they stay in their own.
void dragJigs(int32_t x, int32_t y, OMyWin *target, bool bSelection) {
    int32_t n = jigCount();
    if (!isValidJig(iActiveJig, n)) return;
    // Looked up before the loop, which may overwrite the piece's window; the pocket being left
    // still has to be updated afterwards.
    OMyWin *source = winOfJig(iActiveJig);
    // Pieces go only into a side or a pocket.
    if (!holdsPieces(target)) target = nullptr;
    const OMyWin *w = target ? target : source;
    if (!w) return;
    TJig &a = arJigs[size_t(iActiveJig)];
    // Must be read before the loop, because a refers to a piece whose win the loop rewrites.
    const bool changed = target && target->bIndex != a.win;
    // The shift is fixed before any piece moves, as the active piece moves too. With its corner at
    // 300, ptGrab.x -10 and the mouse at content 315, dx is 5.
    const int32_t dx = x - w->mrClient.L + w->iScrollL + ptGrab.x - a.x;
    const int32_t dy = y - w->mrClient.T + w->iScrollT + ptGrab.y - a.y;
    const int32_t g = a.group;
    for (int32_t k = 0; k < n; ++k) {
        TJig &j = arJigs[size_t(k)];
        if (bSelection ? j.selected != 0 : j.group == g) {
            if (target) j.win = target->bIndex;
            moveJig(j, dx, dy);
        }
    }
    setGameModified();
    if (target) {
        // Counts and scroll sizes are refreshed once the pieces have their new window, first for
        // the pocket they left and then for the one they entered.
        if (isPocket(source)) {
            host().updatePocketJigsNum(*source);
            host().updateWinScrollSize(*source);
        }
        if (isPocket(target)) {
            host().updatePocketJigsNum(*target);
            host().updateWinScrollSize(*target);
        }
        setActiveWin(target);
        if (isPocket(pActiveWin)) pActiveWin->moveToFront();
    }
    // While the level is 2, a move within one window renders just the Move buffer; a change of
    // window goes through updateScene(1), as at the start of the carry.
    if (bRedrawLevel == 2) {
        if (!changed) {
            host().renderScene(TSceneBuf::Move, 100);
            host().renderScene(TSceneBuf::Move, 2);
        } else {
            host().updateScene(1);
        }
    }
}

// ---------------------------------------------------------------------------
// Drop and join

namespace {

// Where q must lie relative to me (me's position minus q's) when both are in
// rotation r and joined.
POINT expectedOffset(const TJigBox &m, const TJigBox &q, int32_t r) {
    // The masks are boxes in the unturned picture, so which of their corners becomes the top-left
    // one depends on the turn. For two 50 by 50 masks with me 100 to the right of q, r 0 gives
    // (100, 0), and r 1, a quarter turn clockwise, gives (0, 100): me now lies below q.
    switch (r & 3) {
        case 1: return POINT{(q.y + q.h) - (m.y + m.h), m.x - q.x};
        case 2: return POINT{(q.x + q.w) - (m.x + m.w), (q.y + q.h) - (m.y + m.h)};
        case 3: return POINT{m.y - q.y, (q.x + q.w) - (m.x + m.w)};
        default: return POINT{m.x - q.x, m.y - q.y};
    }
}

// Finds edge pieces, the candidates for joining the frame when the frame is examined. JigsR and
// JigsB are inclusive, hence the - 1.
bool touchesJigArea(const TJigBox &m) {
    return m.x == rCurJigOpt.JigsL || m.y == rCurJigOpt.JigsT || m.x + m.w - 1 == rCurJigOpt.JigsR ||
           m.y + m.h - 1 == rCurJigOpt.JigsB;
}

// The sparkle's coordinate along one axis for an edge piece joining the frame.
int32_t edgeSparkle(int32_t pos, int32_t shown, int32_t maskLo, int32_t maskHi, int32_t areaLo, int32_t areaHi) {
    // For a piece at 100 that is 60 long, the result is 100 at the low edge, 159 at the high edge
    // and 130, its middle, when it touches neither.
    if (maskLo == areaLo) return pos;
    if (maskHi == areaHi) return pos + shown - 1;
    return pos + shown / 2;
}

POINT edgePieceSparkle(const TJig &p) {
    return POINT{edgeSparkle(p.x, p.shownW, p.mask.x, p.mask.x + p.mask.w - 1, rCurJigOpt.JigsL, rCurJigOpt.JigsR),
                 edgeSparkle(p.y, p.shownH, p.mask.y, p.mask.y + p.mask.h - 1, rCurJigOpt.JigsT, rCurJigOpt.JigsB)};
}

void showJoinSparkle(int32_t me, int32_t q, int32_t n) {
    const TJig &m = arJigs[size_t(me)];
    const TJig &p = arJigs[size_t(q)];
    // Two ordinary pieces get the sparkle halfway between their centres: 60 wide at x 100 and 160,
    // it lands at 160. When one of them is the frame, the other piece's outer edge decides, since
    // the frame's centre is nowhere near the join.
    POINT s;
    if (isFrameJig(me, n))
        s = edgePieceSparkle(p);
    else if (isFrameJig(q, n))
        s = edgePieceSparkle(m);
    else
        s = POINT{(m.x + p.x + p.shownW / 2 + m.shownW / 2) / 2, (m.y + p.y + p.shownH / 2 + m.shownH / 2) / 2};
    const OMyWin *g = getWinByIndex(m.win);
    if (!g) return;
    host().setStarAt(POINT{s.x + g->mrClient.L - g->iScrollL - 11, s.y + g->mrClient.T - g->iScrollT - 11}, m.win);
}

}  // namespace

// Gives me's position minus q's when the two fit together. A frame passed as me takes the plain
// difference of the masks, without regard to turns. An invalid index gives (0, 0), which can't be
// told from a real zero offset.
POINT jigJoinOffset(int32_t me, int32_t q) {
    const int32_t n = jigCount();
    if (!isValidJig(me, n) || !isValidJig(q, n)) return POINT{0, 0};
    const TJigBox &m = arJigs[size_t(me)].mask, &k = arJigs[size_t(q)].mask;
    if (isFrameJig(me, n)) return POINT{m.x - k.x, m.y - k.y};
    return expectedOffset(m, k, arJigs[size_t(me)].rot);
}

// Ends a carry: joins the active group to fitting neighbours in the same window with the same
// turn, then clears the active piece. With no valid active piece it skips the joining but still
// resets the drag state.
void dropAndJoinJigs() {
    int32_t n = jigCount();
    if (n >= 1 && isValidJig(iActiveJig, n)) {
        const TJig &a = arJigs[size_t(iActiveJig)];
        // Copied, not read through the piece later, because the loop compares against them while
        // it moves pieces and relabels groups.
        const int32_t G = a.group;
        const uint8_t R = a.rot;
        const uint8_t winIndex = a.win;  // the dropped group's window (the active one after the moves)
        // The greatest misplacement that still joins, cut to a whole number. With iStuckKoef 5 and
        // StuckS 12, t is 6, and as fits compares with <, a piece 5 off joins and one 6 off does
        // not.
        const int32_t t = int32_t(double(iStuckKoef) * double(rCurJigOpt.StuckS) / 10.0);
        auto isCandidate = [&](int32_t q) {
            const TJig &j = arJigs[size_t(q)];
            return j.group != G && j.rot == R && j.win == winIndex;
        };
        auto fits = [&](int32_t me, int32_t q, POINT e) {
            int64_t ddx = int64_t(arJigs[size_t(me)].x) - arJigs[size_t(q)].x - e.x;
            int64_t ddy = int64_t(arJigs[size_t(me)].y) - arJigs[size_t(q)].y - e.y;
            return std::llabs(ddx) < t && std::llabs(ddy) < t;
        };
        bool joined = false;
        int32_t lastMe = -1, lastPartner = -1;
        // A joined partner's pieces take group G at once, so those with a higher index are
        // examined later in this same pass and one drop can join several groups in a chain. Each
        // piece finds at most one partner per drop.
        for (int32_t i = 0; i < n; ++i) {
            const TJig &me = arJigs[size_t(i)];
            if (me.group != G || me.rot != R) continue;
            int32_t partner = -1;
            POINT e{0, 0};
            if (isFrameJig(i, n) && n > 1) {
                // The frame is matched against all edge pieces in index order and takes the first
                // that fits.
                for (int32_t q = 0; q < n - 1 && partner < 0; ++q) {
                    const TJig &j = arJigs[size_t(q)];
                    if (!isCandidate(q) || !touchesJigArea(j.mask)) continue;
                    POINT eq{me.mask.x - j.mask.x, me.mask.y - j.mask.y};
                    if (fits(i, q, eq)) partner = q, e = eq;
                }
            } else {
                for (int32_t s = 0; s < 9 && partner < 0; ++s) {
                    // An unused neighbour slot holds -1.
                    int32_t q = me.neighbours[s];
                    if (q == -1 || !isValidJig(q, n) || !isCandidate(q)) continue;
                    POINT eq = expectedOffset(me.mask, arJigs[size_t(q)].mask, R);
                    if (fits(i, q, eq)) partner = q, e = eq;
                }
            }
            if (partner < 0) continue;
            // The smaller group moves onto the larger; on a tie the dropped one moves.
            const int32_t P = arJigs[size_t(partner)].group;
            // The actual offset, to be compared with the expected e. With me at x 205, the partner
            // at 100 and e.x 100, dX is 105: either the partner's group moves by +5 or the dropped
            // one by -5. It must be taken before the pieces move.
            const int32_t dX = me.x - arJigs[size_t(partner)].x, dY = me.y - arJigs[size_t(partner)].y;
            int32_t cP = 0, cG = 0;
            for (int32_t k = 0; k < n; ++k) {
                int32_t gk = arJigs[size_t(k)].group;
                cP += gk == P;
                cG += gk == G;
            }
            // Whichever side moves, the merged group keeps the number G, so the tests in the outer
            // loop stay valid.
            for (int32_t k = 0; k < n; ++k) {
                TJig &j = arJigs[size_t(k)];
                if (cP < cG) {
                    if (j.group == P) {
                        moveJig(j, dX - e.x, dY - e.y);
                        j.group = G;
                    }
                } else if (j.group == G) {
                    moveJig(j, e.x - dX, e.y - dY);
                } else if (j.group == P) {
                    j.group = G;
                }
            }
            joined = true;
            lastMe = i;
            lastPartner = partner;
        }
        if (joined) {
            playIf(TPlaySound::Set);
            host().setWeightGroupFirst();
            if (bShowJoin) showJoinSparkle(lastMe, lastPartner, n);
        }
        // The joins changed groups; the order follows them.
        sortJigs(false);
    }
    // The drag state must be reset before the check, which returns early during a carry.
    iActiveJig = -1;
    bDragState = 0;
    checkPuzzleSolved();
    setGameModified();
}

void checkPuzzleSolved() {
    if (bSolved) return;
    int32_t n = jigCount();
    // No puzzle, or the last group still carried: the drop checks again.
    if (n < 1 || bDragState == 1) return;
    // Solved means that all pieces, the frame included, share one group and none is turned.
    const int32_t g0 = arJigs[0].group;
    for (int32_t k = 0; k < n; ++k)
        if (arJigs[size_t(k)].group != g0 || arJigs[size_t(k)].rot != 0) return;
    bSolved = 1;
    // The reference piece's mask lies at its place in the picture: put the
    // picture's top-left corner at the table's centring point.
    const int32_t r = hasFrame(n) ? n - 1 : 0;
    const TJig &ref = arJigs[size_t(r)];
    const int32_t cx = (iTableW - rCurJigOpt.ImageW) / 2, cy = (iTableH - rCurJigOpt.ImageH) / 2;
    // With the centring point at 200, a mask at 50 and the piece at 230, dx is 20. All pieces take
    // the same shift, so the joins stay exact.
    const int32_t dx = cx + ref.mask.x - ref.x, dy = cy + ref.mask.y - ref.y;
    for (int32_t k = 0; k < n; ++k) moveJig(arJigs[size_t(k)], dx, dy);
    OMyWin *win = getWinByIndex(arJigs[0].win);
    if (isPocket(win)) host().updateWinScrollSize(*win);
    setGameModified();
    // The centred picture is redrawn before the sound and the message.
    bRedrawLevel = 1;
    host().redrawRect();
    playIf(TPlaySound::Win);
    showMessage(getLangTextML("MS_Congratulat"));
}

// Turns one group a quarter about the mouse point. During a carry that is the carried group,
// wherever the mouse is; otherwise it is the group found under the mouse, which is also raised.
// The frame's group does not turn.
void rotateJigGroup(int32_t x, int32_t y, bool bClockwise) {
    const uint8_t s = bDragState;
    int32_t n = jigCount();
    if (!rCurJigOpt.Rotate) return;  // pieces without turns have one image
    // A turn acts on one group, so an existing selection is given up first.
    if (bHasSelection) {
        unselectJigs();
        if (iActiveJig != -1) {
            host().updateScene(1);
            bRedrawLevel = 2;
        }
    }
    if (s != 1) {
        iActiveJig = jigAtPoint(x, y);
        if (iActiveJig == -1) return;
    }
    if (!isValidJig(iActiveJig, n)) return;
    if (hasFrame(n) && arJigs[size_t(iActiveJig)].group == arJigs[size_t(n - 1)].group) return;
    if (s != 1) raiseJigs(false);
    const OMyWin *g = winOfJig(iActiveJig);
    if (!g) return;
    const POINT pv = contentPoint(*g, x, y);
    const int32_t r0 = arJigs[size_t(iActiveJig)].rot;
    const int32_t group = arJigs[size_t(iActiveJig)].group;
    // Adding 3 modulo 4 is one step back without going negative: 0 becomes 3.
    const uint8_t r1 = uint8_t(bClockwise ? (r0 + 1) % 4 : (r0 + 3) % 4);
    for (int32_t k = 0; k < n; ++k) {
        TJig &j = arJigs[size_t(k)];
        if (j.group != group) continue;
        const int32_t ox = j.x, oy = j.y;
        // The box turns about the pixel pv, and the + 1 accounts for its inclusive last pixel.
        // Clockwise about (100, 100), a piece at (80, 90), 40 wide and 60 high, goes to x 201 -
        // 150 = 51 and y 80.
        if (bClockwise) {
            j.x = pv.x + pv.y + 1 - (oy + j.shownH);
            j.y = ox + pv.y - pv.x;
        } else {
            j.x = oy + pv.x - pv.y;
            j.y = pv.x + pv.y + 1 - (ox + j.shownW);
        }
        j.rot = r1;
        // Must come after the new position, which is worked out from the size shown before the
        // turn.
        calcJigRotSize(k);
    }
    // The corner has moved relative to the mouse, so ptGrab is taken anew; with the old one the
    // next dragJigs would make the group jump.
    if (s == 1) {
        const TJig &a = arJigs[size_t(iActiveJig)];
        ptGrab = POINT{a.x - pv.x, a.y - pv.y};
    }
    checkPuzzleSolved();
    setGameModified();
}

// ---------------------------------------------------------------------------
// Selection and sides

void unselectJigs() {
    int32_t n = jigCount();
    // Clears the flag in all windows, not just the active one.
    for (int32_t k = 0; k < n; ++k) arJigs[size_t(k)].selected = 0;
    bHasSelection = 0;
    // gatherLostJigs marks the game as modified itself, so just the other branch does it here.
    if (holdsPieces(pActiveWin))
        gatherLostJigs(pActiveWin, false);
    else
        setGameModified();
    bRedrawLevel = 1;
}

// Sends the selection or the active group from side 0 to side 1, and from any other window, a
// pocket included, to side 0. Positions are kept, so the pieces lie at the same content point
// there.
void moveJigsToOtherSide(bool bSelection) {
    int32_t n = jigCount();
    if (!pActiveWin) return;
    const uint8_t target = pActiveWin->bIndex == MW_SIDE0 ? MW_SIDE1 : MW_SIDE0;
    if (bSelection) {
        for (int32_t k = 0; k < n; ++k)
            if (arJigs[size_t(k)].selected) arJigs[size_t(k)].win = target;
    } else {
        if (!isValidJig(iActiveJig, n)) return;
        // Raising renumbers the groups, so the group is read after it.
        raiseJigs(false);
        const int32_t group = arJigs[size_t(iActiveJig)].group;
        for (int32_t k = 0; k < n; ++k)
            if (arJigs[size_t(k)].group == group) arJigs[size_t(k)].win = target;
    }
    iActiveJig = -1;
    setGameModified();
}

// Takes the carried pieces along when the table switches to side s. Just their window changes;
// selected pieces go with the active group.
void carryJigsToSide(uint8_t s) {
    int32_t n = jigCount();
    if (bDragState != 1 || !isValidJig(iActiveJig, n) || s > MW_SIDE1) return;
    if (arJigs[size_t(iActiveJig)].win > MW_SIDE1) return;  // carried from a pocket: they stay there
    const int32_t g = arJigs[size_t(iActiveJig)].group;
    for (int32_t k = 0; k < n; ++k) {
        TJig &j = arJigs[size_t(k)];
        if (j.selected || j.group == g) j.win = s;
    }
    setGameModified();
}

// Hands the window set these functions, so that it can move carried pieces, refresh the view and
// set the redraw level.
void connectPieceOpsToWindows() {
    rWinHooks.carryToSide = carryJigsToSide;
    rWinHooks.refreshPlayView = refreshPlayView;
    rWinHooks.setRedrawLevel = [](uint8_t level) { bRedrawLevel = level; };
}

// Selects whole groups inside the rubber band, or with bAll the active window's pieces, and raises
// them. Pieces in the weight's group are left out. A carry under way is ended.
void selectJigs(bool bAll) {
    int32_t n = jigCount();
    bRedrawLevel = 1;
    sortJigs(false);
    bHasSelection = 0;
    bDragState = 0;
    if (!bAll) {
        if (holdsPieces(pActiveWin)) {
            const int32_t winIndex = pActiveWin->bIndex;
            const int64_t L = mrSelRect.L, T = mrSelRect.T;
            const int64_t R = int64_t(mrSelRect.L) + mrSelRect.W, B = int64_t(mrSelRect.T) + mrSelRect.H;
            for (int32_t s = 0; s < n;) {
                int32_t e = s + 1;
                while (e < n && arJigOrder[size_t(e)].group == arJigOrder[size_t(s)].group) ++e;
                // The group's first piece answers for all of it, both for the window and for the
                // weight.
                int32_t f = arJigOrder[size_t(s)].index;
                if (arJigs[size_t(f)].win == winIndex && !host().isJigInWeightGroup(f)) {
                    bool inside = true;
                    for (int32_t k = s; k < e && inside; ++k) {
                        int32_t p = arJigOrder[size_t(k)].index;
                        const TJig &j = arJigs[size_t(p)];
                        // The rubber band needs to hold just the middle third of each piece: 90
                        // wide at x 100, it counts when 130 to 160 is inside. The frame uses 20,
                        // the width of its drawn bands. One piece outside leaves its whole group
                        // unselected.
                        int32_t ix = isFrameJig(p, n) ? 20 : j.shownW / 3, iy = isFrameJig(p, n) ? 20 : j.shownH / 3;
                        inside = int64_t(j.x) + ix >= L && int64_t(j.y) + iy >= T &&
                                 int64_t(j.x) + j.shownW - ix <= R && int64_t(j.y) + j.shownH - iy <= B;
                    }
                    if (inside) {
                        for (int32_t k = s; k < e; ++k) arJigs[size_t(arJigOrder[size_t(k)].index)].selected = 1;
                        bHasSelection = 1;
                    }
                }
                s = e;
            }
        }
    } else {
        // Selecting all needs a window with pieces; if the active one holds none, the hook's
        // current window becomes active.
        if (!holdsPieces(pActiveWin) && rWinHooks.getCurWin) setActiveWin(rWinHooks.getCurWin());
        if (holdsPieces(pActiveWin)) {
            const int32_t winIndex = pActiveWin->bIndex;
            for (int32_t k = 0; k < n; ++k) {
                TJig &j = arJigs[size_t(k)];
                if (j.win == winIndex && !host().isJigInWeightGroup(k)) {
                    j.selected = 1;
                    bHasSelection = 1;
                }
            }
        }
    }
    if (bHasSelection)
        raiseJigs(true);
    else
        sortJigs(false);
}

// ---------------------------------------------------------------------------
// Layout

namespace {
// The area that gathering and arranging keep pieces in for a window that is
// not a pocket: the table sides' content.
void sideArea(int32_t &w, int32_t &h) {
    if (const OMyWin *s = getWinByIndex(MW_SIDE0)) {
        w = s->iMaxScrollW;
        h = s->iMaxScrollH;
    } else {
        w = iTableW;
        h = iTableH;
    }
}

// Moves every piece of order entries [s, e) by (dx, dy).
void moveRun(int32_t s, int32_t e, int32_t dx, int32_t dy) {
    // s and e index arJigOrder, so the order must not be re-sorted between finding a run and
    // moving it.
    for (int32_t k = s; k < e; ++k) moveJig(arJigs[size_t(arJigOrder[size_t(k)].index)], dx, dy);
}

// The shift that brings lo..hi into 0..area, with the low side tested first. For an area of 1000,
// lo -30 gives 30 and hi 1040 gives -40.
int32_t gatherShift(int32_t lo, int32_t hi, int32_t area) {
    if (lo < 1) return -lo;
    if (hi > area) return area - hi;
    return 0;
}
}  // namespace

// Brings groups that lie outside the window's area back in, moving each as a whole, and tells
// whether any moved. bFull matters just for the frame's group, which must then lie almost entirely
// inside.
bool gatherLostJigs(OMyWin *win, bool bFull) {
    int32_t n = jigCount();
    bRedrawLevel = 1;
    sortJigs(false);
    bool moved = false;
    if (holdsPieces(win)) {
        const int32_t winIndex = win->bIndex;
        const bool pocket = isPocket(win);
        int32_t AW, AH;
        if (pocket) {
            AW = iViewW;
            AH = iViewH;
        } else {
            sideArea(AW, AH);
        }
        const bool frame = hasFrame(n);
        const int32_t frameGroup = frame ? arJigs[size_t(n - 1)].group : 0;
        const int32_t S = rCurJigOpt.TileS;
        for (int32_t s = 0; s < n;) {
            int32_t e = s + 1;
            const int32_t group = arJigOrder[size_t(s)].group;
            while (e < n && arJigOrder[size_t(e)].group == group) ++e;
            // A run's first piece stands for its whole group, in the window test and, without the
            // frame, in the position test too.
            const TJig &f = arJigs[size_t(arJigOrder[size_t(s)].index)];
            if (f.win != winIndex) {
                s = e;
                continue;
            }
            // A piece extremely far out is first put at 0 and its group shifted with it; the
            // ordinary test below then reads the new position.
            if (f.x < -100000 || f.x > 100000) {
                moveRun(s, e, -f.x, 0);
                moved = true;
            }
            if (f.y < -100000 || f.y > 100000) {
                moveRun(s, e, 0, -f.y);
                moved = true;
            }
            // The frame's box is the whole picture: its group is tested by the
            // frame's own box, with the frame's insets.
            const bool frameRun = frame && group == frameGroup;
            const TJig &b = frameRun ? arJigs[size_t(n - 1)] : f;
            const int32_t x = b.x, y = b.y, w = b.shownW, h = b.shownH;
            int32_t L, R, T, B;
            if (!frameRun) {
                // The middle half has to be inside: for a piece 80 wide, x + 20 to x + 60.
                L = x + w / 4, R = x + w - w / 4, T = y + h / 4, B = y + h - h / 4;
            } else if (bFull) {
                L = x + S, R = x + w - S, T = y + S, B = y + h - S;
            } else {
                // L and R trade ends here, so the frame may hang out until a strip of width S is
                // left. With w 600, S 50 and area 1000, x may run from -550 to 950; with bFull it
                // runs from -50 to 450.
                L = x + w - S, R = x + S, T = y + h - S, B = y + S;
            }
            const int32_t dx = gatherShift(L, R, AW), dy = gatherShift(T, B, AH);
            if (dx != 0 || dy != 0) {
                moveRun(s, e, dx, dy);
                moved = true;
            }
            s = e;
        }
        if (moved && pocket) host().updateWinScrollSize(*win);
    }
    setGameModified();
    return moved;
}

void calcScatterGrid(int32_t k, int32_t tableW, int32_t tableH, int32_t &cols, int32_t &rows) {
    // Picks the number of columns by the table's shape. For 10 pieces on 1000 by 500, q is 20, so
    // cols is 4 and rows 2; 8 cells are too few, and addOne makes it 5 by 2.
    const int64_t q = tableH > 0 ? int64_t(tableW) * k / tableH : k;
    cols = std::max<int32_t>(1, roundHalfAway(std::sqrt(double(q))));
    rows = k / cols;
    auto addOne = [&] {
        // Adds whichever of a column or a row leads to fewer cells; on a tie it adds a row, where
        // calcArrangeGrid adds a column. Five pieces on a square table get 2 columns and 3 rows.
        if (int64_t(cols + 1) * rows < int64_t(rows + 1) * cols)
            ++cols;
        else
            ++rows;
    };
    if (int64_t(rows) * cols < k) addOne();
    // Must come before the loop: with rows at 0, addOne would add columns forever and the cell
    // count would stay 0.
    rows = std::max(rows, 1);
    // One added column or row may still leave fewer cells than pieces.
    while (int64_t(rows) * cols < k) addOne();
}

void calcArrangeGrid(int32_t k, int32_t areaW, int32_t areaH, int32_t &cols, int32_t &rows) {
    const int64_t qc = areaH > 0 ? int64_t(k) * areaW / areaH : k;
    const int64_t qr = areaW > 0 ? int64_t(k) * areaH / areaW : k;
    // Columns and rows are rounded separately, so their product may fall short of k: 5 pieces in a
    // square give 2 by 2, and the tie in addOne makes it 3 columns by 2 rows.
    cols = roundHalfAway(std::sqrt(double(std::max<int64_t>(qc, 0))));
    rows = roundHalfAway(std::sqrt(double(std::max<int64_t>(qr, 0))));
    auto addOne = [&] {
        if (int64_t(cols + 1) * rows <= int64_t(rows + 1) * cols)
            ++cols;
        else
            ++rows;
    };
    if (int64_t(rows) * cols < k) addOne();
    // Both must be at least 1 before the loop, which would not end with 0 rows, and arrangeJigs
    // divides by them.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    while (int64_t(rows) * cols < k) addOne();
}

// Places the window's single pieces anew, on a shuffled grid with bSpreadOut and at random points
// otherwise. Joined groups and the frame stay where they are.
void scatterJigs(int32_t win, bool bSpreadOut) {
    int32_t n = jigCount();
    const int32_t m = hasFrame(n) ? n - 1 : n;
    // Candidates: single pieces among 0..m-1 lying in the window.
    std::vector<int32_t> &list = listScratch;
    list.clear();
    bool dense = true;
    for (int32_t i = 0; i < m && dense; ++i) dense = arJigs[size_t(i)].group >= 0 && arJigs[size_t(i)].group < n;
    if (dense) {
        std::vector<int32_t> &count = countScratch;
        count.assign(size_t(n), 0);
        // Pieces of all windows are counted, though just those in win are listed.
        for (int32_t i = 0; i < m; ++i) ++count[size_t(arJigs[size_t(i)].group)];
        for (int32_t i = 0; i < m; ++i)
            if (arJigs[size_t(i)].win == win && count[size_t(arJigs[size_t(i)].group)] == 1) list.push_back(i);
    } else {
        // Group numbers that can't index a table are sorted instead, and the length of the equal
        // range gives the same count.
        std::vector<int32_t> groups(static_cast<size_t>(m));
        for (int32_t i = 0; i < m; ++i) groups[size_t(i)] = arJigs[size_t(i)].group;
        std::sort(groups.begin(), groups.end());
        for (int32_t i = 0; i < m; ++i) {
            auto range = std::equal_range(groups.begin(), groups.end(), arJigs[size_t(i)].group);
            if (arJigs[size_t(i)].win == win && range.second - range.first == 1) list.push_back(i);
        }
    }
    const int32_t k = int32_t(list.size());
    if (k == 0) return;
    const int32_t TM = rCurJigOpt.TileMargin;
    if (bSpreadOut) {
        shuffleList(list);
        int32_t cols, rows;
        calcScatterGrid(k, iTableW, iTableH, cols, rows);
        const int64_t AW = int64_t(iTableW) - 2 * TM, AH = int64_t(iTableH) - 2 * TM;
        for (int32_t t = 0; t < k; ++t) {
            TJig &j = arJigs[size_t(list[size_t(t)])];
            // Multiplying before dividing spreads the remainder over the grid. With iTableW 1000,
            // TM 10 and 5 columns, AW is 980, and piece 7 in column 2 goes to 392 + 10 = 402.
            j.x = int32_t((t % cols) * AW / cols + TM);
            j.y = int32_t((t / cols) * AH / rows + TM);
        }
    } else {
        for (int32_t t = 0; t < k; ++t) {
            TJig &j = arJigs[size_t(list[size_t(t)])];
            // The range is shortened by TileS, and the margin is taken off afterwards, so
            // positions start at -TM.
            j.x = randomInt(iTableW - rCurJigOpt.TileS) - TM;
            j.y = randomInt(iTableH - rCurJigOpt.TileS) - TM;
        }
    }
}

// Lays the selected single pieces out in a shuffled grid from the selection's top-left corner.
// Joined groups and the frame keep their places, but they count towards that corner.
void arrangeJigs() {
    if (!bHasSelection) return;
    TBusyScope busy;
    bRedrawLevel = 1;
    int32_t n = jigCount();
    OMyWin *active = pActiveWin;
    const bool pocket = isPocket(active);
    int32_t AW, AH;
    if (pocket) {
        AW = iMaxMainViewW;
        AH = iMaxMainViewH;
    } else {
        sideArea(AW, AH);
    }
    sortJigs(false);
    int32_t OX = 0, OY = 0;
    bool any = false;
    std::vector<int32_t> &list = listScratch;
    list.clear();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t p = arJigOrder[size_t(k)].index;
        const TJig &j = arJigs[size_t(p)];
        if (!j.selected) continue;
        OX = any ? std::min(OX, j.x) : j.x;
        OY = any ? std::min(OY, j.y) : j.y;
        any = true;
        const int32_t group = arJigOrder[size_t(k)].group;
        // Equal groups lie next to each other in the sorted order, so comparing with the entries
        // before and after is enough to find a piece without partners.
        const bool single = (k == 0 || arJigOrder[size_t(k - 1)].group != group) &&
                            (k + 1 >= n || arJigOrder[size_t(k + 1)].group != group);
        if (single && !isFrameJig(p, n)) list.push_back(p);
    }
    const int32_t k = int32_t(list.size());
    if (k == 0) return;
    shuffleList(list);
    int32_t cols, rows;
    calcArrangeGrid(k, AW, AH, cols, rows);
    const int32_t s = rCurJigOpt.TileMargin + rCurJigOpt.MaskS;
    // A grid too large for the area gets a smaller step: 12 columns at step 100 in 1000 become
    // step 83.
    const int32_t stepX = int64_t(s) * cols > AW ? AW / cols : s;
    const int32_t stepY = int64_t(s) * rows > AH ? AH / rows : s;
    for (int32_t t = 0; t < k; ++t) {
        TJig &j = arJigs[size_t(list[size_t(t)])];
        j.x = (t % cols) * stepX + OX;
        j.y = (t / cols) * stepY + OY;
    }
    if (pocket) host().updateWinScrollSize(*active);
    setGameModified();
}

void gatherAllLostJigs() {
    // Goes through the sides and pockets and skips other windows. Frames are gathered with bFull
    // set.
    for (int32_t i = 0; i < kPlayWinCount; ++i)
        if (OMyWin *w = getWinByIndex(i); holdsPieces(w)) gatherLostJigs(w, true);
}

// ---------------------------------------------------------------------------
// Progress

bool getSolveState(int32_t &unsolved, int32_t &percent) {
    // Without an open puzzle both results are -1.
    if (!pFileNames || !pFileNames->bOpen) {
        unsolved = percent = -1;
        return false;
    }
    int32_t n = jigCount();
    sortJigs(false);
    int32_t c = 0;
    // Counts the changes of group along the sorted order, which is the number of groups less one.
    for (int32_t k = 1; k < n; ++k) c += arJigOrder[size_t(k)].group != arJigOrder[size_t(k - 1)].group;
    // With all pieces loose, c is n - 1 and one is added, so progress starts at 0 percent. For n
    // 100, all loose gives 100 unsolved, the first joined pair 98 and 2 percent, and a single
    // group 0 and 100 percent.
    unsolved = c + (c == n - 1 ? 1 : 0);
    if (bSolved)
        percent = 100;
    else
        percent = n > 0 ? int32_t((n - unsolved) * 100.0 / n) : 0;
    return true;
}
