/*
 * Swaps process-wide UI objects for local ones and checks the effect. Message and question calls
 * go to the host set by setUiHost, and progress calls reach the bar that pProgressForm points to.
 * Passing null to either setter brings the default object back, which must happen before a local
 * replacement leaves scope. The default bar is shared state, so its test ends by hiding it.
 */
#include "foundations/interaction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

// Prefixes the text with the kind of box, so one vector comparison checks routing, text and order
// together.
struct RecordingHost : OUiHost {
    std::vector<std::string> shown;
    int answer = 1;
    void showMessage(const std::string &text) override { shown.push_back("msg:" + text); }
    int askYesNo(const std::string &text) override { shown.push_back("yn:" + text); return answer; }
    int askYesNoCancel(const std::string &text) override { shown.push_back("ync:" + text); return answer; }
    int askOkCancel(const std::string &text) override { shown.push_back("oc:" + text); return answer; }
};

TEST(UiHost, DefaultHostLogsAndAnswersTheEscapeButton)
{
    LogCapture log;
    showMessage("Finding first edge failed!");
    EXPECT_EQ(askYesNo("q1"), 2);
    EXPECT_EQ(askYesNoCancel("q2"), 3);
    EXPECT_EQ(askOkCancel("q3"), 2);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "Finding first edge failed!");
    EXPECT_NE(log.lines[2].find("q2"), std::string::npos);
}

TEST(UiHost, InstalledHostReceivesEveryBoxUntilReset)
{
    RecordingHost host;
    // The default host answers 2 to the first and third question, so a 3 there can only come from
    // this host.
    host.answer = 3;
    setUiHost(&host);
    showMessage("a");
    EXPECT_EQ(askYesNo("b"), 3);
    EXPECT_EQ(askYesNoCancel("c"), 3);
    EXPECT_EQ(askOkCancel("d"), 3);
    setUiHost(nullptr);
    EXPECT_EQ(askYesNo("e"), 2);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"msg:a", "yn:b", "ync:c", "oc:d"}));
}

TEST(Progress, BareBarKeepsItsValueWithinZeroToMax)
{
    OProgress &bar = *pProgressForm;
    bar.showBar("Prog_OpenJig", 14);
    EXPECT_TRUE(bar.isShown());
    EXPECT_EQ(bar.pos(), 0);
    for (int i = 0; i < 6; ++i)
        bar.incPos(1);
    EXPECT_EQ(bar.pos(), 6);
    bar.updateBar(4); // a builder going back to the start of an attempt
    EXPECT_EQ(bar.pos(), 4);
    // 4 + 20 would be 24, so the bar stops at its maximum of 14.
    bar.incPos(20);
    EXPECT_EQ(bar.pos(), 14);
    bar.setPos(-3);
    EXPECT_EQ(bar.pos(), 0);
    bar.showBar("again", 7); // restarting a shown bar empties it
    EXPECT_EQ(bar.pos(), 0);
    EXPECT_EQ(bar.maxPos(), 7);
    bar.hideBar();
    EXPECT_FALSE(bar.isShown());
}

TEST(Progress, ShownGuardHidesTheInstalledBarOnEveryExit)
{
    OProgress mine;
    setProgressForm(&mine);
    try {
        ProgressBarShown shown("Prog_SaveSolve", 4);
        EXPECT_TRUE(mine.isShown());
        pProgressForm->incPos(1);
        throw std::runtime_error("RES_ERR");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(mine.isShown());
    // Hiding does not reset the value: the step made before the throw is still there.
    EXPECT_EQ(mine.pos(), 1);
    setProgressForm(nullptr);
    EXPECT_NE(pProgressForm, &mine);
    EXPECT_NE(pProgressForm, nullptr);
}

} // namespace
