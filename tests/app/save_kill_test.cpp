// Saves of a 3999-piece game stopped by SIGKILL at random moments: a child
// process saves again and again while the test kills it after a random delay,
// then loads what the kill left. Every file must be one whole game, the one
// before the interrupted save or the one after it, never a mix of both, on
// every save path: the update of the state part in place, the full write
// through the temporary file, and the refresh of the autosave file that a
// manual full save makes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "app/game_files.h"
#include "foundations/log.h"
#include "foundations/utils.h"
#include "table/autosave_state.h"
#include "tests/support/test_game.h"

namespace fs = std::filesystem;

namespace {

// What the saving child tells the test through memory both share.
struct TChildState {
    std::atomic<int64_t> gen{0};     // the generation being saved or last saved
    std::atomic<int32_t> saving{0};  // 1 while inside saveSolveFile
    std::atomic<int32_t> failed{0};  // a save that reported failure
    char lastLog[512] = {};          // the child's last log line
};

TChildState *gState = nullptr;
std::string gLastLog;  // the test process's own last log line

// A generation of the game: every piece's x holds it; on the full-write path
// the seed alternates with it, so that each save finds another game at the
// target and writes it whole.
void setGeneration(int64_t gen, bool alternateSeed) {
    for (int32_t i = 0; i < rCurJigOpt.TotalTileNum; ++i) arJigs[size_t(i)].x = int32_t(gen % 1000000);
    if (alternateSeed) rCurJigOpt.GameSeed = 5000 + int32_t(gen % 2);
}

// The generation a saved game holds, or -1 when it is torn: its piece
// records from different generations, or its seed from another one than its
// records.
int64_t generationOf(const TSolveHeader &h, const TSolveBody &b, bool alternateSeed) {
    const int32_t x = b.jigs.front().x;
    for (const TJig &j : b.jigs)
        if (j.x != x) return -1;
    if (alternateSeed && h.seed != 5000 + x % 2) return -1;
    return x;
}

class SaveKill : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tolva-kill-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        pAutosave = &autosave;
        createPlayWins();
        setLogSink([](const std::string &line) { gLastLog = line; });
        TTestGameSpec spec;
        spec.W = 1116;
        spec.H = 516;
        spec.cols = 93;
        spec.rows = 43;
        spec.rotate = false;
        makeTestGame(spec);
        ASSERT_EQ(rCurJigOpt.TotalTileNum, 3999);
        void *m = ::mmap(nullptr, sizeof(TChildState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        state = gState = new (m) TChildState;
    }
    void TearDown() override {
        ::munmap(state, sizeof(TChildState));
        freePlayWins();
        setLogSink({});
        pAutosave = nullptr;
        pFileNames = nullptr;
        names.reset();
        freeJigs();
        fs::remove_all(dir);
    }

    // Saves generation after generation to path until killed (or a bound
    // passes); never returns.
    [[noreturn]] void saveForever(const std::string &path, int64_t firstGen, bool alternateSeed, bool manual) {
        setLogSink([](const std::string &line) {
            std::snprintf(gState->lastLog, sizeof gState->lastLog, "%s", line.c_str());
        });
        for (int64_t gen = firstGen; gen < firstGen + 100000; ++gen) {
            setGeneration(gen, alternateSeed);
            state->gen = gen;
            state->saving = 1;
            // Manual saves, or autosaves and manual saves by turns.
            const bool ok = saveSolveFile(path, manual ? false : gen % 2 == 0);
            state->saving = 0;
            if (!ok) state->failed = 1;
        }
        ::_exit(0);
    }

    // Loads a result with the game's own loader and tells its generation.
    int64_t loadGeneration(const std::string &path, bool alternateSeed) {
        if (!readSolveHeader(path, false) || !loadSolveBody(path)) return -2;
        TSolveHeader h;
        TSolveBody b;
        TFileSource src(path);
        parseSolveHeader(src, h, false);
        parseSolveBody(src, h, b);
        return generationOf(h, b, alternateSeed);
    }

    struct TTally {
        int trials = 0, midSave = 0;
    };

    // Runs kill trials until maxTrials or the time budget is spent. Each
    // checks the files named; the first of them is the save target.
    TTally run(const std::vector<std::string> &files, bool alternateSeed, bool manual, int maxTrials,
               double seconds) {
        std::mt19937 rng(20261219);
        std::uniform_int_distribution<int> delayUs(0, 60000);
        TTally t;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int64_t gen = 1000;
        while (t.trials < maxTrials && std::chrono::steady_clock::now() < end) {
            const int64_t before = gen;
            state->gen = before;
            state->saving = 0;
            state->failed = 0;
            state->lastLog[0] = 0;
            const pid_t child = ::fork();
            if (child == 0) saveForever(files.front(), before + 1, alternateSeed, manual);
            EXPECT_GT(child, 0);
            if (child <= 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ++t.trials;
            if (state->saving) ++t.midSave;
            EXPECT_EQ(state->failed.load(), 0) << "a save failed without being stopped: " << state->lastLog;
            const int64_t reached = state->gen;
            for (const std::string &f : files) {
                const int64_t g = loadGeneration(f, alternateSeed);
                // The last whole save or the one in progress, never a mix.
                EXPECT_TRUE(g == reached || g == reached - 1 || (reached == before && g == before))
                    << fs::path(f).filename() << " holds " << g << " after a kill while saving " << reached
                    << " (trial " << t.trials << "; last log line: " << gLastLog << ")";
                if (::testing::Test::HasFailure()) return t;
            }
            // The next trial starts from what the target holds now.
            gen = loadGeneration(files.front(), alternateSeed) + 1;
            setGeneration(gen, alternateSeed);
            EXPECT_TRUE(saveSolveFile(files.front(), true));
            for (size_t k = 1; k < files.size(); ++k) EXPECT_TRUE(saveSolveFile(files[k], true));
            EXPECT_EQ(loadGeneration(files.front(), alternateSeed), gen);
        }
        return t;
    }

    // After the kills only the game files and the leftovers of the stopped
    // saves are in the data folder, and start-up's clean-up takes the latter
    // (but for any whose process number a running process has taken since).
    void expectOnlyGameFilesAfterCleanUp(const std::vector<std::string> &files) {
        removeStaleReplaceFiles(pFileNames->sJigsPath);
        OFileNames again(TOLVA_SOURCE_RESOURCES);  // discards tolva.svt
        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(pFileNames->sJigsPath)) {
            const std::string name = e.path().filename().string();
            if (std::find(files.begin(), files.end(), e.path().string()) != files.end()) continue;
            const size_t dash = name.rfind('-'), dot = name.rfind('.', dash);
            const pid_t pid = dash != std::string::npos && dot != std::string::npos
                                  ? pid_t(std::atol(name.substr(dot + 1, dash - dot - 1).c_str()))
                                  : 0;
            if (pid > 0 && ::kill(pid, 0) == 0) continue;
            left.push_back(name);
        }
        EXPECT_EQ(left, std::vector<std::string>{});
    }

    fs::path dir;
    std::unique_ptr<OFileNames> names;
    OAutosaveP autosave;
    TChildState *state = nullptr;
};

TEST_F(SaveKill, AnUpdateInPlaceLeavesTheOldGameOrTheNewOne) {
    const std::string path = pFileNames->sJigsPath + "/inplace.svm";
    setGeneration(1000, false);
    ASSERT_TRUE(saveSolveFile(path, true));
    const TTally t = run({path}, false, false, 60, 25.0);
    std::printf("[ kill test ] in place: %d trials, %d killed inside a save\n", t.trials, t.midSave);
    EXPECT_GT(t.midSave, 0);
    expectOnlyGameFilesAfterCleanUp({path});
}

TEST_F(SaveKill, AFullWriteAndTheAutosaveRefreshLeaveWholeGames) {
    // Each save finds the other seed's game at the target: a full write
    // through the temporary file, which as a manual save also refreshes the
    // autosave file by a copy.
    const std::string path = pFileNames->sJigsPath + "/full.svm";
    setGeneration(1000, true);
    ASSERT_TRUE(saveSolveFile(path, true));
    ASSERT_TRUE(saveSolveFile(pFileNames->sAutoSaved, true));
    const TTally t = run({path, pFileNames->sAutoSaved}, true, true, 40, 25.0);
    std::printf("[ kill test ] full write and autosave refresh: %d trials, %d killed inside a save\n", t.trials,
                t.midSave);
    EXPECT_GT(t.midSave, 0);
    expectOnlyGameFilesAfterCleanUp({path, pFileNames->sAutoSaved});
}

}  // namespace
