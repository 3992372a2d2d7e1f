#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace platform {

// The per-user settings file of an application under an organisation, where QSettings keeps it.
QString SettingsFileName(const std::string& organisation, const std::string& application);

// The settings in fileName, opened only when that is safe: QSettings reads the file as it
// opens it, so a named pipe there would hold up the start for ever; and it writes back whatever
// it read a file as, so a text that is not this program's settings would be lost. Null with a
// German reason when the file is not a regular file, cannot be read, is not in the settings
// format, or holds anything but ownKeys (the keys the program writes, "group/key") in the form
// QSettings writes them: it is then neither read nor overwritten.
std::unique_ptr<QSettings> OpenSettings(const QString& fileName,
                                        const std::vector<std::string>& ownKeys,
                                        std::string& problem);

// The per-user settings of an application: on Windows the registry as always (or files of
// QSettings' default format, where that has been set), elsewhere
// OpenSettings on SettingsFileName.
std::unique_ptr<QSettings> OpenUserSettings(const std::string& organisation,
                                            const std::string& application,
                                            const std::vector<std::string>& ownKeys,
                                            std::string& problem);

// A German reason when settings opened by OpenSettings cannot be written back; empty when they
// can.
std::string SettingsWriteProblem(const QSettings& settings);

}  // namespace platform
