// The Game and Pockets commands on a game in play, through their menu items
// and toolbar buttons.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/commands.h"
#include "app/game_files.h"
#include "app/gui/app_delegate.h"
#include "app/gui/main_form.h"
#include "builder/jig_options.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/gui/message_boxes.h"
#include "foundations/interaction.h"
#include "modal_helper.h"
#include "started_app.h"
#include "table/app_state.h"
#include "table/glass.h"
#include "table/piece_ops.h"
#include "table/play_globals.h"
#include "table/windows.h"

namespace {

class Commands : public StartedApp {
protected:
    static bool openSmallGame()
    {
        const std::string path = pFileNames->sDistJigsPath + "Ladybird.tlv";
        rOpenJigOpt = TJigOpt{};
        rOpenJigOpt.Level = 13;
        rOpenJigOpt.ShapeStyle = 4;
        rOpenJigOpt.FitToScreen = 1;
        const bool ok = readJigHeader(path, false) && calcLevelFields(rOpenJigOpt) && newGameFromJig(path) &&
                        pFileNames->bOpen;
        pMainForm->validateCommands();
        return ok;
    }
};

TEST_F(Commands, GameCommandsWaitForAGameAndThenWork)
{
    // No game: the game commands are disabled, and a stale call does nothing.
    for (int item : {19, 21, 25, 26, 27, 28, 29, 31, 35})
        EXPECT_FALSE(arMainMenuItems[item]->isEnabled()) << item;
    EXPECT_TRUE(arMainMenuItems[1]->isEnabled());
    pMainForm->MenuGameThumb();
    pMainForm->MenuPocketsPocket(0);
    EXPECT_FALSE(getWinByIndex(MW_THUMB)->bVisible);
    EXPECT_FALSE(getWinByIndex(MW_POCKET)->bVisible);

    ASSERT_TRUE(openSmallGame());
    EXPECT_TRUE(arMainMenuItems[21]->isEnabled());
    EXPECT_FALSE(arMainMenuItems[35]->isEnabled());  // no pocket shown yet
    EXPECT_FALSE(arToolbarItems[14]->isEnabled());   // nothing selected

    // The thumbnail comes up at the top left.
    arMainMenuItems[21]->trigger();
    EXPECT_TRUE(getWinByIndex(MW_THUMB)->bVisible);
    EXPECT_EQ(getWinByIndex(MW_THUMB)->mrWin.L, 0);
    EXPECT_EQ(getWinByIndex(MW_THUMB)->mrWin.T, 0);
    arToolbarItems[5]->trigger();
    EXPECT_FALSE(getWinByIndex(MW_THUMB)->bVisible);

    // Pocket 2 from its toolbar button, pocket 1 from its item; then Tile.
    arToolbarItems[10]->trigger();
    arMainMenuItems[31]->trigger();
    EXPECT_TRUE(getWinByIndex(MW_POCKET + 1)->bVisible);
    EXPECT_TRUE(getWinByIndex(MW_POCKET)->bVisible);
    EXPECT_TRUE(arMainMenuItems[31]->isChecked());
    EXPECT_TRUE(arMainMenuItems[35]->isEnabled());
    arMainMenuItems[35]->trigger();
    const TMyRect a = getWinByIndex(MW_POCKET)->mrWin, b = getWinByIndex(MW_POCKET + 1)->mrWin;
    EXPECT_EQ(a.L, iViewW - iViewW / 4);
    EXPECT_EQ(a.T, 0);
    EXPECT_EQ(b.T, iViewH / 2);

    // Select all on side 0, then Arrange is possible.
    setActiveWin(getWinByIndex(MW_SIDE0));
    arMainMenuItems[25]->trigger();
    EXPECT_TRUE(bHasSelection);
    EXPECT_TRUE(arMainMenuItems[26]->isEnabled());
    EXPECT_TRUE(arToolbarItems[14]->isEnabled());

    // Gather: a piece carried into a pocket comes back to side 0; the pockets close.
    arJigs[0].win = MW_POCKET;
    EXPECT_TRUE(withModal([] { arMainMenuItems[27]->trigger(); },
                          [](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); }));
    for (int32_t i = 0; i < jigCount(); ++i)
        EXPECT_EQ(arJigs[size_t(i)].win, MW_SIDE0);
    EXPECT_FALSE(bHasSelection);
    EXPECT_FALSE(getWinByIndex(MW_POCKET)->bVisible);
    EXPECT_FALSE(getWinByIndex(MW_POCKET + 1)->bVisible);
    EXPECT_FALSE(arMainMenuItems[31]->isChecked());
    EXPECT_FALSE(arMainMenuItems[35]->isEnabled());

    // Glass on and off.
    arToolbarItems[15]->trigger();
    EXPECT_TRUE(pGlass->win->bVisible);
    arMainMenuItems[28]->trigger();
    EXPECT_FALSE(pGlass->win->bVisible);

    // The second side, then back; single-window mode takes the sides' items away.
    arToolbarItems[8]->trigger();
    EXPECT_EQ(iCurSide, 1);
    EXPECT_TRUE(arMainMenuItems[20]->isChecked());
    arMainMenuItems[19]->trigger();
    EXPECT_EQ(iCurSide, 0);
    EXPECT_TRUE(arMainMenuItems[19]->isChecked());
}

} // namespace
