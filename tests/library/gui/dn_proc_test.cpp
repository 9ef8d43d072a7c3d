// The download protocol against servers on 127.0.0.1: the three modes, the
// questions on failure, Stop, and servers that lie, stall or break off. Every
// case checks what arrived in the data folder and that nothing else did.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

#include "app/settings.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "library/gui/dn_proc.h"
#include "tests/library/gui/dn_test_server.h"
#include "tests/support/dn_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;

namespace {

// Keeps the calls in the order they came. Nothing clears the records between downloads of one
// test, so checks look at the last value or expect the sum of several downloads.
struct RecordingView : ODnView {
    void selectThumb(const ODnListThumbPtr &e) override { selected.push_back(e->sDisplayName); }
    void progressReset() override {}
    void progressSet(double p) override { progress.push_back(p); }
    void updateConnectComps(bool c) override { connected.push_back(c); }
    void thumbsChanged() override { ++changes; }
    void sourceSwitched() override { ++switched; }
    std::vector<std::string> selected;
    // Percentages from 0 to 100, or a negative value while the length of the body is unknown.
    std::vector<double> progress;
    std::vector<bool> connected;
    int changes = 0, switched = 0;
};

const QByteArray kInfo = "ext: rar\n";

QByteArray qbytes(const std::vector<uint8_t> &v)
{
    // This constructor copies the bytes, so the result stays valid after the vector is gone.
    return QByteArray(reinterpret_cast<const char *>(v.data()), static_cast<qsizetype>(v.size()));
}

QByteArray archiveOf(const std::string &title, const std::vector<uint8_t> &jig)
{
    return qbytes(dntest::serverArchive(title, jig));
}

// The address of Kite's archive on host.
std::string redirectUrl(const std::string &host)
{
    return "http://" + host + "/tolva/jigsaws_yem/Kite.rar";
}
DnTestServer::Route redirect(const std::string &host)
{
    // The values go by position, so those between the empty body and the target address have to be
    // spelled out. The last one is where the reply sends the client.
    return {302, {}, DnTestServer::Mode::Normal, 512, 10, false, {}, QByteArray::fromStdString(redirectUrl(host))};
}
// The same port on another loopback address.
std::string otherAddress(const std::string &host)
{
    return "127.0.0.2" + host.substr(host.find(':'));
}

// Each test gets its own data folder, two servers offering the same good files, and a downloader
// that starts on the first server. The globals for file names, texts and source are pointed at
// this object's members, so tests change them through the members or put them back themselves.
class DnProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serverA.listening() && serverB.listening());
        // The counter keeps the tests of one process apart. It starts again at zero in the next
        // process, so a folder of the same name may be left over and is removed first.
        root = fs::path(::testing::TempDir()) / ("dnproc-" + std::to_string(++runs));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        names = std::make_unique<OFileNames>(TOLVA_SOURCE_RESOURCES);
        names->setSJigsPath((root / "data").string());
        names->setSFirstDownloadJig("");
        pFileNames = names.get();
        // The pointer stays on this member for the whole test, so a later setDict changes the
        // texts without touching the pointer.
        pLang = &lang;
        lang.setDict({{"MS_DownloadFail", "fail: %@"},
                      {"MS_InvalidUrl", "invalid: %@"},
                      {"MS_CantCopyJig", "cannot copy %@"},
                      {"Q_OverwriteFile", "replace %@?"},
                      {"Q_TryAnotherDnSrc", "switch %@ to %@?"},
                      {"MS_DnNoEntry", "%@: no entry %@"},
                      {"MS_DnCantUnpack", "%@: cannot unpack %@"},
                      {"MS_DnNotJigsaw", "%@: %@ is no jigsaw"},
                      {"MS_DnBadInfo", "unreadable info"},
                      {"MS_DnTooLarge", "larger than %@"},
                      {"MS_DnRedirect", "sent on to %@, not %@"},
                      {"MS_NetTimeout", "nothing for %@ s [%@]"},
                      {"MS_SizeKB", "%@ KB"}});
        proc = std::make_unique<ODnProc>(&view);
        // The order matters for the question after a failed information file: with the first
        // server as source, the second is the one offered.
        proc->arSources = {serverA.host(), serverB.host()};
        // Long enough for a loaded machine, short for the stalling server.
        proc->iTransferTimeoutMs = 4000;
        // This global outlives a test, and a test may leave it on the second server's address.
        sDnSrc = serverA.host();
        // Forgets the archive extension read earlier, so the next download has to request info.dat
        // first.
        resetDnInfo();
        for (const char *t : {"Autumn", "By the Water", "Kite"}) {
            // In an assignment the right side is evaluated first since C++17, so the map does not
            // yet hold the new title when its size is read. The three jigsaws get the numbers 0, 1
            // and 2 and can be told apart.
            jigs[t] = dntest::jigsawBytes(64, 48, static_cast<int>(jigs.size()));
            auto e = std::make_shared<ODnListThumb>();
            e->sDisplayName = t;
            e->sJigAbsPath = names->sJigsPath + "/" + t + ".tlv";
            list.push_back(e);
            // Both servers serve the same bytes, so one expected value fits whichever source a
            // jigsaw came from. Routes carry the plain name with its spaces, and the recorded
            // requests are compared in that form.
            for (DnTestServer *s : {&serverA, &serverB})
                s->route(QString::fromStdString(std::string(t) + ".rar"), archiveOf(t, jigs[t]));
        }
        serverA.route("info.dat", kInfo);
        serverB.route("info.dat", kInfo);
    }
    void TearDown() override
    {
        // The downloader goes first, while the texts and file names it may use are still reachable
        // through the globals.
        proc.reset();
        pLang = nullptr;
        pFileNames = nullptr;
        // Every address a test used stays on this machine.
        EXPECT_EQ(sDnSrc.rfind("127.0.0.1:", 0), 0u) << sDnSrc;
        fs::remove_all(root);
    }

    ODnListThumb &entry(size_t i) { return static_cast<ODnListThumb &>(*list[i]); }
    // An empty data folder: every jigsaw new.
    void clearData()
    {
        // The files and the marks change together, because the marks tell the downloader what is
        // missing. The remembered archive extension and the name of the first downloaded jigsaw
        // are left as they are.
        fs::remove_all(root / "data");
        fs::create_directories(root / "data");
        for (size_t i = 0; i < list.size(); ++i)
            entry(i).bNewJig = true;
    }
    void makePresent(size_t i, const std::vector<uint8_t> &bytes)
    {
        // Writes the file and clears the mark in one step, so that the list agrees with the
        // folder.
        writeFileBytes(entry(i).sJigAbsPath, bytes);
        entry(i).bNewJig = false;
    }
    // Runs the event loop until the download has stopped (20 seconds at most).
    bool waitIdle()
    {
        QElapsedTimer t;
        t.start();
        // The servers and the client need the event loop to make progress, so waiting means
        // running it in slices of up to 20 ms. A download that hangs makes the result false
        // instead of blocking the test run.
        while (proc->isDownloading && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !proc->isDownloading;
    }
    bool download(int32_t mode, int sel = -1)
    {
        // A negative index passes a null entry, meaning that nothing is selected. Any other index
        // must lie within the list. A download that is refused at once counts as idle, so the
        // result says that it ended, not that it succeeded.
        proc->startDownload(mode, list, sel < 0 ? OThumbEntryPtr() : list[size_t(sel)]);
        return waitIdle();
    }
    // The files of the data folder, by name.
    std::set<std::string> dataFiles()
    {
        std::set<std::string> out;
        for (const auto &e : fs::directory_iterator(root / "data"))
            out.insert(e.path().filename().string());
        return out;
    }

    static inline int runs = 0;
    // Members are destroyed in reverse order, so the downloader, declared further down, goes
    // before the view it points to and before the servers.
    DnTestServer serverA, serverB;
    fs::path root;
    std::unique_ptr<OFileNames> names;
    OLangP lang{OFileNames(TOLVA_SOURCE_RESOURCES)};
    RecordingView view;
    ScriptedBoxes boxes;
    std::unique_ptr<ODnProc> proc;
    std::vector<OThumbEntryPtr> list;
    std::map<std::string, std::vector<uint8_t>> jigs;
};

TEST_F(DnProcTest, EachModeFetchesItsJigsawsIntoTheDataFolder)
{
    // Another picture size than the served jigsaws, so old and new bytes cannot be equal.
    const auto old = dntest::jigsawBytes(40, 30, 9);
    struct Case {
        const char *name;
        int32_t mode;
        int sel;
        std::vector<size_t> present; // already in the data folder (with old bytes)
        bool infoFetched;            // an earlier download of this showing read info.dat
        std::vector<int> answers;
        // The exact requests in order. An empty list demands that the server is not contacted at
        // all.
        QStringList requests;
        std::vector<std::string> shown;
        // The first title here is also the one whose path must be remembered as the first
        // download.
        std::vector<std::string> replaced; // titles whose file holds the served bytes afterwards
    } cases[] = {
        {"new: only the missing ones", DN_MODE_NEW, -1, {1}, false, {},
         {"info.dat", "Autumn.rar", "Kite.rar"}, {"MS_Done"}, {"Autumn", "Kite"}},
        {"new: a second download of the showing", DN_MODE_NEW, -1, {0}, true, {},
         {"By the Water.rar", "Kite.rar"}, {"MS_Done"}, {"By the Water", "Kite"}},
        {"new: none missing", DN_MODE_NEW, -1, {0, 1, 2}, false, {}, {}, {"MS_NoNewJigs"}, {}},
        {"all: replaces what is there", DN_MODE_ALL, -1, {2}, false, {},
         {"info.dat", "Autumn.rar", "By the Water.rar", "Kite.rar"}, {"MS_Done"},
         {"Autumn", "By the Water", "Kite"}},
        {"selected: a name with spaces, no message", DN_MODE_SELECTED, 1, {}, false, {},
         {"info.dat", "By the Water.rar"}, {}, {"By the Water"}},
        {"selected and present: Cancel sends nothing", DN_MODE_SELECTED, 0, {0}, false, {2}, {},
         {"replace Autumn?"}, {}},
        {"selected and present: Ok replaces it", DN_MODE_SELECTED, 0, {0}, false, {1},
         {"info.dat", "Autumn.rar"}, {"replace Autumn?"}, {"Autumn"}},
        {"selected: nothing selected", DN_MODE_SELECTED, -1, {}, false, {}, {}, {"MS_SelJigsaw"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        for (size_t i : c.present)
            makePresent(i, old);
        // Each case starts without knowledge of the archive extension. The two assignments below
        // stand in for an earlier download, after which the first request must be an archive and
        // not info.dat.
        resetDnInfo();
        if (c.infoFetched) {
            bDnInfoFetched = true;
            sDnArchiveExt = "rar";
        }
        names->setSFirstDownloadJig("");
        serverA.requests.clear();
        boxes.said.clear();
        // The answers are used up in order: 1 stands for Ok or Yes, 2 for Cancel or No.
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        // Fatal, because a download still running would mix its requests and files into the next
        // case.
        ASSERT_TRUE(download(c.mode, c.sel));
        EXPECT_EQ(serverA.requests, c.requests);
        EXPECT_EQ(boxes.said, c.shown);
        std::set<std::string> expectFiles;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string &t = entry(i).sDisplayName;
            const bool replaced = std::count(c.replaced.begin(), c.replaced.end(), t) > 0;
            // A jigsaw is there if it arrived now or was there before. With By the Water present
            // and the new ones fetched, all three files exist, but By the Water must still hold
            // its old bytes.
            const bool present = replaced || std::count(c.present.begin(), c.present.end(), i) > 0;
            EXPECT_EQ(entry(i).bNewJig, !present) << t;
            if (present) {
                expectFiles.insert(t + ".tlv");
                EXPECT_EQ(readFileBytes(entry(i).sJigAbsPath), replaced ? jigs[t] : old) << t;
            }
        }
        // Nothing else: no temporary body, no info.dat.
        EXPECT_EQ(dataFiles(), expectFiles);
        // The first jigsaw that arrived is remembered by its full path, and the path stays empty
        // if none did.
        const std::string first = c.replaced.empty() ? "" : names->sJigsPath + "/" + c.replaced.front() + ".tlv";
        EXPECT_EQ(names->sFirstDownloadJig, first);
        EXPECT_FALSE(proc->hasRequest());
    }
}

TEST_F(DnProcTest, FailuresAskAndLoseNothing)
{
    using Mode = DnTestServer::Mode;
    const auto old = dntest::jigsawBytes(40, 30, 9);
    const QByteArray kite = archiveOf("Kite", jigs["Kite"]);
    // 200 KB exceed both the 64 KB limit of the information file and the 4096 bytes some cases set
    // for archives. Appended to a sound archive they leave its start intact, so the size alone is
    // the reason for refusal.
    QByteArray big(200 * 1024, 'x');
    struct Case {
        const char *name;
        std::function<void()> setUp; // routes of serverA beyond the good ones
        std::vector<int> answers;
        QStringList requests;
        std::vector<std::string> shown; // "*" matches any one text
        std::set<std::string> arrived;  // titles whose served jigsaw arrived
    } cases[] = {
        {"info.dat CRLF, extension in capitals",
         [&] { serverA.route("info.dat", QByteArray("other: x\r\next: \t RAR \r\n")); }, {},
         {"info.dat", "Kite.rar"}, {}, {"Kite"}},
        {"info.dat LFCR", [&] { serverA.route("info.dat", QByteArray("other: x\n\rext: rar\n\r")); }, {},
         {"info.dat", "Kite.rar"}, {}, {"Kite"}},
        {"info.dat missing: No to the other source", [&] { serverA.route("info.dat", {404, "gone"}); }, {2},
         {"info.dat"}, {"*", "switch " + serverA.host() + " to " + serverB.host() + "?"}, {}},
        {"info.dat without ext", [&] { serverA.route("info.dat", QByteArray("<html>oops</html>")); }, {2},
         {"info.dat"}, {"fail: unreadable info", "*"}, {}},
        {"info.dat too large", [&] { serverA.route("info.dat", {200, big, Mode::NoLength}); }, {2}, {"info.dat"},
         {"fail: larger than 64 KB", "*"}, {}},
        {"archive without a length", [&] { serverA.route("Kite.rar", {200, kite, Mode::NoLength}); }, {},
         {"info.dat", "Kite.rar"}, {}, {"Kite"}},
        {"archive cut short, with a length", [&] { serverA.route("Kite.rar", {200, kite, Mode::CloseMidBody}); },
         {}, {"info.dat", "Kite.rar"}, {"*"}, {}},
        {"archive cut short, no length",
         [&] { serverA.route("Kite.rar", {200, kite.left(kite.size() / 2), Mode::NoLength}); }, {},
         {"info.dat", "Kite.rar"}, {"Kite: cannot unpack Kite.tlv", "fail: cannot copy Kite"}, {}},
        {"archive stalls", [&] { serverA.route("Kite.rar", {200, kite, Mode::Stall, 100}); }, {},
         {"info.dat", "Kite.rar"}, {"fail: nothing for 4 s [5]"}, {}},
        {"archive too large", [&] {
             // No length is declared here, so the limit can take effect only while the body is
             // coming in. The next case sends the same bytes with a length.
             proc->iMaxArchiveBytes = 4096;
             serverA.route("Kite.rar", {200, kite + big, Mode::NoLength});
         }, {}, {"info.dat", "Kite.rar"}, {"fail: larger than 4 KB"}, {}},
        {"archive declares too large a body", [&] {
             proc->iMaxArchiveBytes = 4096;
             serverA.route("Kite.rar", {200, kite + big});
         }, {}, {"info.dat", "Kite.rar"}, {"fail: larger than 4 KB"}, {}},
        {"archive without the jigsaw",
         [&] { serverA.route("Kite.rar", archiveOf("Other", jigs["Kite"])); }, {}, {"info.dat", "Kite.rar"},
         {"Kite: no entry Kite.tlv", "fail: cannot copy Kite"}, {}},
        {"a sound header with a damaged picture",
         [&] { serverA.route("Kite.rar", archiveOf("Kite", dntest::damagedPictureJigsawBytes())); }, {},
         {"info.dat", "Kite.rar"}, {"Kite: Kite.tlv is no jigsaw", "fail: cannot copy Kite"}, {}},
        {"sent on to another server", [&] { serverA.route("Kite.rar", redirect(serverB.host())); }, {},
         {"info.dat", "Kite.rar"},
         {"fail: sent on to " + redirectUrl(serverB.host()) + ", not " + serverA.host()}, {}},
        {"sent on to another address of this machine",
         [&] { serverA.route("Kite.rar", redirect(otherAddress(serverA.host()))); }, {}, {"info.dat", "Kite.rar"},
         {"fail: sent on to " + redirectUrl(otherAddress(serverA.host())) + ", not " + serverA.host()}, {}},
        {"sent on within the source", [&] {
             // A relative target is resolved against the address of the request and so stays on
             // the same source. The escaped space arrives at the server decoded, which is why the
             // route below has a plain one.
             serverA.route("Kite.rar", {302, {}, Mode::Normal, 512, 10, false, {}, "Kite%20again.rar"});
             serverA.route("Kite again.rar", kite);
         }, {}, {"info.dat", "Kite.rar", "Kite again.rar"}, {}, {"Kite"}},
        {"archive is an error page", [&] { serverA.route("Kite.rar", {500, "oops"}); }, {},
         {"info.dat", "Kite.rar"}, {"*"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        makePresent(2, old); // Kite is there and must survive a failed download
        // Undoes what the case before may have replaced. The case's own setup has to run after
        // these resets, or they would wipe it out.
        serverA.route("info.dat", kInfo);
        serverA.route("Kite.rar", kite);
        proc->iMaxArchiveBytes = kDnArchiveMaxBytes;
        c.setUp();
        resetDnInfo();
        sDnSrc = serverA.host();
        serverA.requests.clear();
        serverB.requests.clear();
        boxes.said.clear();
        // Ok to replacing Kite, then the case's answers.
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        // Added after the assignment, which would otherwise discard it. Answers of {2} thus become
        // {1, 2}: Ok to replacing the file, then No to the other source.
        boxes.answers.push_front(1);
        ASSERT_TRUE(download(DN_MODE_SELECTED, 2));
        EXPECT_EQ(serverA.requests, c.requests);
        // Holds for two reasons: the question about the other source is answered with No, and a
        // redirect to that server must not be followed.
        EXPECT_TRUE(serverB.requests.isEmpty());
        // One more than the case lists, for the question about replacing Kite. The check is fatal
        // because the loop below indexes by the case's count.
        ASSERT_EQ(boxes.said.size(), c.shown.size() + 1) << boxes.said.back();
        EXPECT_EQ(boxes.said[0], "replace Kite?");
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // The star leaves the wording open, but the message still has to be there, since the
            // count was checked above.
            if (c.shown[i] != "*") {
                EXPECT_EQ(boxes.said[i + 1], c.shown[i]);
            }
        }
        const bool arrived = c.arrived.count("Kite") > 0;
        EXPECT_EQ(readFileBytes(entry(2).sJigAbsPath), arrived ? jigs["Kite"] : old);
        // The same single name whether the old file survived or a new one took its place, so a
        // leftover temporary file shows up here.
        EXPECT_EQ(dataFiles(), std::set<std::string>{"Kite.tlv"});
        EXPECT_FALSE(proc->hasRequest());
        // Whatever the outcome, the last thing the view was told must be that the connection has
        // ended.
        EXPECT_EQ(view.connected.back(), false);
    }
}

TEST_F(DnProcTest, QuestionsLeadToTheOtherSourceAndTheNextJigsaw)
{
    // A failed information file: Yes switches to the other source.
    serverA.route("info.dat", {404, "gone"});
    boxes.answers = {1};
    ASSERT_TRUE(download(DN_MODE_NEW));
    EXPECT_EQ(serverA.requests, QStringList{"info.dat"});
    // The information read from one source does not serve for another, so the second server is
    // asked for info.dat before the archives.
    EXPECT_EQ(serverB.requests, (QStringList{"info.dat", "Autumn.rar", "By the Water.rar", "Kite.rar"}));
    EXPECT_EQ(sDnSrc, serverB.host());
    EXPECT_EQ(view.switched, 1);
    EXPECT_EQ(boxes.said.back(), "MS_Done");

    // A failed archive in the middle asks; Yes goes on; a failed last one does not ask.
    clearData();
    // The source and its archive extension stay remembered from the first download, so the list
    // expected below has no info.dat.
    serverB.requests.clear();
    serverB.route("By the Water.rar", {404, "gone"});
    serverB.route("Kite.rar", {404, "gone"});
    boxes.said.clear();
    // One answer is enough for two failures, because the question is asked after the second jigsaw
    // and not after the last.
    boxes.answers = {1};
    ASSERT_TRUE(download(DN_MODE_ALL));
    EXPECT_EQ(serverB.requests, (QStringList{"Autumn.rar", "By the Water.rar", "Kite.rar"}));
    ASSERT_EQ(boxes.said.size(), 3u);
    // The fixture's dictionary has no entry for this key, so the key itself appears as the text.
    // The three messages are the first failure, this question and the second failure.
    EXPECT_EQ(boxes.said[1], "Q_TryNextJigsaw");
    EXPECT_EQ(dataFiles(), std::set<std::string>{"Autumn.tlv"});
    // The view's record covers both downloads of this test, hence each title twice. Failed jigsaws
    // are selected too, because selection does not wait for success.
    EXPECT_EQ(view.selected, (std::vector<std::string>{"Autumn", "By the Water", "Kite", "Autumn",
                                                       "By the Water", "Kite"}));
}

TEST_F(DnProcTest, ABadHostSendsNothing)
{
    // A space, a path with a query, a user part and an empty host. None may reach the network, and
    // the message shows the address with the host exactly as given.
    for (const char *host : {"bad host", "127.0.0.1:1/x?", "user@127.0.0.1", ""}) {
        sDnSrc = host;
        boxes.said.clear();
        ASSERT_TRUE(download(DN_MODE_ALL));
        EXPECT_EQ(boxes.said, std::vector<std::string>{"invalid: http://" + std::string(host) +
                                                        "/tolva/jigsaws_yem/info.dat"});
        EXPECT_FALSE(proc->hasRequest());
    }
    EXPECT_TRUE(serverA.requests.isEmpty());
    EXPECT_TRUE(serverB.requests.isEmpty());
    // TearDown demands a loopback address with a port, which the empty host of the last round is
    // not.
    sDnSrc = serverA.host();
}

TEST_F(DnProcTest, StopEndsQuietlyAndTheNextDownloadIsNotDisturbed)
{
    // The first part of the archive, and the rest never.
    DnTestServer::Route slow{200, archiveOf("Autumn", jigs["Autumn"]), DnTestServer::Mode::Trickle, 64, 20};
    // While the gate stays false the rest is held back, so the archive cannot complete before Stop
    // is pressed.
    slow.gate = [] { return false; };
    serverA.route("Autumn.rar", slow);
    // Started directly, because the helper would wait for the end of the download.
    proc->startDownload(DN_MODE_SELECTED, list, list[0]);
    QElapsedTimer t;
    t.start();
    // Until part of the archive has come.
    auto partly = [&] { return !view.progress.empty() && view.progress.back() > 0 && view.progress.back() < 100; };
    // Also ends when the download stops early or after 20 seconds. The assertion that follows then
    // fails instead of testing Stop on an idle downloader.
    while (!partly() && proc->isDownloading && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(partly());
    // The dialog's Stop.
    proc->bStopDn = true;
    proc->stopDownloading(true);
    // Checked before the event loop runs again, so stopping must be complete when the call
    // returns.
    EXPECT_FALSE(proc->isDownloading);
    EXPECT_FALSE(proc->hasRequest());
    // At once a new download of a jigsaw that comes quickly.
    serverA.route("Autumn.rar", archiveOf("Autumn", jigs["Autumn"]));
    ASSERT_TRUE(download(DN_MODE_SELECTED, 0));
    // Let whatever the cancelled reply still had to say arrive.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Neither the stopped download nor the successful one may say anything: a selected jigsaw that
    // arrives is not announced.
    EXPECT_TRUE(boxes.said.empty()) << boxes.said.front();
    EXPECT_EQ(readFileBytes(entry(0).sJigAbsPath), jigs["Autumn"]);
    EXPECT_EQ(dataFiles(), std::set<std::string>{"Autumn.tlv"});
    // The information file was read before Stop and is still known, so it is requested once while
    // the archive is requested twice.
    EXPECT_EQ(serverA.requests, (QStringList{"info.dat", "Autumn.rar", "Autumn.rar"}));
}

TEST_F(DnProcTest, ABodyWithoutALengthShowsABusyBar)
{
    // The rest of the archive only once the bar has shown its first part.
    auto unknown = [&] { return std::count_if(view.progress.begin(), view.progress.end(), [](double p) { return p < 0; }) > 0; };
    DnTestServer::Route r{200, archiveOf("Kite", jigs["Kite"]), DnTestServer::Mode::Trickle, 100, 10, true};
    // The gate opens once a negative progress value has been recorded. If the bar did not turn
    // busy, the rest of the archive would not come and the comparison of the file would fail.
    r.gate = unknown;
    serverA.route("Kite.rar", r);
    ASSERT_TRUE(download(DN_MODE_SELECTED, 2));
    EXPECT_EQ(readFileBytes(entry(2).sJigAbsPath), jigs["Kite"]);
    EXPECT_TRUE(unknown());
}

TEST_F(DnProcTest, ABodyWithoutALengthStopsAtTheCap)
{
    // A server that would send 96 MiB without a length while the game's
    // thread is busy for a second: the client must not take it all in.
    constexpr uint64_t kFlood = uint64_t(96) << 20;
    DnFloodServer flood(kFlood);
    ASSERT_TRUE(flood.listening());
    sDnSrc = flood.host();
    // Marks the information as read, so the very first request is for the archive that floods.
    bDnInfoFetched = true;
    sDnArchiveExt = "rar";
    proc->iMaxArchiveBytes = 64 * 1024;
    clearData();
    // Clearing the folder marked Kite as new, so no question about replacing it comes before the
    // request.
    proc->startDownload(DN_MODE_SELECTED, list, list[2]);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(boxes.said, std::vector<std::string>{"fail: larger than 64 KB"});
    EXPECT_TRUE(dataFiles().empty());
    // What the network took: the cap, the client's small buffer and the
    // sockets' buffers, far from the whole flood.
    EXPECT_LT(flood.sent(), kFlood / 3) << flood.sent();
    sDnSrc = serverA.host();
}

TEST_F(DnProcTest, FailuresSpeakThePlayersLanguage)
{
    using Mode = DnTestServer::Mode;
    const QByteArray kite = archiveOf("Kite", jigs["Kite"]);
    // Port 0 lets the system pick a free port. Closing the server afterwards leaves an address
    // where nobody listens, so a connection is refused. The port has to be read before closing,
    // since a closed server reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string closedHost = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();
    struct Case {
        const char *name;
        std::function<void()> setUp;
    } cases[] = {
        {"connection refused", [&] { sDnSrc = closedHost; }},
        {"status", [&] { serverA.route("Kite.rar", {500, "oops"}); }},
        {"declared too large", [&] {
             // The cap is 262144 bytes and the filler alone has 307200, so the declared length is
             // already too large. This is case 2, which the last check looks up by index.
             proc->iMaxArchiveBytes = 256 * 1024;
             serverA.route("Kite.rar", {200, kite + QByteArray(300 * 1024, 'x')});
         }},
        {"closed mid-body", [&] { serverA.route("Kite.rar", {200, kite, Mode::CloseMidBody}); }},
        {"stalled", [&] { serverA.route("Kite.rar", {200, kite, Mode::Stall, 100}); }},
        {"sent on to another server", [&] { serverA.route("Kite.rar", redirect(serverB.host())); }},
        {"no jigsaw", [&] { serverA.route("Kite.rar", archiveOf("Kite", dntest::damagedPictureJigsawBytes())); }},
    };
    // By language, then by case in the order of the table, then the messages of that case.
    std::map<std::string, std::vector<std::vector<std::string>>> said;
    for (const char *language : {"english", "german"}) {
        std::string error;
        auto dict = readStringsFile(std::string(TOLVA_SOURCE_RESOURCES) + "/language/" + language + ".lng", &error);
        ASSERT_TRUE(dict) << error;
        // Replaces the fixture's short texts with the real language file, through the object the
        // global already points to.
        lang.setDict(std::move(*dict));
        // Shorter than the fixture's limit, because the stalled case waits it out once for each
        // language.
        proc->iTransferTimeoutMs = 1000;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            // With Kite marked new there is no question about replacing it, so the cases need no
            // scripted answers.
            clearData();
            serverA.route("Kite.rar", kite);
            sDnSrc = serverA.host();
            proc->iMaxArchiveBytes = kDnArchiveMaxBytes;
            c.setUp();
            // With the information already known, each failure concerns the archive. Otherwise a
            // refused connection would already fail on info.dat and lead to the question about the
            // other source.
            bDnInfoFetched = true;
            sDnArchiveExt = "rar";
            boxes.said.clear();
            ASSERT_TRUE(download(DN_MODE_SELECTED, 2));
            // Fatal, because the last check reads the first message of a case without testing for
            // an empty list.
            ASSERT_FALSE(boxes.said.empty());
            for (const std::string &m : boxes.said) {
                EXPECT_EQ(m.find("MS_"), std::string::npos) << m;
                EXPECT_EQ(m.find("%@"), std::string::npos) << m;
            }
            said[language].push_back(boxes.said);
        }
    }
    // Messages are compared pair by pair, which relies on a case raising the same messages in the
    // same order in both languages. Equal texts would mean that one file lacks its own
    // translation.
    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t k = 0; k < said["english"][i].size(); ++k)
            EXPECT_NE(said["english"][i][k], said["german"][i][k]) << said["english"][i][k];
    // The cap reads as a size.
    EXPECT_NE(said["english"][2][0].find("256 KB"), std::string::npos) << said["english"][2][0];
    sDnSrc = serverA.host();
}

} // namespace
