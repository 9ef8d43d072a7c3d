/*
 * Checks the piece operations of a jigsaw table: dropping and joining, turning, solving, stacking,
 * carrying between windows, selecting, laying out, pulling back, drawing and progress. A typical
 * test builds a small synthetic grid, puts pieces at known places, writes shared globals such as
 * iActiveJig, bDragState or mrSelRect, calls one operation and reads back the piece records. Side
 * effects such as sparkles, sounds, pocket counts and drawn quads are read from a recording host,
 * and messages from a recording ui. Order matters in the setup: a join target is computed from
 * where the partner lies at that moment, and the active piece must be set before a drop or a
 * raise. Random layouts are checked by seeding the generator again and replaying the same draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "foundations/file_names.h"
#include "foundations/random.h"
#include "table/jig_order.h"
#include "tests/table/table_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Joining

// Two pieces side by side (40-pixel cells, margins of 10, StuckS 10): with the
// join factor 12 the tolerance is 12 pixels on each axis.
struct TJoinCase {
    // Error of the drop in pixels, measured from the exact joined position.
    int32_t errX, errY;
    bool joins;
};

// Each parameter runs on a newly constructed fixture, so a case inherits no sparkles, sounds or
// groups from the one before it.
class JoinTolerance : public TableTest, public ::testing::WithParamInterface<TJoinCase> {};

TEST_P(JoinTolerance, JoinsOnlyWithinTheTolerance) {
    const TJoinCase c = GetParam();
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    place(0, 300, 200);
    // The target follows from where piece 0 lies now, so piece 0 has to be placed first. Piece 1
    // is then moved far off, so that only the drop can bring it near.
    const POINT exact = joinedTo(1, 0);
    place(1, 900, 600);
    dropAt(1, exact.x + c.errX, exact.y + c.errY);
    // Joined pieces are recognised by equal group numbers; there is no separate flag for a join.
    EXPECT_EQ(jig(0).group == jig(1).group, c.joins);
    EXPECT_EQ(jig(0).x, 300);  // a tie moves the dropped piece, never the one lying still
    if (c.joins) {
        EXPECT_EQ(jig(1).x, exact.x);
        EXPECT_EQ(jig(1).y, exact.y);
        EXPECT_EQ(jig(0).group, 1) << "the merged group keeps the dropped group's number";
        ASSERT_EQ(host.stars.size(), 1u);
        // The sparkle's centre is the midpoint of the two pieces' centres.
        const int32_t sx = (jig(1).x + jig(0).x + jig(0).shownW / 2 + jig(1).shownW / 2) / 2;
        // With unequal shown sizes the midpoint is not simply the shared edge: both corners and
        // both half sizes are summed before halving. The recorded sparkle lies 11 pixels left of
        // and above that point.
        const int32_t sy = (jig(1).y + jig(0).y + jig(0).shownH / 2 + jig(1).shownH / 2) / 2;
        EXPECT_EQ(host.stars[0].x, sx - 11);
        EXPECT_EQ(host.stars[0].y, sy - 11);
        EXPECT_EQ(host.sounds, std::vector<TPlaySound>{TPlaySound::Set});
    } else {
        // A miss leaves the piece exactly where it was dropped, with no partial snap towards the
        // partner.
        EXPECT_EQ(jig(1).x, exact.x + c.errX);
        EXPECT_TRUE(host.stars.empty());
        EXPECT_TRUE(host.sounds.empty());
    }
    // These hold for hits and misses alike: a drop ends the carry, clears the active piece and
    // asks for a save even when nothing joined.
    EXPECT_EQ(iActiveJig, -1);
    EXPECT_EQ(bDragState, 0);
    EXPECT_TRUE(autosave.bNeedSave);
}

// The limit is exclusive and applies to each axis by itself. An error of (11, 11) joins although
// its diagonal length is about 15.6, while (12, 0) fails, and (-12, 3) fails on x alone.
INSTANTIATE_TEST_SUITE_P(Offsets, JoinTolerance,
                         ::testing::Values(TJoinCase{0, 0, true}, TJoinCase{11, 11, true}, TJoinCase{-11, -11, true},
                                           TJoinCase{11, -11, true}, TJoinCase{12, 0, false},
                                           TJoinCase{0, 12, false}, TJoinCase{-12, 3, false},
                                           TJoinCase{5, -12, false}));

// The drop error stays at 4 pixels in all cases, far inside the tolerance, so a missing join can
// only come from the window, rotation or group condition.
TEST_F(TableTest, JoinTakesOnlyCandidatesOfTheDroppedGroupsWindowAndRotation) {
    struct Case {
        const char *what;
        uint8_t partnerWin, partnerRot;
        bool sameGroup, emptyFirstSlots;
        bool joins;
    };
    for (const Case c : {Case{"plain", 0, 0, false, false, true},
                         Case{"other window", 2, 0, false, false, false},
                         Case{"other rotation", 0, 1, false, false, false},
                         Case{"own group", 0, 0, true, false, false},
                         Case{"empty slots before the partner", 0, 0, false, true, true}}) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the lines below overwrite the window, rotation, group
        // and neighbour slots.
        makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
        place(0, 300, 200);
        jig(0).win = c.partnerWin;
        jig(0).rot = c.partnerRot;
        // Taken after the partner's window and rotation are changed, so the target belongs to the
        // state the drop will see.
        const POINT exact = joinedTo(1, 0);
        if (c.sameGroup) jig(0).group = jig(1).group;
        // An empty slot holds -1. With slots 0 to 3 empty and the partner in slot 4, a search that
        // stopped at the first empty slot would miss the join.
        if (c.emptyFirstSlots) {
            std::fill(std::begin(jig(1).neighbours), std::end(jig(1).neighbours), int16_t(-1));
            jig(1).neighbours[4] = 0;
        }
        place(1, exact.x + 4, exact.y - 4);
        iActiveJig = 1;
        dropAndJoinJigs();
        // The two checks together allow just two outcomes: snapped exactly onto the target, or
        // left exactly at the 4 pixel error.
        EXPECT_EQ(jig(1).x == exact.x, c.joins);
        EXPECT_EQ(jig(1).x == exact.x + 4, !c.joins) << "no join moves nothing";
    }
}

TEST_F(TableTest, TheSmallerGroupMovesOntoTheLarger) {
    // Pieces 0 and 1 joined; piece 2 lies 5 pixels off its place next to 1.
    for (int32_t dropped : {1, 2}) {
        SCOPED_TRACE(dropped);
        makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
        place(0, 300, 200);
        place(1, joinedTo(1, 0).x, joinedTo(1, 0).y);
        joinGroups({0, 1});
        const POINT exact2 = joinedTo(2, 1);
        place(2, exact2.x + 5, exact2.y + 5);
        // Read before the drop, because the merge rewrites group numbers. Which group moves
        // depends on size, but which number survives depends on what was dropped.
        const int32_t droppedGroup = jig(dropped).group;
        iActiveJig = dropped;
        dropAndJoinJigs();
        EXPECT_TRUE(allInOneGroup());
        EXPECT_EQ(jig(0).group, droppedGroup);
        EXPECT_EQ(jig(0).x, 300) << "the pair stays whether it was dropped or not";
        EXPECT_EQ(jig(2).x, exact2.x);
        EXPECT_EQ(jig(2).y, exact2.y);
    }
}

TEST_F(TableTest, PiecesMergedByTheDropAreTestedOnlyWhenTheirIndexComesLater) {
    // A row of four; the dropped piece d joins its first neighbour in slot
    // order; a piece merged in with a higher index then tests its own
    // neighbours in the same drop, one with a lower index does not.
    struct Case {
        int32_t dropped;
        std::vector<int32_t> nearOwnPlace;  // lie 3 pixels off their place next to a neighbour
        std::vector<int32_t> joinedAfter;
    };
    // In the first case 1 joins 2, and 2 comes later in the index loop, so it still tests 3 and
    // takes it in. In the second case 2 joins 1, whose turn has passed, so piece 0 stays out
    // although it fits exactly.
    for (const Case &c : {Case{1, {2, 3}, {1, 2, 3}}, Case{2, {0, 1}, {1, 2}}}) {
        SCOPED_TRACE(c.dropped);
        makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 1});
        // Solved layout from (300, 200), then every piece but the near ones
        // and the dropped one pushed far away.
        for (int32_t i = 0; i < 4; ++i) place(i, 300 + jig(i).mask.x, 200 + jig(i).mask.y);
        for (int32_t i = 0; i < 4; ++i) {
            bool near = std::count(c.nearOwnPlace.begin(), c.nearOwnPlace.end(), i) > 0;
            // Only the dropped piece carries the 3 pixel error; the near pieces keep their exact
            // solved places. The others move at least 400 pixels, far beyond the tolerance.
            if (i == c.dropped)
                place(i, jig(i).x + 3, jig(i).y - 3);
            else if (!near)
                place(i, jig(i).x + 400 * (i + 1), jig(i).y + 300);
        }
        iActiveJig = c.dropped;
        dropAndJoinJigs();
        const int32_t G = jig(c.dropped).group;
        for (int32_t i = 0; i < 4; ++i) {
            bool expected = std::count(c.joinedAfter.begin(), c.joinedAfter.end(), i) > 0;
            EXPECT_EQ(jig(i).group == G, expected) << "piece " << i;
        }
    }
}

TEST_F(TableTest, TheFrameJoinsOnlyPiecesTouchingTheJigAreaEdge) {
    // 3 x 3 with a frame: piece 4 is the middle one, piece 0 a corner.
    for (int32_t partner : {0, 4}) {
        SCOPED_TRACE(partner);
        const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 3, .frame = true});
        // The frame takes the last index, after all the ordinary pieces.
        const int32_t frame = n - 1;
        for (int32_t i = 0; i < n - 1; ++i) place(i, 1200, 900);  // out of the way
        place(partner, 500, 300);
        // A piece's mask offset is its place inside the picture, so subtracting it gives the
        // frame's corner. The extra (6, -6) is an error within the tolerance.
        place(frame, 500 - jig(partner).mask.x + 6, 300 - jig(partner).mask.y - 6);
        iActiveJig = frame;
        dropAndJoinJigs();
        EXPECT_EQ(jig(frame).group == jig(partner).group, partner == 0);
        if (partner == 0) {
            // The corner piece lies at the jig area's left and top edges: the
            // sparkle sits on that corner.
            EXPECT_EQ(jig(frame).x, 500 - jig(0).mask.x);
            ASSERT_EQ(host.stars.size(), 1u);
            EXPECT_EQ(host.stars[0].x, jig(0).x - 11);
            EXPECT_EQ(host.stars[0].y, jig(0).y - 11);
        }
    }
}

TEST_F(TableTest, AJoinLowersThePinnedGroupAndOutOfRangeNeighboursAreSkipped) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 300, 200);
    // Piece 2 is also a neighbour of piece 1, so it has to lie too far away to join in its place.
    place(2, 1300, 900);
    host.pinnedJig = 2;
    // Slots 0, 2, -1, ...: a bad slot (a record from a file) now comes first.
    jig(1).neighbours[0] = 700;
    // The slots now read 700, 2, 0. Index 700 is outside the three pieces and must not be used to
    // read a piece record, 2 is out of reach, and the search still has to get to 0.
    jig(1).neighbours[2] = 0;
    const POINT exact = joinedTo(1, 0);
    place(1, exact.x + 2, exact.y);
    iActiveJig = 1;
    dropAndJoinJigs();
    EXPECT_EQ(jig(1).x, exact.x);
    EXPECT_EQ(jig(2).group, 0) << "the pinned group is the lowest after the join";
    // The drawing order starts with the lowest group, so the pinned piece is drawn first and lies
    // beneath the others.
    EXPECT_EQ(arJigOrder[0].index, 2);
}

// ---------------------------------------------------------------------------
// Rotation

TEST_F(TableTest, RotationFormulasAboutThePivot) {
    // A 60 x 40 box at (100, 50) turned about (120, 70): clockwise the box
    // becomes 40 x 60 at (101, 50), counter-clockwise at (100, 31); the pixel
    // under the pivot stays under it.
    makeSyntheticGrid(TSyntheticGrid{.cols = 1, .rows = 1, .tileS = 40, .margin = 0, .rotate = true});
    // Mask, cell and image are replaced together by the same 60 x 40 box. The unequal sides make a
    // missing swap of width and height visible, and the hit test below needs an image that matches
    // the box.
    jig(0).mask = TJigBox{0, 0, 60, 40};
    jig(0).cell = TJigBox{0, 0, 60, 40};
    arJigImages[0] = synthetic_grid::makeCellImage(60, 40, 0, 0, 60, 40, true);
    struct Case {
        bool cw;
        int32_t x, y, rot, w, h;
    };
    // The pivot is pixel (20, 20) of the box. Clockwise it becomes (40 - 1 - 20, 20) = (19, 20),
    // so the corner is (120 - 19, 70 - 20) = (101, 50). Counter-clockwise it becomes (20, 60 - 1 -
    // 20) = (20, 39), which gives (100, 31). Without the -1 the group would drift by a pixel.
    for (const Case c : {Case{true, 101, 50, 1, 40, 60}, Case{false, 100, 31, 3, 40, 60}}) {
        place(0, 100, 50);
        jig(0).rot = 0;
        // The shown size depends on the rotation, so it has to be worked out again after rot is
        // written by hand.
        calcJigRotSize(0);
        rotateJigGroup(120, 70, c.cw);
        EXPECT_EQ(jig(0).x, c.x);
        EXPECT_EQ(jig(0).y, c.y);
        EXPECT_EQ(jig(0).rot, c.rot);
        EXPECT_EQ(jig(0).shownW, c.w);
        EXPECT_EQ(jig(0).shownH, c.h);
        // The pivot pixel must still belong to the piece, or a second turn at the same mouse
        // position would miss it.
        EXPECT_EQ(jigAtPoint(120, 70), 0);
    }
}

TEST_F(TableTest, FourQuarterTurnsAndATurnBackRestoreTheGroup) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 2, .rotate = true});
    for (int32_t i = 0; i < 4; ++i) place(i, 200 + jig(i).mask.x, 100 + jig(i).mask.y);
    joinGroups({0, 1, 2, 3});
    // A copy of the records, since the turns below change the pieces in place.
    std::vector<TJig> before(arJigs.begin(), arJigs.begin() + 4);
    const POINT p = viewPointOn(3);
    // The same point serves for all the turns, which works because the grabbed pixel never leaves
    // it. An error of one pixel per turn would add up here.
    for (int k = 0; k < 4; ++k) rotateJigGroup(p.x, p.y, true);
    // From rotation 0 this steps back to 3 and the next call returns to 0, so the wrap-around is
    // covered in both directions.
    rotateJigGroup(p.x, p.y, false);
    rotateJigGroup(p.x, p.y, true);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(jig(i).x, before[size_t(i)].x);
        EXPECT_EQ(jig(i).y, before[size_t(i)].y);
        EXPECT_EQ(jig(i).rot, 0);
        EXPECT_EQ(jig(i).shownW, before[size_t(i)].shownW);
    }
}

TEST_F(TableTest, TurnedNeighboursJoinInEveryRotation) {
    // A joined pair turned k times, pulled apart and dropped back near its
    // place joins again exactly where it was.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
        place(0, 400, 300);
        place(1, joinedTo(1, 0).x, joinedTo(1, 0).y);
        joinGroups({0, 1});
        const POINT p = viewPointOn(0);
        for (int t = 0; t < k; ++t) rotateJigGroup(p.x, p.y, true);
        const POINT joined{jig(1).x, jig(1).y};
        // Writing two different numbers splits the pair without moving it, so the position saved
        // above remains the right target.
        jig(1).group = 1;
        jig(0).group = 0;
        // The error of (7, -5) is within the tolerance. Both groups hold one piece, and with equal
        // sizes the dropped one moves, so piece 1 must return to its saved place.
        place(1, joined.x + 7, joined.y - 5);
        iActiveJig = 1;
        dropAndJoinJigs();
        EXPECT_EQ(jig(0).group, jig(1).group);
        EXPECT_EQ(jig(1).x, joined.x);
        EXPECT_EQ(jig(1).y, joined.y);
        // The join offset has to follow the current rotation; an offset for upright pieces would
        // fit only when k is 0.
        EXPECT_EQ(jig(1).x - jig(0).x, jigJoinOffset(1, 0).x);
        EXPECT_EQ(jig(1).y - jig(0).y, jigJoinOffset(1, 0).y);
    }
}

TEST_F(TableTest, TheFrameGroupNeverTurnsAndATurnClearsTheSelection) {
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 2, .frame = true, .rotate = true});
    const int32_t frame = n - 1;
    place(frame, 100, 100);
    for (int32_t i = 0; i < 4; ++i) place(i, 100 + jig(i).mask.x, 100 + jig(i).mask.y);
    // Only piece 0 is joined to the frame. Pieces 1 to 3 lie in their places but stay loose, so
    // piece 3 can still be turned below.
    joinGroups({frame, 0});
    const std::vector<TJig> before(arJigs.begin(), arJigs.begin() + n);
    for (const POINT p : {POINT{105, 105}, viewPointOn(0)}) {  // on the frame band, on a piece joined to it
        rotateJigGroup(p.x, p.y, true);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(jig(i).x, before[size_t(i)].x);
        EXPECT_EQ(jig(frame).rot, 0);
    }
    // The piece flag and the global flag are set together because they describe one selection, and
    // the turn has to clear both.
    jig(2).selected = 1;
    bHasSelection = 1;
    const POINT p = viewPointOn(3);
    rotateJigGroup(p.x, p.y, true);
    EXPECT_EQ(jig(3).rot, 1);
    // Piece 2 was not turned itself; turning the loose piece 3 is enough to drop the selection.
    EXPECT_EQ(jig(2).selected, 0);
    EXPECT_EQ(bHasSelection, 0);
}

TEST_F(TableTest, ACarriedGroupKeepsTurningAboutTheMouse) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .rotate = true});
    place(0, 400, 300);
    place(1, 800, 300);
    const POINT p = viewPointOn(0);
    iActiveJig = 0;
    startDragJig(p.x, p.y, false);
    rotateJigGroup(p.x, p.y, true);
    // ptGrab is the distance from the mouse to the piece's corner. A turn moves the corner while
    // the mouse stands still, so the old distance would make the piece jump on the next drag.
    EXPECT_EQ(ptGrab.x, jig(0).x - p.x);
    EXPECT_EQ(ptGrab.y, jig(0).y - p.y);
    dragJigs(p.x + 50, p.y + 20, nullptr, false);
    EXPECT_EQ(jigAtPoint(p.x + 50, p.y + 20), 0) << "the turned piece follows the mouse";
}

// ---------------------------------------------------------------------------
// Solved check

TEST_F(TableTest, SolvedOncePerGameAndCentred) {
    // Both rounds share one fixture, so the messages, sounds and solved state of the first must be
    // gone before the second can count exactly one of each.
    for (bool frame : {false, true}) {
        SCOPED_TRACE(frame);
        ui.messages.clear();
        host.sounds.clear();
        clearPlayState();
        const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2, .frame = frame, .rotate = true});
        for (int32_t i = 0; i < n; ++i) {
            // A solved layout shifted to (70, 40). All pieces are then given the same group
            // number, which stands for a fully joined puzzle.
            place(i, 70 + jig(i).mask.x, 40 + jig(i).mask.y);
            jig(i).group = 2;
        }
        sortJigs(false);
        // Joined but turned: not solved.
        for (int32_t i = 0; i < n; ++i) jig(i).rot = 2;
        // All pieces have the same rotation 2 and fit each other, yet the puzzle counts as solved
        // only when they are upright.
        checkPuzzleSolved();
        EXPECT_EQ(bSolved, 0);
        for (int32_t i = 0; i < n; ++i) jig(i).rot = 0;
        checkPuzzleSolved();
        EXPECT_EQ(bSolved, 1);
        // The picture's top-left corner lies at the centring point.
        const int32_t cx = (kTableW - rCurJigOpt.ImageW) / 2, cy = (kTableH - rCurJigOpt.ImageH) / 2;
        // The whole group shifts by one common distance, so each piece must lie at the centring
        // point plus its own mask offset.
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(jig(i).x, cx + jig(i).mask.x);
            EXPECT_EQ(jig(i).y, cy + jig(i).mask.y);
        }
        EXPECT_EQ(ui.messages, std::vector<std::string>{"MS_Congratulat"});
        EXPECT_EQ(host.sounds, std::vector<TPlaySound>{TPlaySound::Win});
        // Moving a piece away shows that the second check returns early: it would otherwise centre
        // the piece again and repeat the message.
        place(0, 5, 5);
        checkPuzzleSolved();
        EXPECT_EQ(jig(0).x, 5) << "never again in the same game";
        EXPECT_EQ(ui.messages.size(), 1u);
    }
}

TEST_F(TableTest, NoSolvedCheckWithoutPiecesOrWhileTheLastGroupIsCarried) {
    clearPlayState();
    makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1});
    joinGroups({0, 1});
    // The pieces are already one group, so only the carry keeps the puzzle from being solved.
    bDragState = 1;
    checkPuzzleSolved();
    EXPECT_EQ(bSolved, 0);
    bDragState = 0;
    // The carry is over by now, so it is the zero piece count alone that must stop both the check
    // and the drop.
    rCurJigOpt.TotalTileNum = 0;
    checkPuzzleSolved();
    dropAndJoinJigs();
    EXPECT_EQ(bSolved, 0);
    EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------------------
// A whole game

TEST_F(TableTest, AScriptedGameJoinsEveryPieceAndEndsSolvedAndCentred) {
    // All four combinations play the same script, with the state and messages cleared each time so
    // that one message per game can be expected.
    for (bool frame : {false, true})
        for (bool rotate : {false, true}) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " rotate " << rotate);
            clearPlayState();
            ui.messages.clear();
            const int32_t n =
                makeSyntheticGrid(TSyntheticGrid{.cols = 5, .rows = 4, .frame = frame, .rotate = rotate});
            rCurJigOpt.SpreadOut = 1;  // on a grid: no piece covers another
            seedRandom(77);
            // The loop condition includes rotate, so a game without rotation uses no random draws
            // here. The frame takes 0 without a draw.
            for (int32_t i = 0; i < n && rotate; ++i) {
                jig(i).rot = uint8_t(isFrame(i, n) ? 0 : randomInt(4));
                calcJigRotSize(i);
            }
            layoutNewJigs();
            const int32_t pieces = frame ? n - 1 : n;
            // Turn every piece upright, then bring piece i next to the group
            // of piece 0 with a small error.
            for (int32_t i = 0; i < pieces; ++i)
                while (jig(i).rot != 0) {
                    // Looked up again before each turn. A piece with rotation 1 needs three
                    // clockwise turns: 1, 2, 3, 0.
                    const POINT p = viewPointOn(i);
                    // If another piece lay on top, the call below would turn that one and the loop
                    // would never end, so the test stops here instead.
                    ASSERT_EQ(jigAtPoint(p.x, p.y), i);
                    rotateJigGroup(p.x, p.y, true);
                }
            place(0, 500, 90);  // between the scattered pieces
            for (int32_t i = 1; i < pieces; ++i) {
                // Piece 0 can serve as the reference throughout: the larger group stays put, and
                // in the first, equal join the dropped piece moves.
                const POINT target = joinedTo(i, 0);
                const POINT p = viewPointOn(i);
                const POINT from{jig(i).x, jig(i).y};
                activate(MW_SIDE0);
                iActiveJig = jigAtPoint(p.x, p.y);
                ASSERT_EQ(iActiveJig, i);
                startDragJig(p.x, p.y, false);
                dragJigs(p.x + (target.x - from.x) / 2, p.y + (target.y - from.y) / 2, nullptr, false);
                // The mouse travels the distance from the piece to its target plus (3, -2), and
                // since the grabbed pixel stays under it, the piece arrives with just that error.
                // The halfway step before it shows that drag steps don't add up to a drift.
                dragJigs(p.x + target.x + 3 - from.x, p.y + target.y - 2 - from.y, nullptr, false);
                dropAndJoinJigs();
                gatherLostJigs(&win(MW_SIDE0), false);
                // Pieces come in index order, row by row, so each new one has a left or upper
                // neighbour already in the group.
                ASSERT_EQ(jig(i).group, jig(0).group) << "piece " << i;
            }
            if (frame) {
                // The frame goes last, as a single piece beside a group of twenty, so it is the
                // frame that moves to remove the error of (-4, 5).
                place(n - 1, jig(0).x - jig(0).mask.x - 4, jig(0).y - jig(0).mask.y + 5);
                iActiveJig = n - 1;
                dropAndJoinJigs();
            }
            EXPECT_TRUE(allInOneGroup());
            // The solved check is not called here; the last drop has to run it by itself.
            EXPECT_EQ(bSolved, 1);
            EXPECT_EQ(ui.messages.size(), 1u);
            // One piece is enough to check the centring, because all are in one group; its mask
            // offset is subtracted to get the picture's corner.
            const int32_t r = frame ? n - 1 : 0;
            EXPECT_EQ(jig(r).x - jig(r).mask.x, (kTableW - rCurJigOpt.ImageW) / 2);
            EXPECT_EQ(jig(r).y - jig(r).mask.y, (kTableH - rCurJigOpt.ImageH) / 2);
        }
}

// ---------------------------------------------------------------------------
// Raising, picking, carrying

TEST_F(TableTest, RaisingPutsTheGroupOnTopExceptThePinnedOne) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 5, .rows = 1});
    // Groups 0, 1, 1, 3, 4: raising piece 1's group gives 0, 4, 4, 2, 3.
    jig(2).group = 1;
    iActiveJig = 1;
    // The raised group takes the highest number, piece count minus one, and the numbers above its
    // old one move down by one: 3 becomes 2 and 4 becomes 3. This keeps the numbers below the
    // piece count.
    raiseJigs(false);
    std::vector<int32_t> groups;
    for (int32_t i = 0; i < 5; ++i) groups.push_back(jig(i).group);
    EXPECT_EQ(groups, (std::vector<int32_t>{0, 4, 4, 2, 3}));
    host.pinnedJig = 0;
    iActiveJig = 0;
    raiseJigs(false);
    EXPECT_EQ(jig(0).group, 0);
    // Raising the selection: selected groups above all others in their order, groups 0..k.
    for (int32_t i : {0, 3}) jig(i).selected = 1;
    // Before the call the groups are 0, 4, 4, 2, 3. The unselected groups 3 and 4 become 0 and 1,
    // then the selected 0 and 2 become 2 and 3. Piece 0 is pinned, yet as part of the selection it
    // moves up too.
    raiseJigs(true);
    groups.clear();
    for (int32_t i = 0; i < 5; ++i) groups.push_back(jig(i).group);
    EXPECT_EQ(groups, (std::vector<int32_t>{2, 1, 1, 3, 0}));
}

TEST_F(TableTest, HitTestTakesTheTopmostOpaquePieceOfTheActiveWindow) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    // Pieces 0 and 1 overlap; 1 is drawn above 0 (higher group).
    place(0, 100, 100);
    place(1, 100, 100);
    place(2, 100, 100);
    jig(2).win = MW_SIDE1;
    const POINT p = viewPointOn(0);
    EXPECT_EQ(jigAtPoint(p.x, p.y), 1);
    iActiveJig = 0;
    raiseJigs(false);
    EXPECT_EQ(jigAtPoint(p.x, p.y), 0);
    // With piece 1 gone, only piece 0 is left near the point, so the miss comes from its
    // transparent pixels and not from another piece.
    place(1, 700, 700);
    EXPECT_EQ(jigAtPoint(p.x + 25, p.y), -1) << "the margin around the cell is transparent";
    activate(MW_SIDE1);
    EXPECT_EQ(jigAtPoint(p.x, p.y), 2);
    // View position is table position minus scroll, so a scroll of 30 puts the piece 30 pixels
    // further left in the view.
    win(MW_SIDE1).iScrollL = 30;
    EXPECT_EQ(jigAtPoint(p.x, p.y), -1);
    EXPECT_EQ(jigAtPoint(p.x - 30, p.y), 2);
    // The thumbnail holds no pieces to pick, so it gives no hit even above a piece on the table.
    activate(MW_THUMB);
    EXPECT_EQ(jigAtPoint(p.x, p.y), -1);
}

TEST_F(TableTest, CarryingIntoAPocketAndBack) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(0, 100, 100);
    place(1, joinedTo(1, 0).x, joinedTo(1, 0).y);
    joinGroups({0, 1});
    place(2, 600, 600);
    const POINT p = viewPointOn(1);
    iActiveJig = 1;
    startDragJig(p.x, p.y, false);
    EXPECT_EQ(bDragState, 1);
    const OMyWin &pocket = win(3);
    const int32_t px = pocket.mrClient.L + 50, py = pocket.mrClient.T + 60;
    bRedrawLevel = 2;
    // Passing a target window moves the whole carried group there and makes that window active.
    dragJigs(px, py, &win(3), false);
    EXPECT_EQ(jig(0).win, 3);
    EXPECT_EQ(jig(1).win, 3);
    EXPECT_EQ(jig(2).win, 0);
    EXPECT_EQ(activeIndex(), 3);
    EXPECT_EQ(jigAtPoint(px, py), 1) << "the grabbed pixel stays under the mouse";
    // Only the pocket entered is recounted; leaving side 0 reports nothing.
    EXPECT_EQ(host.pocketCountUpdates, std::vector<int32_t>{3});
    // A press elsewhere makes the thumbnail active in the middle of the carry:
    // the pieces still follow the mouse in their own window.
    activate(MW_THUMB);
    // Without a target the pieces stay in their window, and the mouse position is read in that
    // window, not in the active one.
    dragJigs(px + 10, py + 5, nullptr, false);
    // The hit test looks only at the active window, so the pocket must be active again before the
    // check.
    activate(3);
    EXPECT_EQ(jigAtPoint(px + 10, py + 5), 1);
    // Back to side 0; the pocket the pieces left is recounted; a thumbnail
    // target is refused.
    host.pocketCountUpdates.clear();
    activate(MW_THUMB);
    dragJigs(300, 300, &win(MW_THUMB), false);
    // A refused target leaves the pieces in the pocket, still carried, so the next call can take
    // them to side 0.
    EXPECT_EQ(jig(1).win, 3);
    dragJigs(300, 300, &win(MW_SIDE0), false);
    EXPECT_EQ(jig(0).win, 0);
    EXPECT_EQ(jig(1).win, 0);
    EXPECT_EQ(host.pocketCountUpdates, std::vector<int32_t>{3});
    activate(MW_SIDE0);
    EXPECT_EQ(jigAtPoint(300, 300), 1);
}

TEST_F(TableTest, ASideSwitchTakesPiecesCarriedFromASideOnly) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 1});
    joinGroups({0, 1});
    jig(3).selected = 1;
    for (uint8_t from : {uint8_t(MW_SIDE0), uint8_t(4)}) {
        SCOPED_TRACE(int(from));
        for (int32_t i = 0; i < 4; ++i) jig(i).win = from;
        // The carried set comes from iActiveJig and bDragState: the active piece's group, plus the
        // selected pieces.
        iActiveJig = 1;
        bDragState = 1;
        carryJigsToSide(MW_SIDE1);
        // Pieces held from a side follow the side switch, while pieces held from a pocket stay in
        // it.
        const uint8_t want = from == MW_SIDE0 ? MW_SIDE1 : from;
        EXPECT_EQ(jig(0).win, want);
        EXPECT_EQ(jig(1).win, want);
        EXPECT_EQ(jig(3).win, want) << "the selected piece goes with them";
        EXPECT_EQ(jig(2).win, from);
    }
    // The active piece is still set, so this shows that the drag state alone decides whether
    // anything moves.
    bDragState = 0;
    jig(1).win = MW_SIDE0;
    carryJigsToSide(MW_SIDE1);
    EXPECT_EQ(jig(1).win, MW_SIDE0) << "nothing is carried";
    // Through the window set's side switch.
    connectPieceOpsToWindows();
    for (int32_t i = 0; i < 4; ++i) jig(i).win = MW_SIDE0;
    bDragState = 1;
    // Cleared first, so that the level of 1 checked below must come from the switch.
    bRedrawLevel = 0;
    switchSide(1);
    EXPECT_EQ(jig(0).win, MW_SIDE1);
    EXPECT_EQ(jig(2).win, MW_SIDE0);
    EXPECT_EQ(bRedrawLevel, 1);
}

TEST_F(TableTest, MovingToTheOtherSide) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 1});
    joinGroups({0, 1});
    iActiveJig = 1;
    // Without the selection flag the active piece's whole group moves, and the active piece is
    // then cleared.
    moveJigsToOtherSide(false);
    EXPECT_EQ(jig(0).win, 1);
    EXPECT_EQ(jig(1).win, 1);
    EXPECT_EQ(jig(2).win, 0);
    EXPECT_EQ(iActiveJig, -1);
    jig(3).selected = 1;
    // No piece is active any more, so the selected piece must be found through its own flag.
    moveJigsToOtherSide(true);
    EXPECT_EQ(jig(3).win, 1);
    EXPECT_EQ(jig(2).win, 0);
}

// ---------------------------------------------------------------------------
// Selecting

TEST_F(TableTest, RectangleSelectionTakesOnlyWholeGroupsAndNeverThePinnedOne) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 1});
    // Pieces 60 wide (40 + 2 * 10, the first clipped to 50): a piece counts
    // as inside when all but a third of it lies in the rectangle.
    place(0, 100, 100);
    place(1, 200, 100);
    place(2, 300, 100);
    place(3, 400, 100);
    joinGroups({2, 3});
    jig(1).win = 2;
    // Piece 2 spans 300 to 360 and a third of its width is 20, so it counts as inside from a right
    // edge of 340 on. Piece 3 starts at 400, which keeps the joined pair from being taken.
    mrSelRect = myRect(100, 100, 200 + 60 - 20, 60);  // up to x = 340: 2 is inside, 3 not
    selectJigs(false);
    EXPECT_EQ(jig(0).selected, 1);
    EXPECT_EQ(jig(1).selected, 0) << "in another window";
    EXPECT_EQ(jig(2).selected, 0) << "a group is taken only whole";
    EXPECT_EQ(bHasSelection, 1);
    // The last entry of the drawing order is the topmost piece.
    EXPECT_EQ(arJigOrder.back().index, 0) << "the selection is raised";
    unselectJigs();
    // Pinning piece 3 protects its whole group. The next rectangle covers both members, so the pin
    // is the only reason they are left out.
    host.pinnedJig = 3;
    mrSelRect = myRect(0, 0, 1000, 1000);
    selectJigs(false);
    EXPECT_EQ(jig(0).selected, 1);
    EXPECT_EQ(jig(2).selected + jig(3).selected, 0);
    // Select all from the thumbnail selects in the current table window.
    unselectJigs();
    // A selection needs a table window, so selecting from the thumbnail first switches to side 0.
    // Piece 1, in window 2, is again left out.
    activate(MW_THUMB);
    selectJigs(true);
    EXPECT_EQ(activeIndex(), MW_SIDE0);
    EXPECT_EQ(jig(0).selected, 1);
    EXPECT_EQ(jig(1).selected, 0);
    EXPECT_EQ(jig(3).selected, 0);
}

// ---------------------------------------------------------------------------
// Scatter

struct TScatterCase {
    // The number of pieces and the table size to scatter them on.
    int32_t k, tableW, tableH;
};

class Scatter : public TableTest, public ::testing::WithParamInterface<TScatterCase> {};

TEST_P(Scatter, KeepsEveryPieceOnTheTable) {
    const TScatterCase c = GetParam();
    const int32_t TS = 20, TM = 7;
    // The table size is changed before the scatter, which has to take its limits from these
    // globals.
    iTableW = c.tableW;
    iTableH = c.tableH;
    for (bool spread : {true, false}) {
        SCOPED_TRACE(spread);
        makeSyntheticGrid(TSyntheticGrid{.cols = c.k, .rows = 1, .tileS = TS, .margin = TM});
        seedRandom(5);
        scatterJigs(0, spread);
        std::set<std::pair<int32_t, int32_t>> places;
        for (int32_t i = 0; i < c.k; ++i) {
            const TJig &j = jig(i);
            if (spread) {
                // The grid layout keeps the piece's corner at least one margin away from the
                // table's edges.
                ASSERT_GE(j.x, TM);
                ASSERT_LT(j.x, c.tableW - TM);
                ASSERT_GE(j.y, TM) << i;
                ASSERT_LT(j.y, c.tableH - TM) << i;
            } else {
                // The random layout is judged by the cell without its margin: the cell starts at x
                // + 7 and must fit completely, so x itself may go down to -7.
                ASSERT_GE(j.x + TM, 0);
                ASSERT_LE(j.x + TM + TS, c.tableW);
                ASSERT_GE(j.y + TM, 0);
                ASSERT_LE(j.y + TM + TS, c.tableH);
            }
            places.insert({j.x, j.y});
        }
        // Random places may coincide, so distinct places are required only of the grid. The set
        // drops duplicates, which makes its size the number of cells used.
        if (spread) {
            EXPECT_EQ(int32_t(places.size()), c.k) << "one grid cell per piece";
        }
        int32_t cols, rows;
        calcScatterGrid(c.k, c.tableW, c.tableH, cols, rows);
        // The grid may have spare cells but never too few, or two pieces would have to share one.
        EXPECT_GE(int64_t(cols) * rows, c.k);
    }
}

// The counts include ones that fill no rectangle evenly, such as 7, 11 and 19. With 1000 pieces on
// 800 x 800 there are only 640 square pixels for each, so pieces overlap but still get separate
// cells.
INSTANTIATE_TEST_SUITE_P(CountsAndTables, Scatter,
                         ::testing::Values(TScatterCase{1, 1600, 1000}, TScatterCase{2, 1600, 1000},
                                           TScatterCase{5, 1600, 1000}, TScatterCase{7, 1600, 1000},
                                           TScatterCase{11, 1600, 1000}, TScatterCase{14, 1600, 1000},
                                           TScatterCase{19, 2000, 1400}, TScatterCase{50, 1000, 1600},
                                           TScatterCase{333, 4000, 3000}, TScatterCase{1000, 800, 800},
                                           TScatterCase{1000, 3000, 200}, TScatterCase{3, 4000, 1000}),
                         [](const auto &info) {
                             const TScatterCase &c = info.param;
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. The count 1000 occurs twice, so the table size is part
                             // of the name, as in k7_1600x1000.
                             return "k" + std::to_string(c.k) + "_" + std::to_string(c.tableW) + "x" +
                                    std::to_string(c.tableH);
                         });

TEST_F(TableTest, ScatterGridAndDrawOrder) {
    int32_t cols, rows;
    calcScatterGrid(7, 1600, 1000, cols, rows);
    // Seven pieces get 4 x 2 = 8 cells, and one cell stays empty.
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(rows, 2);
    // Only single pieces of the window move, never the frame; the random
    // layout draws x then y for each in index order, the grid k swaps.
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 2, .frame = true});
    joinGroups({0, 1});
    jig(2).win = 1;
    // Parked far outside the table, so a piece that was not moved can be told by its unchanged
    // -5000.
    for (int32_t i = 0; i < n; ++i) place(i, -5000, -5000);
    seedRandom(31);
    scatterJigs(0, false);
    // The next draw after the scatter works as a mark of how many draws it made: the replay below
    // reaches the same value only after the same number.
    const int32_t afterRandom = randomInt(1000);
    seedRandom(31);
    // Pieces 0 and 1 are joined, 2 is in another window and 8 is the frame, which leaves 3 to 7.
    for (int32_t i : {3, 4, 5, 6, 7}) {
        // The draw chooses the left edge of the 40 pixel cell so that the cell fits on the table,
        // and the margin of 10 is then subtracted to get the piece's corner. Swapping the x and y
        // draws would change every layout.
        const int32_t x = randomInt(kTableW - 40) - 10;
        const int32_t y = randomInt(kTableH - 40) - 10;
        EXPECT_EQ(jig(i).x, x);
        EXPECT_EQ(jig(i).y, y);
    }
    EXPECT_EQ(randomInt(1000), afterRandom) << "two draws per piece";
    for (int32_t i : {0, 1, 2, n - 1}) EXPECT_EQ(jig(i).x, -5000);
    seedRandom(31);
    scatterJigs(0, true);
    const int32_t afterGrid = randomInt(1000);
    seedRandom(31);
    // Five loose pieces mean five draws for the grid layout, against ten for the random one.
    for (int d = 0; d < 5; ++d) randomInt(5);
    EXPECT_EQ(randomInt(1000), afterGrid) << "one draw per piece";
}

TEST_F(TableTest, NewGameLayoutScattersAndCentresTheFrame) {
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2, .frame = true, .rotate = true});
    // A frame left turned must come out upright, as checked below.
    jig(n - 1).rot = 2;
    seedRandom(8);
    layoutNewJigs();
    // Seeding again replays the draws, so the expected places are recomputed in index order and
    // not stored as constants.
    seedRandom(8);
    for (int32_t i = 0; i < n - 1; ++i) {
        EXPECT_EQ(jig(i).x, randomInt(kTableW - 40) - 10);
        EXPECT_EQ(jig(i).y, randomInt(kTableH - 40) - 10);
    }
    EXPECT_EQ(jig(n - 1).rot, 0);
    EXPECT_EQ(jig(n - 1).x, (kTableW - rCurJigOpt.ImageW) / 2);
    EXPECT_EQ(jig(n - 1).y, (kTableH - rCurJigOpt.ImageH) / 2);
    EXPECT_EQ(arJigOrder.size(), size_t(n));
}

// ---------------------------------------------------------------------------
// Arrange and gather

struct TArrangeCase {
    const char *name;
    int32_t singles;
    // Index of the window that is active while arranging.
    int32_t active;
    int32_t areaW, areaH;  // side 0's scroll extent (ignored for a pocket)
};

class Arrange : public TableTest, public ::testing::WithParamInterface<TArrangeCase> {};

TEST_P(Arrange, LaysTheSelectedSinglesOnAGridFromTheSelectionsCorner) {
    const TArrangeCase c = GetParam();
    win(MW_SIDE0).iMaxScrollW = c.areaW;
    win(MW_SIDE0).iMaxScrollH = c.areaH;
    // Two extra pieces form the joined pair and the frame comes last, so the singles are pieces 2
    // to n - 2.
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = c.singles + 2, .rows = 1, .frame = true});
    for (int32_t i = 0; i < n; ++i) {
        jig(i).win = uint8_t(c.active);
        jig(i).selected = 1;
        place(i, 300 + 37 * i, 200 + 11 * (i % 3));
    }
    joinGroups({0, 1});  // a selected group stays where it is
    activate(c.active);
    bHasSelection = 1;
    // The grid starts at the top-left corner of the entire selection. Here that is piece 0 at
    // (300, 200), although it belongs to the pair that does not move.
    const int32_t OX = 300, OY = 200;
    const POINT pair{jig(0).x, jig(0).y}, frame{jig(n - 1).x, jig(n - 1).y};
    seedRandom(3);
    arrangeJigs();
    EXPECT_EQ(bBusy, 0);
    EXPECT_EQ(jig(0).x, pair.x);
    EXPECT_EQ(jig(n - 1).x, frame.x);
    EXPECT_EQ(jig(n - 1).y, frame.y);
    const bool pocket = c.active >= MW_POCKET;
    // A pocket is arranged within its visible view, a side within its scroll extent.
    const int32_t AW = pocket ? kViewW : c.areaW, AH = pocket ? kViewH : c.areaH;
    int32_t cols, rows;
    calcArrangeGrid(c.singles, AW, AH, cols, rows);
    ASSERT_GE(cols * rows, c.singles);
    const int32_t s = rCurJigOpt.TileMargin + rCurJigOpt.MaskS;
    // If the grid at the normal step would be larger than the area, the step shrinks to the area
    // divided by the number of columns or rows, and the pieces overlap. The division rounds down,
    // so the steps together never exceed the area.
    const int32_t stepX = s * cols > AW ? AW / cols : s, stepY = s * rows > AH ? AH / rows : s;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 2; i < n - 1; ++i) {
        // The division recovers the cell but drops any remainder, so the next two checks multiply
        // back to prove that the piece lies exactly on the grid.
        const int32_t cx = (jig(i).x - OX) / stepX, cy = (jig(i).y - OY) / stepY;
        EXPECT_EQ(jig(i).x, OX + cx * stepX);
        EXPECT_EQ(jig(i).y, OY + cy * stepY);
        EXPECT_LT(cx, cols);
        EXPECT_LT(cy, rows) << "every piece within the grid's rows";
        cells.insert({cx, cy});
        EXPECT_EQ(jig(i).selected, 1);
    }
    // The random order may put a piece in any cell, but no two in the same one.
    EXPECT_EQ(int32_t(cells.size()), c.singles);
    if (pocket) {
        EXPECT_EQ(host.scrollSizeUpdates, std::vector<int32_t>{c.active});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Arrange,
                         ::testing::Values(TArrangeCase{"one", 1, MW_SIDE0, 2000, 1400},
                                           TArrangeCase{"four", 4, MW_SIDE0, 1600, 1000},
                                           TArrangeCase{"seven", 7, MW_SIDE0, 1600, 1000},
                                           TArrangeCase{"nineteen", 19, MW_SIDE1, 1600, 1000},
                                           TArrangeCase{"crowded", 30, MW_SIDE0, 300, 250},
                                           TArrangeCase{"pocket", 9, 4, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TableTest, ArrangeWithoutSelectionOrSinglesDoesNothing) {
    makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 1});
    place(2, 900, 900);
    // Nothing is selected yet, so the piece must stay put.
    arrangeJigs();
    EXPECT_EQ(jig(2).x, 900);
    // All three pieces are selected but form one group, so there is no single piece left to
    // arrange.
    joinGroups({0, 1, 2});
    for (int32_t i = 0; i < 3; ++i) jig(i).selected = 1;
    bHasSelection = 1;
    seedRandom(4);
    arrangeJigs();
    EXPECT_EQ(jig(2).x, 900);
    seedRandom(4);
    // The first draw after this seed. Getting it again after an arrange call proves that the call
    // took nothing from the generator.
    const int32_t a = randomInt(100);
    seedRandom(4);
    arrangeJigs();
    EXPECT_EQ(randomInt(100), a) << "no draws without singles";
}

struct TGatherCase {
    const char *name;
    int32_t win;
    int32_t x, y;       // where the lost piece lies
    // Tells the strict from the lenient rule. For the frame at x = -100 the strict one pulls it to
    // -40, the lenient one leaves it there.
    bool bFull;
    bool frame;         // move the frame instead of a piece
    int32_t wantX, wantY;
};

class Gather : public TableTest, public ::testing::WithParamInterface<TGatherCase> {};

// A 60 x 50 piece may hang over an edge by a quarter, 15 x 12. At x = -40 it returns to -15, and
// at x = 1990 to 2000 - 60 + 15 = 1955. A position as far off as (250000, -300000) goes to (0, 0)
// and not to the nearest edge. The lenient frame keeps 40 pixels in view, so -130 becomes 40 - 160
// = -120.
TEST_P(Gather, PullsLostGroupsBackIntoTheArea) {
    const TGatherCase c = GetParam();
    // 3 x 2 pieces of 40 + margins of 10, with a frame of 160 x 120.
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 3, .rows = 2, .frame = true});
    const int32_t lost = c.frame ? n - 1 : 4;  // piece 4: mask 60 x 50
    for (int32_t i = 0; i < n; ++i) {
        jig(i).win = uint8_t(c.win);
        place(i, 500, 500);
    }
    place(lost, c.x, c.y);
    // Joined after placing, so piece 5 keeps its distance to the frame and has to follow when the
    // frame is pulled in.
    if (c.frame) joinGroups({n - 1, 5});
    const bool moved = gatherLostJigs(&win(c.win), c.bFull);
    EXPECT_EQ(jig(lost).x, c.wantX);
    EXPECT_EQ(jig(lost).y, c.wantY);
    // The return value tells whether anything moved, so it is false for a piece already inside and
    // for the frame the lenient rule accepts.
    EXPECT_EQ(moved, c.wantX != c.x || c.wantY != c.y);
    EXPECT_EQ(jig(0).x, 500);
    EXPECT_TRUE(autosave.bNeedSave);
    if (c.frame) {
        EXPECT_EQ(jig(5).x - jig(n - 1).x, 500 - c.x) << "the group moves together";
    }
}

// Side area 2000 x 1400, pocket area the view 1600 x 1000. Piece 4 is 60 x 50:
// a quarter inset of 15 x 12. The frame is 160 x 120 with TileS 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gather,
    ::testing::Values(TGatherCase{"inside", MW_SIDE0, 100, 100, true, false, 100, 100},
                      TGatherCase{"left", MW_SIDE0, -40, 100, true, false, -15, 100},
                      TGatherCase{"right", MW_SIDE0, 1990, 100, true, false, 1955, 100},
                      TGatherCase{"bottom", MW_SIDE0, 100, 1390, true, false, 100, 1362},
                      TGatherCase{"far", MW_SIDE0, 250000, -300000, true, false, 0, 0},
                      TGatherCase{"pocket", 3, 1580, 990, true, false, 1555, 962},
                      TGatherCase{"frameFull", MW_SIDE0, -100, 0, true, true, -40, 0},
                      TGatherCase{"frameLenient", MW_SIDE0, -100, 0, false, true, -100, 0},
                      TGatherCase{"frameLenientGone", MW_SIDE0, -130, 0, false, true, -120, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The drawing order after random play

TEST_F(TableTest, TheDrawingOrderEqualsTheExchangeSortAfterRandomOperations) {
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 9, .rows = 7, .frame = true});
    seedRandom(17);
    layoutNewJigs();
    // The steps are chosen by a generator of their own, so draws inside the game code cannot
    // change the sequence of operations.
    std::mt19937 rng(2024);
    std::vector<int32_t> groups(static_cast<size_t>(n));
    std::vector<TJigOrder> ref;
    for (int step = 0; step < 400; ++step) {
        const int32_t a = int32_t(rng() % uint32_t(n));
        // Turning and selecting work on the active window, so it has to be the one that holds the
        // chosen piece.
        activate(jig(a).win);
        switch (rng() % 6) {
            case 0:
                iActiveJig = a;
                raiseJigs(false);
                break;
            case 1:  // drop a piece onto its neighbour's place
            {
                const int32_t q = jig(a).neighbours[0];
                // Without a neighbour in slot 0, or with one in another window, the step does
                // nothing, but the order is still compared.
                if (q < 0 || jig(q).win != jig(a).win) break;
                const POINT to = joinedTo(a, q);
                place(a, to.x + 2, to.y + 1);
                iActiveJig = a;
                dropAndJoinJigs();
                break;
            }
            case 2:
                mrSelRect = myRect(int32_t(rng() % 1500), int32_t(rng() % 1000), 400, 300);
                // The selection is cleared at once, but the raise it caused remains and changes
                // the order for later steps.
                selectJigs(false);
                unselectJigs();
                break;
            case 3:
                // About one time in three nothing is pinned; otherwise the chosen piece is, and
                // its group is put at the bottom on the next line.
                host.pinnedJig = rng() % 3 == 0 ? -1 : a;
                host.setWeightGroupFirst();
                break;
            case 4:
                iActiveJig = a;
                moveJigsToOtherSide(false);
                break;
            default: {
                const POINT p = viewPointOn(a);
                rotateJigGroup(p.x, p.y, rng() % 2 == 0);
                break;
            }
        }
        for (int32_t k = 0; k < n; ++k) groups[size_t(k)] = jig(k).group;
        // The reference sorts the same group numbers from the start, so the kept order is compared
        // with a fresh result after each step.
        exchangeSortOrderReference(groups.data(), n, false, ref);
        ASSERT_EQ(arJigOrder.size(), size_t(n));
        for (int32_t k = 0; k < n; ++k) {
            // Comparing the piece index also fixes the order of pieces within one group; the group
            // numbers alone would accept any.
            ASSERT_EQ(arJigOrder[size_t(k)].index, ref[size_t(k)].index) << "step " << step << " entry " << k;
            ASSERT_EQ(arJigOrder[size_t(k)].group, ref[size_t(k)].group);
        }
        // The invariants every operation keeps.
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_GE(jig(k).group, 0);
            ASSERT_LT(jig(k).group, n);
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing and progress

TEST_F(TableTest, ClippingToTheClient) {
    struct Case {
        int32_t dx, dy, w, h;
        int32_t wantDx, wantDy, wantW, wantH, wantSx, wantSy;
    };
    win(MW_SIDE0).mrClient = myRect(10, 20, 100, 50);  // edges 10..109, 20..69
    // The second rectangle starts 10 pixels left of the client, so it loses 10 of its width and
    // reads its source from 10. The third ends at 120 x 75 against limits of 110 x 70, leaving 10
    // x 5. The last lies fully outside and gets the size -40 x -10: sizes are not clamped to zero,
    // so a caller must test for them.
    for (const Case c : {Case{30, 30, 20, 10, 30, 30, 20, 10, 0, 0}, Case{0, 30, 20, 10, 10, 30, 10, 10, 10, 0},
                         Case{100, 65, 20, 10, 100, 65, 10, 5, 0, 0}, Case{-50, 0, 20, 10, 10, 20, -40, -10, 60, 20}}) {
        // All six values are changed in place; the source offset starts at 0 and grows by what is
        // cut off on the left and top.
        int32_t dx = c.dx, dy = c.dy, w = c.w, h = c.h, sx = 0, sy = 0;
        clipJigRect(&win(MW_SIDE0), dx, dy, w, h, sx, sy);
        EXPECT_EQ((std::vector<int32_t>{dx, dy, w, h, sx, sy}),
                  (std::vector<int32_t>{c.wantDx, c.wantDy, c.wantW, c.wantH, c.wantSx, c.wantSy}));
    }
}

TEST_F(TableTest, DrawingAPieceAndTheFrameStrips) {
    const int32_t n = makeSyntheticGrid(TSyntheticGrid{.cols = 2, .rows = 1, .frame = true, .rotate = true});
    win(MW_SIDE0).iScrollL = 5;
    place(0, 100, 50);
    jig(0).rot = 1;
    calcJigRotSize(0);
    drawJig(&win(MW_SIDE0), 0);
    // For rotation 1 the source column is expected to start at the image's height.
    const int32_t s = arJigImages[0]->H;
    ASSERT_EQ(host.quads.size(), 1u);
    // The scroll of 5 moves the piece from x = 100 to 95 in the view.
    EXPECT_EQ(host.quads[0], (TRecordingHost::Quad{0, 95, 50, jig(0).shownW, jig(0).shownH, s, 0}));
    host.quads.clear();
    // The frame (120 x 80 picture) as four bands, the right one cut by the client.
    win(MW_SIDE0).mrClient = myRect(0, 0, 200, 500);
    place(n - 1, 90, 10);
    drawJig(&win(MW_SIDE0), n - 1);
    using Q = TRecordingHost::Quad;
    // The frame starts at 90 - 5 = 85 and would end at 205, so the client edge at 200 cuts the top
    // and bottom bands to 115 and the right one from 20 to 15. The side bands start 20 lower and
    // are 40 high, so the corners are not drawn twice.
    EXPECT_EQ(host.quads, (std::vector<Q>{Q{n - 1, 85, 10, 115, 20, 0, 0}, Q{n - 1, 85, 70, 115, 20, 0, 60},
                                          Q{n - 1, 85, 30, 20, 40, 0, 20}, Q{n - 1, 185, 30, 15, 40, 100, 20}}));
    host.quads.clear();
    // Now the frame starts at 395, beyond the client's right edge, so bands with nothing visible
    // must give no quad at all.
    place(n - 1, 400, 10);
    drawJig(&win(MW_SIDE0), n - 1);
    EXPECT_TRUE(host.quads.empty());
}

TEST_F(TableTest, SolveState) {
    clearPlayState();
    makeSyntheticGrid(TSyntheticGrid{.cols = 4, .rows = 2});
    int32_t unsolved = 0, percent = 0;
    // Without the file names object no state can be given: the call returns false and sets both
    // results to -1.
    pFileNames = nullptr;
    EXPECT_FALSE(getSolveState(unsolved, percent));
    EXPECT_EQ(unsolved, -1);
    EXPECT_EQ(percent, -1);
    std::string folder = ::testing::TempDir() + "tolva-table-test-XXXXXX";
    // mkdtemp replaces the six X characters inside the string itself, so it needs the writable
    // buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // Set before the names object is built, so user data paths taken from this variable lead to
    // the temporary folder.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    names.bOpen = true;
    pFileNames = &names;
    struct Case {
        std::vector<int32_t> joined;
        int32_t unsolved, percent;
    };
    // A piece counts as solved once it shares a group with another. With 0 and 1 joined, 8 - 2 = 6
    // remain and 2 of 8 is 25 percent.
    for (const Case &c : {Case{{}, 8, 0}, Case{{0, 1}, 6, 25}, Case{{0, 1, 2, 3, 4, 5, 6, 7}, 0, 100}}) {
        // Each piece gets its own group again first, or the joins of the previous case would be
        // counted too.
        for (int32_t i = 0; i < 8; ++i) jig(i).group = i;
        for (int32_t i : c.joined) jig(i).group = 0;
        EXPECT_TRUE(getSolveState(unsolved, percent));
        EXPECT_EQ(unsolved, c.unsolved);
        EXPECT_EQ(percent, c.percent);
    }
    // The names object is local, so the global pointer must be cleared before it goes out of
    // scope.
    pFileNames = nullptr;
}

}  // namespace
