#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QWidget>

#include "app/zelmora_app.h"
#include "platform/core/services.h"
#include "tests/support/gui_application.h"

using namespace platform;

namespace {

// The lines of the desktop entry the package installs, as "Key=Value".
QList<QByteArray> EntryLines(const QString& id) {
    QFile entry(QStringLiteral(ZELMORA_DESKTOP_ENTRY_DIR "/") + id + QStringLiteral(".desktop"));
    EXPECT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    return entry.readAll().split('\n');
}

// Docks, task switchers and Wayland shells find the window's desktop entry, and with it its
// name and icon, by the desktop file name. X11 docks match the entry's StartupWMClass against
// the window's class, which Qt's X11 platform takes from the application's name, and the
// program's start names the application after its title.
TEST(DesktopEntry, TheWindowNamesTheEntryThePackageInstalls) {
    testsupport::GuiApplication();
    testsupport::AppSettings()->clear();
    RecordingServices services;
    const ScopedServices installed(services);
    CZelmoraApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_TRUE(app.GetMainWnd()->isVisible());

    const QString id = QGuiApplication::desktopFileName();
    EXPECT_EQ(id, QStringLiteral("de.zelmora.Zelmora"));
    const QList<QByteArray> lines = EntryLines(id);
    EXPECT_TRUE(lines.contains("StartupWMClass=" + QByteArray::fromStdString(app.AppTitle())));
    app.ExitInstance();
}

}  // namespace
