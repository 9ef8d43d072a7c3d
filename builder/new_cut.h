// The cut of a new game: from the play picture and the player's choices to
// the piece table, the piece map and the piece images, exactly as a new game
// makes them, so that headless tools and tests cut what the player gets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class TCutResult {
    Done,
    TooSmall,       // the picture cannot be cut at all (level table refused it)
    BuildFailed,    // the builder failed (its message was shown)
    ImagesFailed,   // the piece images could not be made
};

// The time of each stage of a cut, in seconds, in the order they ran.
using TCutTimes = std::vector<std::pair<std::string, double>>;

// What a player chooses for a new puzzle, with the seed of the cut.
struct TNewCutChoice {
    int32_t level = 0;        // 0 (most pieces) .. 13
    uint8_t shapeStyle = 4;   // 0..6
    uint8_t borderStyle = 0;  // 1: frame
    uint8_t rotate = 0;       // 1: pieces in random quarter turns
    uint8_t emboss = 0;       // emboss style 0..3 of the piece images
    int32_t seed = 1;
};

// The steps of a new game after its level fields are set in rCurJigOpt and
// the play picture miPicture is made: GameSeed := seed and the random source
// seeded with it; the piece table allocated (TotalTileNum + 1 records); the
// builder of the shape style; the piece images; then every piece's first
// state (its own group, table side 0, a random quarter turn when rotation is
// on, not selected, its shown size). The frame piece's draw is made like the
// others', but it stays unturned. Stage times go to times when given.
TCutResult cutNewPuzzle(int32_t seed, TCutTimes *times = nullptr);

// A whole new cut of miPicture (set by the caller, RGBA) with the choices:
// rCurJigOpt gets the picture's size, the choices and the level fields of the
// level table for that size (no fitting), bEmbossStyle the emboss style; the
// knob-glyph strip is loaded from the resource folder when none is; then
// cutNewPuzzle under a progress bar.
TCutResult runNewCut(const TNewCutChoice &choice, TCutTimes *times = nullptr);

// A line of English for a result other than Done.
std::string cutResultText(TCutResult result);
