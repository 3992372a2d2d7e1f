/*
 * Opens the per-user settings only after making sure they are this program's own. Off Windows the
 * path is built from organisation and application, and the file then passes through checks in a
 * fixed order: kind, readability, size, QSettings' own parse, and last the raw lines and the keys.
 * The first check that fails fills the problem text and yields null. On Windows these checks do
 * not run and QSettings opens its default format. A separate query tells whether opened settings
 * can be written back.
 */
#include "platform/qt/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include "platform/core/file_facts.h"
#include "platform/core/qt_text.h"

namespace platform {

namespace {

// The reason continues the sentence begun with the file name, so it has to bring its own verb and
// full stop. The closing sentence holds only if the caller goes on without settings after a null
// result.
std::string Unused(const QString& fileName, const std::string& why) {
    return "Die Einstellungen in „" + fileName.toStdString() + "“ " + why +
           " Die Liste der zuletzt geöffneten Dateien bleibt leer und wird nicht gespeichert.";
}

// Far more than the program's own keys take; a larger file is something else.
constexpr qint64 kMaxSettingsBytes = qint64{1} << 20;

// Every line is one QSettings writes: blank, a [group] header, or key=value. Comments, lines
// without a value and a value continued on the next line (a trailing backslash) are not.
bool OnlySettingsLines(const QByteArray& bytes) {
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (trimmed.startsWith('[')) {
            if (!trimmed.endsWith(']')) {
                return false;
            }
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        // A position of 0 means an empty key before the equals sign, -1 means no equals sign;
        // neither is accepted.
        if (equals <= 0 || trimmed.startsWith(';') || trimmed.startsWith('#')) {
            return false;
        }
        // Backslashes at the end escape each other in pairs. Two of them are one literal backslash
        // and the line ends there; with one or three, the last is left over and would join the
        // next line to this one.
        qsizetype backslashes = 0;
        while (backslashes < trimmed.size() && trimmed[trimmed.size() - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 1) {
            return false;
        }
    }
    return true;
}

// Only extra keys count against the file: own keys that are missing are fine, and so is a store
// with no keys.
bool OnlyOwnKeys(const QSettings& settings, const std::vector<std::string>& ownKeys) {
    for (const QString& key : settings.allKeys()) {
        if (std::find(ownKeys.begin(), ownKeys.end(), key.toStdString()) == ownKeys.end()) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString SettingsFileName(const std::string& organisation, const std::string& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" +
           ToQt(organisation) + "/" + ToQt(application) + ".conf";
}

std::unique_ptr<QSettings> OpenSettings(const QString& fileName,
                                        const std::vector<std::string>& ownKeys,
                                        std::string& problem) {
    problem.clear();
    const FileFacts facts = FactsOfPath(fileName);
    if (facts.exists && !facts.regular) {
        problem = Unused(fileName, "können nicht gelesen werden: keine gewöhnliche Datei.");
        return nullptr;
    }
    const std::string foreign =
        "können nicht gelesen werden: Die Datei enthält anderes als die Einstellungen dieses "
        "Programms.";
    // Stays empty when the file does not exist yet. The line check then has nothing to object to,
    // so a first start gets empty settings, not an error.
    QByteArray bytes;
    if (facts.exists) {
        QFile file(fileName);
        if (!QFileInfo(fileName).isReadable() || !file.open(QIODevice::ReadOnly)) {
            problem = Unused(fileName, "können nicht gelesen werden: Zugriff verweigert.");
            return nullptr;
        }
        // Asking for one byte more than the limit tells a file of exactly 1048576 bytes, which
        // passes, from a longer one, without reading the longer one whole.
        bytes = file.read(kMaxSettingsBytes + 1);
        if (bytes.size() > kMaxSettingsBytes) {
            problem = Unused(fileName, foreign);
            return nullptr;
        }
    }
    auto settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError) {
        problem = Unused(fileName, "können nicht gelesen werden: Der Inhalt ist beschädigt.");
        return nullptr;
    }
    // Both checks are needed: the raw lines show what the parsed keys cannot, such as comments,
    // and the keys show well-formed entries that belong to another program.
    if (!OnlySettingsLines(bytes) || !OnlyOwnKeys(*settings, ownKeys)) {
        problem = Unused(fileName, foreign);
        return nullptr;
    }
    return settings;
}

std::unique_ptr<QSettings> OpenUserSettings(const std::string& organisation,
                                            const std::string& application,
                                            const std::vector<std::string>& ownKeys,
                                            std::string& problem) {
#ifdef _WIN32
    (void)ownKeys;
    problem.clear();
    // The registry, unless the default format has been set to files (as the tests do: a
    // redirected HOME does not cover the registry).
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                       ToQt(organisation), ToQt(application));
#else
    return OpenSettings(SettingsFileName(organisation, application), ownKeys, problem);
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
