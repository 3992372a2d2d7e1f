#include "platform/qt/settings_file.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

#include "platform/core/file_facts.h"
#include "platform/core/qt_text.h"

namespace platform {

namespace {

std::string Unused(const QString& fileName, const std::string& why) {
    return "Die Einstellungen in „" + fileName.toStdString() + "“ " + why +
           " Die Liste der zuletzt geöffneten Dateien bleibt leer und wird nicht gespeichert.";
}

}  // namespace

QString SettingsFileName(const std::string& organisation, const std::string& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           ToQt(organisation) + "/" + ToQt(application) + ".conf";
}

std::unique_ptr<QSettings> OpenSettings(const QString& fileName, std::string& problem) {
    problem.clear();
    const FileFacts facts = FactsOfPath(fileName);
    if (facts.exists && !facts.regular) {
        problem = Unused(fileName, "können nicht gelesen werden: keine gewöhnliche Datei.");
        return nullptr;
    }
    if (facts.exists && !QFileInfo(fileName).isReadable()) {
        problem = Unused(fileName, "können nicht gelesen werden: Zugriff verweigert.");
        return nullptr;
    }
    auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError) {
        problem = Unused(fileName, "können nicht gelesen werden: Der Inhalt ist beschädigt.");
        return nullptr;
    }
    return settings;
}

std::unique_ptr<QSettings> OpenUserSettings(const std::string& organisation,
                                            const std::string& application, std::string& problem) {
#ifdef _WIN32
    problem.clear();
    // The registry, unless the default format has been set to files (as the tests do: a
    // redirected HOME does not cover the registry).
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                       ToQt(organisation), ToQt(application));
#else
    return OpenSettings(SettingsFileName(organisation, application), problem);
#endif
}

std::string SettingsWriteProblem(const QSettings& settings) {
    if (settings.isWritable() && settings.status() == QSettings::NoError) {
        return std::string();
    }
    return "Die Einstellungen können nicht gespeichert werden: In „" +
           QFileInfo(settings.fileName()).absolutePath().toStdString() +
           "“ lässt sich nicht schreiben. Die Liste der zuletzt geöffneten Dateien geht beim "
           "Beenden verloren.";
}

}  // namespace platform
