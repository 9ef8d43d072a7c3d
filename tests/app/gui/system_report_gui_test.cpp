// The system report from the Help menu: written into the data folder with
// this machine's values and opened; a target that cannot be written is
// neither reported as written nor opened, and the player is told why.
#include "app/gui/system_report_gui.h"

#include <QOpenGLWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings.h"
#include "foundations/file_names.h"
#include "foundations/gui/gl_context.h"
#include "foundations/log.h"
#include "tests/support/message_recorder.h"
#include "tests/support/shipped_language.h"

namespace fs = std::filesystem;

namespace {

// Records what would be opened instead of opening it.
class OpenRecorder {
public:
    OpenRecorder()
    {
        // The opener captures this, so it must be replaced before the recorder is destroyed.
        setUrlOpener([this](const std::string &url) { opened.push_back(url); });
    }
    ~OpenRecorder()
    {
        // Installs an opener that only logs, so later calls neither reach the dead recorder nor
        // open anything.
        setUrlOpener([](const std::string &url) { logLine("test: not opening " + url); });
    }
    std::vector<std::string> opened;
};

// Swaps in file names of its own for each test and puts the former pointer back before they are
// destroyed.
class SystemReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = pFileNames;
        names_ = std::make_unique<OFileNames>();
        pFileNames = names_.get();
    }
    void TearDown() override { pFileNames = saved_; }

    std::unique_ptr<OFileNames> names_;
    OFileNames *saved_ = nullptr;
};

TEST_F(SystemReportFile, WrittenIntoTheDataFolderAndOpened)
{
    OpenRecorder opener;
    // A drawing context for the renderer's lines.
    QOpenGLWidget view;
    view.resize(64, 64);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.context() && view.context()->isValid(); }, 30000));
    setMainGLView(&view);
    struct Unregister {
        ~Unregister() { setMainGLView(nullptr); }
    } unregister;

    const std::string file = pFileNames->sJigsPath + "/tolva-report.txt";
    std::error_code ec;
    fs::remove(file, ec);
    ASSERT_TRUE(writeSystemReport(std::nullopt, true));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].rfind("file:///", 0), 0u) << opener.opened[0];
    EXPECT_NE(opener.opened[0].find("tolva-report.txt"), std::string::npos);

    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    EXPECT_EQ(text.rfind(std::string(40, '=') + "\nTolva Jigsaw Yemora System Report\n\nDate: ", 0), 0u);
    EXPECT_NE(text.find("\nNumber of displays = 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nCGDisplayBounds:\nwidth=1280.000000\nheight=1024.000000\n"), std::string::npos);
    EXPECT_NE(text.find("\nOpenGL Renderer = "), std::string::npos);
    EXPECT_NE(text.find("\nTotal Storage = "), std::string::npos);
    // Every value is a fact of this program and this system: no macOS
    // version, no "(null)", no label without a value, and the memory in
    // decimal gigabytes as /proc/meminfo gives it, like the disks.
    EXPECT_NE(text.find("\n------ App ------\n\nLinux Version 1.6\n"), std::string::npos);
    for (const char *absent : {"(null)", "Mac", "iOSVer", ": \n"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    long long kb = 0;
    meminfo >> label >> kb;
    ASSERT_EQ(label, "MemTotal:");
    const std::string memory = QString::number(double(kb) * 1024 / 1e9, 'f', 2).toStdString();
    EXPECT_NE(text.find("\nphysical_memory = " + memory + " GB\n"), std::string::npos) << memory;
    // Nothing that names this machine.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && std::string(host).size() > 3) {
        EXPECT_EQ(text.find(host), std::string::npos) << host;
    }
    if (std::getenv("TOLVA_SHOW_REPORT"))
        std::fputs(text.c_str(), stdout);

    // An empty path is the data folder's report too; without bOpenAfter nothing opens.
    ASSERT_TRUE(writeSystemReport(std::string(), false));
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(SystemReportFile, UnwritableTargetIsNeitherReportedAsWrittenNorOpened)
{
    OpenRecorder opener;
    MessageRecorder messages;
    const ShippedLanguage german("german");
    const fs::path folder = fs::temp_directory_path() / "report-target";
    fs::create_directories(folder / "tolva-report.txt");
    for (const fs::path &target : {folder / "missing" / "r.txt", folder / "tolva-report.txt"}) {
        SCOPED_TRACE(target.string());
        EXPECT_FALSE(writeSystemReport(target.string(), true));
        EXPECT_TRUE(opener.opened.empty());
    }
    // The player is told in the interface language, with the file named.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0], "Der Systembericht konnte nicht geschrieben werden:\n" +
                                        (folder / "missing" / "r.txt").string());
    EXPECT_TRUE(fs::is_directory(folder / "tolva-report.txt"));
}

} // namespace
