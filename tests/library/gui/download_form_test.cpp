// The download dialog as the player meets it: shown as a modal session that
// returns at once, the grid of the shipped thumbnails with a checkmark on the
// jigsaws already present, Download and Stop through the buttons, and the
// questions and the settings on Close.
#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/lang.h"
#include "library/gui/download_form.h"
#include "table/play_globals.h"
#include "tests/library/gui/dn_test_server.h"
#include "tests/support/dn_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;

namespace {

QByteArray qbytes(const std::vector<uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
}

class DownloadFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening() && other.listening());
        root = fs::path(::testing::TempDir()) / "download-form";
        fs::remove_all(root);
        fs::create_directories(root / "data");
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        names->setSJigsPath((root / "data").string());
        names->setSSettings((root / "data" / "settings.dat").string());
        pFileNames = names.get();
        for (const auto &e : fs::directory_iterator(names->sThumbPath))
            titles.push_back(e.path().stem().string());
        std::sort(titles.begin(), titles.end());
        for (size_t i = 0; i < titles.size(); ++i) {
            jigs.push_back(dntest::jigsawBytes(64, 48, int(i)));
            server.route(QString::fromStdString(titles[i] + ".rar"), qbytes(dntest::serverArchive(titles[i], jigs[i])));
        }
        server.route("info.dat", QByteArray("ext: rar\n"));
        sDnSrc = server.host();
        bBusy = 0;
        createDownloadForm();
        pDnProc->arSources = {server.host(), other.host()};
        form = pDownloadForm;
    }
    void TearDown() override
    {
        freeDownloadForm();
        pFileNames = nullptr;
        EXPECT_EQ(sDnSrc.rfind("127.0.0.1:", 0), 0u) << sDnSrc;
        fs::remove_all(root);
    }
    bool waitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (pDnProc->isDownloading && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !pDnProc->isDownloading;
    }
    // Whether the grid shows the checkmark on the entry's cell: an opaque
    // pixel of the mark, as drawn on the screen.
    bool checkmarkShown(size_t i)
    {
        const ODnListThumbPtr e = form->o_ScrollView->thumbAt(i);
        form->o_ScrollView->select(e);
        form->o_ScrollView->scrollSelectionToVisible();
        const QImage shot = form->o_View->grab().toImage();
        const int dy = e->mrThumb.T - form->o_ScrollView->documentVisibleRect().T;
        const QPoint at(5, 14); // on the mark's green disc
        const QColor want = form->p_nsiCheckmark.pixelColor(at);
        const QColor got = shot.pixelColor(e->mrThumb.L + at.x(), dy + at.y());
        return std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                   std::abs(got.blue() - want.blue()) < 12;
    }
    size_t indexOf(const std::string &title)
    {
        return size_t(std::find(titles.begin(), titles.end(), title) - titles.begin());
    }

    DnTestServer server, other;
    fs::path root;
    std::unique_ptr<OFileNames> names;
    std::vector<std::string> titles;
    std::vector<std::vector<uint8_t>> jigs;
    ScriptedBoxes boxes;
    MCDownload *form = nullptr;
};

TEST_F(DownloadFormTest, DownloadsTheNewJigsawsAndMarksThem)
{
    ASSERT_EQ(titles.size(), 14u);
    const size_t kite = indexOf("Kite");
    const auto old = dntest::jigsawBytes(40, 30, 99);
    writeFileBytes(names->sJigsPath + "/Kite.tlv", old);

    // The modal session: showForm returns with the dialog up and the game busy.
    form->showForm(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->o_Window));
    EXPECT_TRUE(form->o_Window->isVisible());
    EXPECT_EQ(form->o_Window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(bBusy, 1);
    EXPECT_EQ(form->o_Mode->currentIndex(), DN_MODE_NEW);
    ASSERT_EQ(form->o_ScrollView->list.count(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(form->o_ScrollView->thumbAt(i)->sDisplayName, titles[i]);
        EXPECT_EQ(form->o_ScrollView->thumbAt(i)->bNewJig, i != kite) << titles[i];
    }
    EXPECT_TRUE(checkmarkShown(kite));
    EXPECT_FALSE(checkmarkShown(0));
    EXPECT_TRUE(form->o_ButDownload->isEnabled());
    EXPECT_FALSE(form->o_ButStop->isEnabled());

    QTest::mouseClick(form->o_ButDownload, Qt::LeftButton);
    EXPECT_FALSE(form->o_ButExit->isEnabled());
    EXPECT_TRUE(form->o_ButStop->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(boxes.said, std::vector<std::string>{"MS_Done"});
    EXPECT_EQ(server.requests.size(), 14); // info.dat and the 13 new ones
    EXPECT_FALSE(server.requests.contains("Kite.rar"));
    // The jigsaws and nothing else: no temporary file is left.
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(root / "data"))
        files += e.path().extension() == ".tlv" ? 1 : 100;
    EXPECT_EQ(files, titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_FALSE(form->o_ScrollView->thumbAt(i)->bNewJig) << titles[i];
        EXPECT_EQ(readFileBytes(names->sJigsPath + "/" + titles[i] + ".tlv"), i == kite ? old : jigs[i]);
    }
    EXPECT_TRUE(checkmarkShown(0));
    EXPECT_TRUE(form->o_ButExit->isEnabled());
    EXPECT_EQ(form->o_Progress->value(), 0);

    // Close: the first jigsaw is offered; Cancel still ends the session.
    EXPECT_EQ(names->sFirstDownloadJig, names->sJigsPath + "/" + titles[0] + ".tlv");
    boxes.said.clear();
    boxes.answers = {2};
    QTest::mouseClick(form->o_ButExit, Qt::LeftButton);
    EXPECT_EQ(boxes.said, std::vector<std::string>{"Q_OpenFirstJigsaw"});
    EXPECT_FALSE(form->o_Window->isVisible());
    EXPECT_EQ(bBusy, 0);
    EXPECT_FALSE(fs::exists(names->sSettings)); // the source did not change

    // A later showing refreshes the marks and fetches info.dat again.
    fs::remove(names->sJigsPath + "/" + titles[0] + ".tlv");
    form->showForm(false);
    EXPECT_TRUE(form->o_ScrollView->thumbAt(0)->bNewJig);
    EXPECT_EQ(names->sFirstDownloadJig, "");
    server.requests.clear();
    boxes.said.clear();
    QTest::mouseClick(form->o_ButDownload, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.requests, (QStringList{"info.dat", QString::fromStdString(titles[0] + ".rar")}));
    form->hideForm();
}

TEST_F(DownloadFormTest, StopAndASwitchedSourceKeptOnClose)
{
    // The first source has no list; the player switches to the other one,
    // whose first archive trickles until Stop.
    server.route("info.dat", {404, "gone"});
    other.route("info.dat", QByteArray("ext: rar\n"));
    DnTestServer::Route slow{200, qbytes(dntest::serverArchive(titles[0], jigs[0])), DnTestServer::Mode::Trickle,
                             64, 20};
    slow.gate = [] { return false; };
    other.route(QString::fromStdString(titles[0] + ".rar"), slow);
    form->showForm(false);
    form->o_Mode->setCurrentIndex(DN_MODE_ALL);
    boxes.answers = {1};
    QTest::mouseClick(form->o_ButDownload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form->o_Progress->value() > 0, 20000);
    EXPECT_EQ(sDnSrc, other.host());
    ASSERT_TRUE(form->o_ButStop->isEnabled());
    QTest::mouseClick(form->o_ButStop, Qt::LeftButton);
    EXPECT_FALSE(pDnProc->isDownloading);
    EXPECT_TRUE(form->o_ButExit->isEnabled());
    EXPECT_EQ(form->o_Progress->value(), 0);
    ASSERT_EQ(boxes.said.size(), 2u); // the failure and the question, nothing after Stop
    EXPECT_EQ(fs::directory_iterator(root / "data"), fs::directory_iterator());

    // Escape closes it like Close; nothing arrived, so nothing is offered.
    boxes.said.clear();
    QTest::keyClick(form->o_Window, Qt::Key_Escape);
    EXPECT_FALSE(form->o_Window->isVisible());
    EXPECT_TRUE(boxes.said.empty());
    EXPECT_EQ(bBusy, 0);
    const auto settings = readFileBytes(names->sSettings);
    EXPECT_NE(std::string(settings.begin(), settings.end()).find(other.host()), std::string::npos);
}

} // namespace
