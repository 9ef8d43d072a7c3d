/*
 * Starts from a state in which isAutosaveDue says yes, breaks one condition at a time and expects
 * no each time. The state is read through the globals pFileNames, pAutosave and bBusy. The first
 * two point at locals of the test, so they are cleared before it ends.
 */
#include "table/app_state.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

#include "foundations/file_names.h"
#include "table/autosave_state.h"
#include "table/play_globals.h"

namespace {

// Each condition of the autosave broken once, from a state in which the save
// is due.
TEST(AutosaveDue, EveryConditionHolds)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tolva-autosave-due";
    std::filesystem::create_directories(dir);
    const std::string temp = (dir / "tolva.svt").string();
    // An existing temporary save blocks the autosave, so one left by an interrupted run would fail
    // the very first check.
    std::filesystem::remove(temp);

    OFileNames names(TOLVA_SOURCE_RESOURCES);
    OAutosaveP autosave;
    pFileNames = &names;
    pAutosave = &autosave;
    const double now = 1000;
    auto reset = [&] {
        names.bOpen = true;
        names.sTempSolve = temp;
        autosave.bEnabled = true;
        autosave.bNeedAutoSave = true;
        autosave.dtInterval = 300;
        // Exactly one interval has passed (1000 - 700 = 300), which already counts as due; the
        // case that adds 0.5 leaves 299.5 and is refused.
        autosave.dtStart = now - 300;
        bBusy = 0;
    };
    reset();
    EXPECT_TRUE(isAutosaveDue(now));

    struct Case {
        const char *what;
        void (*breakIt)(OFileNames &, OAutosaveP &, const std::string &);
    };
    const Case cases[] = {
        {"no game open", [](OFileNames &n, OAutosaveP &, const std::string &) { n.bOpen = false; }},
        {"autosave off", [](OFileNames &, OAutosaveP &a, const std::string &) { a.bEnabled = false; }},
        {"nothing changed", [](OFileNames &, OAutosaveP &a, const std::string &) { a.bNeedAutoSave = false; }},
        {"a command runs", [](OFileNames &, OAutosaveP &, const std::string &) { bBusy = 1; }},
        {"interval not over", [](OFileNames &, OAutosaveP &a, const std::string &) { a.dtStart += 0.5; }},
        {"temporary save file", [](OFileNames &, OAutosaveP &, const std::string &t) {
             std::FILE *f = std::fopen(t.c_str(), "wb");
             // A failed assertion returns from this lambda only; the loop goes on.
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        c.breakIt(names, autosave, temp);
        EXPECT_FALSE(isAutosaveDue(now));
        std::filesystem::remove(temp);
    }
    // The last case broke nothing but the file, now removed, so the null pointer alone turns the
    // answer to no.
    pAutosave = nullptr;
    EXPECT_FALSE(isAutosaveDue(now));
    pFileNames = nullptr;
    EXPECT_FALSE(isAutosaveDue(now));
    bBusy = 0;
    std::filesystem::remove_all(dir);
}

} // namespace
