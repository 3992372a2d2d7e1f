// Writes the recent-file list into a settings file the way the window does at exit, so that a
// test can record that write: settings_writer SETTINGS_FILE PATH...
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/qt/recent_file_list.h"
#include "platform/qt/settings_file.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: settings_writer SETTINGS_FILE PATH...\n");
        return 2;
    }
    platform::CRecentFileList recent("Recent File List", "File%d", 4);
    std::string problem;
    const std::unique_ptr<QSettings> settings =
        platform::OpenSettings(argv[1], recent.StoredKeys(), problem);
    if (!settings) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    recent.ReadList(*settings);
    for (int k = 2; k < argc; ++k) {
        recent.Add(argv[k]);
    }
    recent.WriteList(*settings);
    settings->sync();
    return settings->status() == QSettings::NoError ? 0 : 1;
}
