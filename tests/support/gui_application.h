#pragma once

#include <memory>

class QApplication;
class QSettings;

namespace testsupport {

// The one QApplication of a GUI test program, created on first use. Before it starts, HOME and
// XDG_CONFIG_HOME point at a temporary folder, QStandardPaths is in test mode and settings of
// the default format are INI files there (not the registry, on Windows), so no test reads or
// writes the user's own settings. It ends when the tests are over (a test environment
// tears it down), never as a static after main.
QApplication& GuiApplication();

// The settings store the application reads and writes, opened as the application opens it.
std::unique_ptr<QSettings> AppSettings();

}  // namespace testsupport
