// The application's game-files host: the thumbnail copy the dialogs show.
#include "app/gui/game_files_gui.h"

#include <gtest/gtest.h>

TEST(GameFilesHost, KeepsAPlatformCopyOfTheThumbnail) {
    installGameFilesHost();
    miThumb = newImageAlpha(30, 20, false);
    setPixelRGB(*miThumb, 4, 5, 0x0000FF);
    gameFilesHost().thumbChanged();
    ASSERT_EQ(nsiThumb.size(), QSize(30, 20));
    EXPECT_EQ(nsiThumb.pixelColor(4, 5), QColor(255, 0, 0));
    // The copy stays when the game's image goes, until the host is told.
    setPixelRGB(*miThumb, 4, 5, 0x00FF00);
    EXPECT_EQ(nsiThumb.pixelColor(4, 5), QColor(255, 0, 0));
    miThumb.reset();
    gameFilesHost().thumbChanged();
    EXPECT_TRUE(nsiThumb.isNull());
    setGameFilesHost(nullptr);
}
