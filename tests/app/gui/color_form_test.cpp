// The background dialog as the player uses it: its two layouts, the colour
// under the mouse, and Cancel after several clicks.
#include "app/gui/color_form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "modal_helper.h"
#include "table/autosave_state.h"
#include "table/backgrounds.h"
#include "table/game_state.h"
#include "table/windows.h"

namespace {

class ColorForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        pFileNames = names.get();
        // The global points into the fixture itself, so TearDown has to clear it before the
        // fixture goes.
        pAutosave = &autosave;
        createPlayWins();
        iTableW = 640;
        iTableH = 480;
        rBkgColors = TBkgColors{};
        rBkgColors.All = 0x00C0C0;
        // Window 2 gets a colour of its own, so a restore that painted all six alike would be
        // noticed.
        for (int i = 0; i < 6; ++i)
            rBkgColors.Win[i] = i == 2 ? 0x0000E0u : 0x00C0C0u;
        applyAllBkgColors();
    }
    void TearDown() override
    {
        freeBkgPicture();
        freePlayWins();
        pAutosave = nullptr;
        pFileNames = nullptr;
    }
    std::unique_ptr<OFileNames> names;
    OAutosaveP autosave;
};

// Without the picture strip the window is 103 pixels shorter (503 to 400), and the buttons move up
// by the same amount (459 to 356).
TEST_F(ColorForm, OneWindowHasNoPicturesAndAShorterWindow)
{
    MCColor all;
    all.initForm(0x00C0C0, true, QStringLiteral("All"), -1);
    EXPECT_EQ(all.o_Window->size(), QSize(595, 503));
    ASSERT_NE(all.o_BkgPic, nullptr);
    EXPECT_EQ(all.o_ButOk->geometry(), QRect(341, 459, 120, 32));

    MCColor one;
    one.initForm(0x0000E0, false, QStringLiteral("One"), 2);
    EXPECT_EQ(one.o_Window->size(), QSize(595, 400));
    EXPECT_EQ(one.o_BkgPic, nullptr);
    EXPECT_EQ(one.o_ButOk->geometry(), QRect(341, 356, 120, 32));
    EXPECT_EQ(one.o_ButCancel->geometry(), QRect(461, 356, 120, 32));
    EXPECT_EQ(one.o_Window->windowTitle(), QStringLiteral("One"));
}

TEST_F(ColorForm, ThePointPaneShowsTheColourUnderTheMouse)
{
    MCColor f;
    f.initForm(0x00C0C0, true, QStringLiteral("All"), -1);
    // A child widget counts as visible only while its window is shown, so the pane checks need the
    // real window up.
    f.o_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.o_Window));
    // Leaving first gives a known start, with the pane hidden wherever the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.o_Gamma, &leave);
    EXPECT_FALSE(f.o_PointCol->isVisible());
    const QPointF at(10, 280);
    QMouseEvent move(QEvent::MouseMove, at, f.o_Gamma->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.o_Gamma, &move);
    EXPECT_TRUE(f.o_PointCol->isVisible());
    int32_t r, g, b;
    gammaColorAt(10, 280, r, g, b);
    // Red sits in the lowest byte: r 0x12, g 0x34 and b 0x56 make 0x563412.
    EXPECT_EQ(f.choice()->FPointColor, r | g << 8 | b << 16);
    QApplication::sendEvent(f.o_Gamma, &leave);
    EXPECT_FALSE(f.o_PointCol->isVisible());
    f.o_Window->hide();
}

TEST_F(ColorForm, CancelAfterSeveralClicksRestoresEveryBackground)
{
    const TBkgColors before = rBkgColors;
    // Counts the steps that took effect at once on the table; each of the three clicks adds 1 when
    // its check holds.
    int seen = 0;
    const int32_t r = runBkgChoice(-1, [&] {
        MCColor f;
        f.initForm(int32_t(rBkgColors.All), true, QStringLiteral("All"), -1);
        int result = -1;
        withModal([&] { result = f.showForm(); }, [&](QWidget *) {
            QTest::mouseClick(f.o_Pal, Qt::LeftButton, {}, QPoint(10, 10));
            seen += bkgWinValue(4) == PalColors[0];
            // Pictures are 67 pixels apart from x 6, so number 5 starts at 341 and the click lands
            // at 361, 20 pixels inside it.
            QTest::mouseClick(f.o_BkgPic, Qt::LeftButton, {}, QPoint(6 + 67 * 5 + 20, 30));
            // A picture is stored as kBkgPicFirst plus its number in place of a colour, and the
            // selected colour pane hides meanwhile.
            seen += bkgWinValue(2) == kBkgPicFirst + 5 && !f.o_SelCol->isVisible();
            QTest::mouseClick(f.o_Gamma, Qt::LeftButton, {}, QPoint(200, 60));
            // Picking a colour again after a picture has to bring the pane back, along with the
            // mark on the gamma field.
            seen += f.o_SelCol->isVisible() && f.choice()->marks.mrGammaSel.W == 5;
            f.o_ButCancel->click();
        });
        return result;
    });
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(std::memcmp(&rBkgColors, &before, sizeof before), 0);
    // Each window keeps its own copy of the colour, so restoring rBkgColors alone would not be
    // enough.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(getWinByIndex(i)->lBkgColor, int32_t(before.Win[i])) << i;
    // A cancelled choice must not leave the game marked as needing a save.
    EXPECT_FALSE(autosave.bNeedSave);
}

} // namespace
