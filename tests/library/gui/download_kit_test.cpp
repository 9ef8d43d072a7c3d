// The download server kit end to end: make-server.sh builds the server's
// folder from the project's pictures, serve.py serves it on 127.0.0.1, and the
// download dialog fetches every jigsaw from it; then the server stops cleanly
// on SIGTERM.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>

#include "app/game_files.h"
#include "app/settings.h"
#include "foundations/file_names.h"
#include "library/gui/download_form.h"
#include "table/play_globals.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;

namespace {

// The project root is the parent of the resources folder. The macro must carry no trailing slash,
// since parent_path() would then strip only the slash and the tool scripts below would not be
// found.
const std::string kSource = fs::path(TOLVA_SOURCE_RESOURCES).parent_path().string();

TEST(DownloadKit, TheServedKitGivesEveryJigsaw)
{
    const fs::path root = fs::path(::testing::TempDir()) / "download-kit";
    // A port file left by an aborted run would end the wait below at once with a stale port, so
    // the folder starts out empty.
    fs::remove_all(root);
    fs::create_directories(root / "data");

    QProcess make;
    make.start("bash", {QString::fromStdString(kSource + "/tools/jigsaws/make-server.sh"),
                        QString::fromStdString((root / "server").string()), TOLVA_BINARY_DIR});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    const QString portFile = QString::fromStdString((root / "port").string());
    QProcess serve;
    serve.start("python3", {QString::fromStdString(kSource + "/tools/jigsaws/serve.py"),
                            QString::fromStdString((root / "server").string()), "--port-file", portFile});
    QElapsedTimer t;
    t.start();
    // The port is not known beforehand; the script reports it through this file. After 20 s the
    // loop gives up, the open below fails and the script's error output is shown.
    while (!QFile::exists(portFile) && t.elapsed() < 20000)
        QTest::qWait(50);
    QFile f(portFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << serve.readAllStandardError().toStdString();
    // toInt() gives 0 for text that is no number, so the next check also catches an empty file.
    const int port = f.readAll().trimmed().toInt();
    ASSERT_GT(port, 0);

    OFileNames names(TOLVA_SOURCE_RESOURCES);
    names.setSJigsPath((root / "data").string());
    names.setSSettings((root / "data" / "settings.dat").string());
    // The global points at a local object, so it is reset before the test ends.
    pFileNames = &names;
    sDnSrc = "127.0.0.1:" + std::to_string(port);
    ScriptedBoxes boxes;
    createDownloadForm();
    // Both entries name the local server, so either choice leads to 127.0.0.1.
    pDnProc->arSources = {sDnSrc, sDnSrc};
    pDownloadForm->showForm(false);
    pDownloadForm->o_Mode->setCurrentIndex(DN_MODE_ALL);
    QTest::mouseClick(pDownloadForm->o_ButDownload, Qt::LeftButton);
    t.restart();
    // qWait keeps the event loop running, which lets the download go on while the test waits.
    while (pDnProc->isDownloading && t.elapsed() < 120000)
        QTest::qWait(20);
    // Exactly one box is expected, so an extra error box fails here as well as a timeout without
    // the final one.
    EXPECT_EQ(boxes.said, std::vector<std::string>{"MS_Done"});

    // Every thumbnail's jigsaw arrived, and each reads as a jigsaw with its picture.
    size_t count = 0;
    // The names come from the thumbnails: a picture with the stem Aqua demands Aqua.tlv.
    for (const auto &e : fs::directory_iterator(names.sThumbPath)) {
        const std::string path = names.sJigsPath + "/" + e.path().stem().string() + ".tlv";
        ASSERT_TRUE(readJigHeader(path, false)) << path;
        TFileSource src(path);
        TJigHeader header;
        parseJigHeader(src, header, false);
        TJigBody body;
        EXPECT_NO_THROW(parseJigBody(src, header.BodyPos, header.W, header.H, body)) << path;
        ++count;
    }
    // Without the fixed number an empty thumbnail folder would pass the loop unchecked.
    EXPECT_EQ(count, 14u);
    // Equal counts mean that nothing else, such as a partial download, lies beside the jigsaws.
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(root / "data"), fs::directory_iterator())),
              count);
    boxes.answers = {2};
    pDownloadForm->hideForm();
    EXPECT_EQ(bBusy, 0);
    freeDownloadForm();
    pFileNames = nullptr;

    ::kill(static_cast<pid_t>(serve.processId()), SIGTERM);
    ASSERT_TRUE(serve.waitForFinished(20000));
    // A process killed by the signal itself would count as CrashExit, so NormalExit shows that the
    // script handled SIGTERM and ended by its own code.
    EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.exitCode(), 0);
    EXPECT_TRUE(serve.readAllStandardOutput().contains("Stopped."));
    fs::remove_all(root);
}

} // namespace
