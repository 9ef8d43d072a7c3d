// The open grid as a widget: scan, lazy pictures, clicks and double-clicks
// reported to its dialog.
#include "library/gui/open_grid.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "foundations/file_names.h"

namespace fs = std::filesystem;

namespace {

struct Listener : OOpenGridListener {
    std::vector<std::string> acted;
    int doubles = 0;
    bool openGridActed(MCOpenScrollView &, OListThumb &e) override
    {
        acted.push_back(e.sDisplayName);
        return true;
    }
    void openGridDoubleClicked(MCOpenScrollView &) override { ++doubles; }
    QMenu *showPopupMenu(MCOpenScrollView &, const std::shared_ptr<OListThumb> &) override { return nullptr; }
};

TEST(OpenGrid, LoadsPicturesAndReportsClicks)
{
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    pFileNames = &names;
    const fs::path dir = fs::path(::testing::TempDir()) / "open-grid";
    fs::create_directories(dir);
    for (const char *n : {"Aqua.tlv", "Dune.tlv", "Storm.tlv"})
        fs::copy_file(names.sDistJigsPath + n, dir / n, fs::copy_options::overwrite_existing);

    MCOpenScrollView grid(0, nullptr);
    Listener l;
    grid.listener = &l;
    // Scroll bar and frame are added so that the viewport keeps 400 pixels, enough for two columns
    // of 176 plus margins. The document of 352 is taller than 300, so the bar is needed.
    grid.resize(400 + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth(), 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The path differs from Dune.tlv in case only and must still select it.
    grid.updateListThumbs(dir.string(), "tlv", (dir / "dune.TLV").string());
    ASSERT_EQ(grid.list.count(), 3u);
    ASSERT_NE(grid.selThumb(), nullptr);
    EXPECT_EQ(grid.selThumb()->sDisplayName, "Dune");
    EXPECT_EQ(grid.documentHeight(), 2 * 168 + 16);  // two columns
    EXPECT_TRUE(grid.bReadThumbTimerActive());
    // Pictures are read from a timer, so the event loop has to run until the loader has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!grid.bReadThumbTimerActive(), 10000);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(grid.thumbAt(i)->image, nullptr);

    QWidget *vp = grid.viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, 20));  // Aqua
    EXPECT_EQ(grid.selThumb()->sDisplayName, "Aqua");
    // The cells end at 8 + 2 * 176 = 360, so x 395 hits none of them.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(395, 20));  // beside every cell: the selection again
    EXPECT_EQ(l.acted, (std::vector<std::string>{"Aqua", "Aqua"}));
    EXPECT_EQ(l.doubles, 0);
    // The second cell starts at 8 + 176, and 20 more lies inside it.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(8 + 176 + 20, 20));  // Dune
    EXPECT_EQ(grid.selThumb()->sDisplayName, "Dune");
    EXPECT_EQ(l.doubles, 1);
    // Nothing selected: a click beside the cells does nothing.
    grid.list.pSelThumb.reset();
    l.acted.clear();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, QPoint(395, 20));
    EXPECT_TRUE(l.acted.empty());
    EXPECT_EQ(l.doubles, 1);
    // Cleared before the local object it points to goes away.
    pFileNames = nullptr;
    fs::remove_all(dir);
}

TEST(OpenGrid, AFileThatDoesNotReadIsCaptionedInvalid)
{
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    pFileNames = &names;
    const fs::path dir = fs::path(::testing::TempDir()) / "open-grid-invalid";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Broken.svm") << "TOLVASLV1.0 and nothing more";

    MCOpenScrollView grid(1, nullptr);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.updateListThumbs(dir.string(), "svm", "");
    ASSERT_EQ(grid.list.count(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(!grid.bReadThumbTimerActive(), 10000);
    const OListThumb &e = *grid.thumbAt(0);
    EXPECT_TRUE(e.bUnreadable);
    EXPECT_EQ(e.image, nullptr);
    // The caption stands inside the picture's frame, on the screen (not
    // only in a fresh rendering): the failed read redraws the cell.
    auto darkOnScreen = [&] {
        const QPoint at = grid.viewport()->mapTo(&grid, QPoint(0, 0));
        const QImage shot = grid.screen()->grabWindow(grid.winId()).toImage();
        int dark = 0;
        for (int y = e.mrThumb.T + 3; y < e.mrThumb.T + e.mrThumb.H - 3; ++y)
            for (int x = e.mrThumb.L + 3; x < e.mrThumb.L + e.mrThumb.W - 3; ++x)
                dark += qGray(shot.pixel(at.x() + x, at.y() + y)) < 96;
        return dark;
    };
    // The redraw a failed read asks for is painted by the next turn of the
    // event loop; nothing else repaints the grid meanwhile.
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_GT(darkOnScreen(), 20);

    // Replaced by a readable file: the next scan tries again and the caption goes.
    fs::remove(dir / "Broken.svm");
    fs::copy_file(names.sDistJigsPath + "Aqua.tlv", dir / "Broken.svm");
    fs::last_write_time(dir / "Broken.svm", fs::file_time_type::clock::now() + std::chrono::hours(1));
    grid.updateListThumbs(dir.string(), "svm", "");
    EXPECT_FALSE(grid.thumbAt(0)->bUnreadable);
    pFileNames = nullptr;
    fs::remove_all(dir);
}

} // namespace
