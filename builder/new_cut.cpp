/*
 * Turns the play picture and a set of choices into the piece table, map and images held in the
 * builder's globals. runNewCut prepares the options and hands over to cutNewPuzzle, which reads
 * them back from rCurJigOpt. The random source is seeded once, before the builder, and the quarter
 * turns are drawn from it last, so the order of these steps is part of what a seed produces.
 */
#include "builder/new_cut.h"

#include "builder/jig_options.h"
#include "builder/grid_builder.h"
#include "builder/knobs.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "builder/shaped_builder.h"
#include "foundations/file_names.h"
#include "foundations/image.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/random.h"
#include "foundations/utils.h"

namespace {

// Times the stages of a cut into an optional list.
class TStageClock {
public:
    explicit TStageClock(TCutTimes *times) : times_(times), start_(nowTime()) {}
    void stage(const char *name) {
        const double now = nowTime();
        if (times_) times_->emplace_back(name, now - start_);
        // Reuses now, so stages join without gaps: marks at 2.0 and 2.5 after a start at 0 record
        // 2.0 and 0.5.
        start_ = now;
    }

private:
    // Not owned; null means nothing is recorded.
    TCutTimes *times_;
    double start_;
};

}  // namespace

TCutResult cutNewPuzzle(int32_t seed, TCutTimes *times) {
    TStageClock clock(times);
    TJigOpt &o = rCurJigOpt;
    o.GameSeed = seed;
    seedRandom(uint32_t(seed));
    allocJigs(o.TotalTileNum + 1);
    clock.stage("allocate");
    // The atlas's storage for a grid cut can be made while the cut runs.
    if (o.ShapeStyle >= 4) reservePieceImageStream(gridAtlasTexelBound(o));

    const bool built = o.ShapeStyle < 4 ? buildShapedPuzzle() == TShapedBuildResult::Built
                                        : buildGridPuzzle() == TGridBuildResult::Built;
    clock.stage("build");
    // Nothing is rolled back on failure: the seed and the piece table have already been replaced.
    if (!built) return TCutResult::BuildFailed;

    // Passing true drops the images of an earlier cut instead of reusing their buffers.
    if (!buildPieceImages(true)) return TCutResult::ImagesFailed;
    pProgressForm->incPos(1);
    clock.stage("images");

    const bool frame = o.BorderStyle == 1;
    for (int32_t i = 0; i < o.TotalTileNum; i++) {
        TJig &j = arJigs[i];
        j.group = i;
        j.win = 0;
        j.rot = o.Rotate ? uint8_t(randomInt(4)) : 0;
        if (frame && i == o.TotalTileNum - 1) j.rot = 0;  // the frame never turns
        j.selected = 0;
        calcJigRotSize(i);
    }
    clock.stage("setup");
    return TCutResult::Done;
}

TCutResult runNewCut(const TNewCutChoice &choice, TCutTimes *times) {
    TStageClock clock(times);
    const OMyImage *picture = miPicture.get();
    TJigOpt o{};
    o.ImageW = picture ? picture->W : 0;
    o.ImageH = picture ? picture->H : 0;
    o.FitW = o.ImageW;
    o.FitH = o.ImageH;
    o.Level = choice.level;
    o.ShapeStyle = choice.shapeStyle;
    o.BorderStyle = choice.borderStyle;
    o.Rotate = choice.rotate;
    o.SideNum = 1;
    if (!calcLevelFields(o)) return TCutResult::TooSmall;
    // Published only after the level table accepts the size, so TooSmall leaves the current
    // options untouched.
    rCurJigOpt = o;
    bEmbossStyle = choice.emboss;
    if (!miKnobGlyphs) miKnobGlyphs = newImageFromFile(resourceFolderPath() + "/" + kKnobGlyphFile, false);
    clock.stage("level");

    ProgressBarShown bar(getLangText("Prog_OpenJig"), 14);
    TCutTimes inner;
    const TCutResult result = cutNewPuzzle(choice.seed, times ? &inner : nullptr);
    // Also runs after a failure: BuildFailed still reports level, allocate and build.
    if (times) times->insert(times->end(), inner.begin(), inner.end());
    return result;
}

std::string cutResultText(TCutResult result) {
    switch (result) {
        case TCutResult::Done: return "done";
        case TCutResult::TooSmall: return "the picture is too small to cut";
        case TCutResult::BuildFailed: return "the puzzle could not be painted";
        case TCutResult::ImagesFailed: return "the piece images could not be made";
    }
    // Reached only by a value outside the enumerators.
    return "unknown result";
}
