#include "tests/support/gui_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "platform/qt/recent_file_list.h"
#include "platform/qt/settings_file.h"

namespace testsupport {

namespace {

std::unique_ptr<QTemporaryDir>& Home() {
    static std::unique_ptr<QTemporaryDir> home;
    return home;
}

std::unique_ptr<QApplication>& Application() {
    static std::unique_ptr<QApplication> application;
    return application;
}

// Ends the application when the tests are over, while Qt's own statics are still alive: a
// QApplication destroyed as a static after main returns crashes.
class ApplicationEnvironment : public testing::Environment {
  public:
    void TearDown() override {
        Application().reset();
        Home().reset();
    }
};

}  // namespace

QApplication& GuiApplication() {
    if (Application() == nullptr) {
        Home() = std::make_unique<QTemporaryDir>();
        const QByteArray path = Home()->path().toLocal8Bit();
        qputenv("HOME", path);
        qputenv("XDG_CONFIG_HOME", path + "/config");
        QStandardPaths::setTestModeEnabled(true);
        // HOME does not cover the registry, where Windows keeps settings: every system's
        // settings go to an INI file in the temporary folder.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Home()->path() + "/config");
        static int argc = 1;
        static char name[] = "zelmora-test";
        static char* argv[] = {name, nullptr};
        Application() = std::make_unique<QApplication>(argc, argv);
        testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // gtest takes ownership
    }
    return *Application();
}

std::unique_ptr<QSettings> AppSettings() {
    GuiApplication();  // the temporary home first
    std::string problem;
    // The keys the application keeps its recent files under.
    const platform::CRecentFileList recent("Recent File List", "File%d", 4);
    auto settings = platform::OpenUserSettings("Local AppWizard-Generated Applications", "Zelmora",
                                               recent.StoredKeys(), problem);
    EXPECT_NE(settings, nullptr) << problem;
    return settings;
}

}  // namespace testsupport
