// The player's road to more jigsaws: the project's download server kit is
// built and served on 127.0.0.1, the settings file points the game at it as
// the README says, and from the start-up's open dialog the player goes to the
// download dialog, fetches every new jigsaw, closes it, takes the offer of the
// first one and plays it. Then the server stops on SIGTERM.
#include <QApplication>
#include <QProcessEnvironment>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <cstdlib>

#include "app/game_files.h"
#include "app/gui/app_delegate.h"
#include "app/gui/file_flows.h"
#include "app/gui/main_form.h"
#include "foundations/gui/form_kit.h"
#include "app/settings.h"
#include "builder/jig_options.h"
#include "foundations/file_names.h"
#include "library/dn_info.h"
#include "library/gui/dn_proc.h"
#include "library/gui/download_form.h"
#include "library/gui/open_form.h"
#include "modal_helper.h"
#include "table/app_state.h"
#include "table/play_globals.h"
#include "tests/library/gui/dn_test_server.h"
#include "tests/support/dn_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;

namespace {

const std::string kSource = fs::path(TOLVA_SOURCE_RESOURCES).parent_path().string();

class DownloadRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        bSkipStartupOpen = false;
        std::error_code ec;
        fs::remove_all(dataFolderPath(), ec);
        fs::create_directories(dataFolderPath());
        root = fs::path(::testing::TempDir()) / "download-road";
        fs::remove_all(root, ec);
        fs::create_directories(root);
    }
    void TearDown() override
    {
        if (serve.state() != QProcess::NotRunning) {
            serve.kill();
            serve.waitForFinished(5000);
        }
        bSkipStartupOpen = true;
        bAppStarted = 0;
        bBusy = 0;
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Builds the kit's folder and serves it; the port, 0 on failure.
    int startServer()
    {
        QProcess make;
        make.start("bash", {QString::fromStdString(kSource + "/tools/jigsaws/make-server.sh"),
                            QString::fromStdString((root / "server").string()), TOLVA_BINARY_DIR});
        if (!make.waitForFinished(120000) || make.exitCode() != 0)
            return 0;
        const QString portFile = QString::fromStdString((root / "port").string());
        serve.start("python3", {QString::fromStdString(kSource + "/tools/jigsaws/serve.py"),
                                QString::fromStdString((root / "server").string()), "--port-file", portFile});
        if (!QTest::qWaitFor([&] { return QFile::exists(portFile); }, 20000))
            return 0;
        QFile f(portFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    fs::path root;
    QProcess serve;
    ScriptedBoxes boxes;
};

TEST_F(DownloadRoad, FromTheOpenDialogToANewJigsawInPlay)
{
    const int port = startServer();
    ASSERT_GT(port, 0);
    const std::string source = "127.0.0.1:" + std::to_string(port);
    {
        std::ofstream s(dataFolderPath() + "/settings.dat");
        s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
          << "    <key>DnSrc</key><string>" << source << "</string>\n"
          << "    <key>FirstSetDefaultDnSrc</key><string>0</string>\n</dict>\n</plist>\n";
    }

    MCAppDelegate delegate;
    delegate.loadInterface();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pMainWindow));
    // The start-up's open dialog: the player asks for more jigsaws.
    bool acted = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (acted || !pOpenForm || w != pOpenForm->o_Window || !w->isVisible())
            return;
        acted = true;
        QTest::mouseClick(pOpenForm->o_ButExtra, Qt::LeftButton);
    });
    poll.start();
    delegate.applicationDidFinishLaunching();
    poll.stop();
    ASSERT_TRUE(acted);
    EXPECT_EQ(sDnSrc, source);

    // The download dialog comes up as a modal session over the game.
    ASSERT_TRUE(QTest::qWaitFor([] { return pDownloadForm->o_Window->isVisible(); }, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDownloadForm->o_Window));
    EXPECT_EQ(QApplication::activeModalWidget(), pDownloadForm->o_Window);
    EXPECT_EQ(bBusy, 1);
    EXPECT_EQ(pDownloadForm->o_Mode->currentIndex(), DN_MODE_NEW);
    QTest::mouseClick(pDownloadForm->o_ButDownload, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !pDnProc->isDownloading; }, 120000));
    EXPECT_EQ(boxes.said, std::vector<std::string>{"The download is complete."});
    const std::string first = pFileNames->sJigsPath + "/Autumn.tlv";
    EXPECT_EQ(pFileNames->sFirstDownloadJig, first);
    // Every thumbnail's jigsaw arrived, and each reads as a jigsaw with its picture.
    size_t count = 0;
    for (const auto &e : fs::directory_iterator(pFileNames->sThumbPath)) {
        const std::string path = pFileNames->sJigsPath + "/" + e.path().stem().string() + ".tlv";
        TFileSource src(path);
        TJigHeader header;
        parseJigHeader(src, header, true);
        TJigBody body;
        EXPECT_NO_THROW(parseJigBody(src, header.BodyPos, header.W, header.H, body)) << path;
        ++count;
    }
    EXPECT_EQ(count, 14u);

    // Close offers the first jigsaw; the open dialog comes with it chosen, and
    // the player starts it with few pieces.
    boxes.answers = {1};
    const bool opened = withModal([] { QTest::mouseClick(pDownloadForm->o_ButExit, Qt::LeftButton); },
                                  [&](QWidget *dialog) {
                                      EXPECT_EQ(sOpenFileName, first);
                                      EXPECT_EQ(pOpenForm->o_JigsScrollView->list.count(), 12u + 14u);
                                      QTest::keyClick(dialog, Qt::Key_Return);
                                      QTest::keyClick(pOpenForm->o_SizeSlider, Qt::Key_End);
                                      QTest::keyClick(dialog, Qt::Key_Return);
                                  });
    EXPECT_TRUE(opened);
    EXPECT_EQ(boxes.said.back(), "Open the first downloaded jigsaw now?");
    EXPECT_FALSE(pDownloadForm->o_Window->isVisible());
    ASSERT_TRUE(pFileNames->bOpen);
    EXPECT_EQ(pFileNames->sJigName, "Autumn");
    EXPECT_GT(rCurJigOpt.TotalTileNum, 0);
    EXPECT_EQ(bBusy, 0);
    EXPECT_TRUE(delegate.applicationShouldTerminate());

    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(20000));
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_TRUE(serve.readAllStandardOutput().contains("Stopped."));
}

// The child's part of the test below: a download of Kite from the source it
// is given into the data folder it is given, until it is killed.
void downloadUntilKilled(const std::string &dataFolder, const std::string &source)
{
    OFileNames names(TOLVA_SOURCE_RESOURCES);
    names.setSJigsPath(dataFolder);
    pFileNames = &names;
    sDnSrc = source;
    bDnInfoFetched = true;
    sDnArchiveExt = "rar";
    struct : ODnView {
        void selectThumb(const ODnListThumbPtr &) override {}
        void progressReset() override {}
        void progressSet(double) override {}
        void updateConnectComps(bool) override {}
        void thumbsChanged() override {}
        void sourceSwitched() override {}
    } view;
    ODnProc proc(&view);
    auto kite = std::make_shared<ODnListThumb>();
    kite->sDisplayName = "Kite";
    kite->sJigAbsPath = dataFolder + "/Kite.tlv";
    // Mode all: the jigsaw already there is replaced without a question.
    proc.startDownload(DN_MODE_ALL, {kite}, kite);
    QTest::qWaitFor([&] { return !proc.isDownloading; }, 30000);
}

// The files of the folder whose names start with a dot, by name.
std::vector<std::string> hiddenFiles(const std::string &folder)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.')
            out.push_back(e.path().filename().string());
    return out;
}

TEST_F(DownloadRoad, AKilledDownloadLeavesNothingAfterTheNextStart)
{
    if (const char *data = std::getenv("TOLVA_DN_CHILD_DATA")) {
        downloadUntilKilled(data, std::getenv("TOLVA_DN_CHILD_SOURCE"));
        return;
    }
    // The server sends the head of Kite's archive and then nothing, so the
    // download stays in the middle of its body until the program is killed.
    DnTestServer server;
    ASSERT_TRUE(server.listening());
    server.route("Kite.rar", {200, QByteArray(256 * 1024, 'k'), DnTestServer::Mode::Stall, 32 * 1024});
    const std::string data = dataFolderPath();
    const std::vector<uint8_t> kite = dntest::jigsawBytes(40, 30, 5);
    writeFileBytes(data + "/Kite.tlv", kite);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOLVA_DN_CHILD_DATA", QString::fromStdString(data));
    env.insert("TOLVA_DN_CHILD_SOURCE", QString::fromStdString(server.host()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DownloadRoad.AKilledDownloadLeavesNothingAfterTheNextStart"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Until part of the body is in the data folder.
    auto bodyArrived = [&] {
        for (const std::string &n : hiddenFiles(data))
            if (fs::file_size(data + "/" + n) > 0)
                return true;
        return false;
    };
    const bool arrived = QTest::qWaitFor(bodyArrived, 30000);
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(arrived) << child.readAllStandardOutput().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(server.requests, QStringList{"Kite.rar"});
    const std::vector<std::string> left = hiddenFiles(data);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFileBytes(data + "/Kite.tlv"), kite);

    // The next start takes the leftover and nothing else.
    bSkipStartupOpen = true;
    {
        MCAppDelegate delegate;
        delegate.loadInterface();
        delegate.applicationDidFinishLaunching();
        EXPECT_TRUE(hiddenFiles(data).empty()) << left.front();
        EXPECT_EQ(readFileBytes(data + "/Kite.tlv"), kite);
        EXPECT_TRUE(delegate.applicationShouldTerminate());
    }
}

} // namespace
