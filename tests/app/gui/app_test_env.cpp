// Every test of the application shell runs with its own settings and data
// folders, so that nothing reads or writes the player's, and opens no browser.
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/gui/file_flows.h"

#include "app/settings.h"
#include "foundations/log.h"

namespace {

class AppTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        const QString config = dir_->filePath(QStringLiteral("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toLocal8Bit());
        // The start-up ends in the modal open dialog; tests that start the
        // main form without playing skip it (those that play clear this).
        bSkipStartupOpen = true;
        // Web links go to the log, never to a browser.
        setUrlOpener([](const std::string &url) { logLine("test: not opening " + url); });
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace
