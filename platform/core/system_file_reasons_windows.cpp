#include "platform/core/system_file_reasons.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <windows.h>

namespace platform {

namespace {

const char* const kReserved =
    "Der Name ist unter Windows einem Gerät vorbehalten (CON, PRN, AUX, NUL, COM1 bis COM9, "
    "LPT1 bis LPT9, auch mit einer Endung) und kann keine Datei bezeichnen.";
const char* const kCharacter =
    "Der Name enthält ein Zeichen, das Windows in Dateinamen nicht erlaubt (< > : \" / \\ | ? * "
    "oder ein Steuerzeichen).";
const char* const kTrailing =
    "Der Name endet auf einen Punkt oder ein Leerzeichen; Windows würde es weglassen und die "
    "Datei anders nennen.";
const char* const kShared =
    "Die Datei ist in einem anderen Programm geöffnet und dort gesperrt. Schließen Sie sie dort "
    "und versuchen Sie es erneut.";
const char* const kWriteProtected = "Der Datenträger ist schreibgeschützt.";
const char* const kFull = "Der Datenträger ist voll.";
const char* const kNetwork = "Der Netzwerkpfad ist nicht erreichbar.";

bool Reserved(const QString& component) {
    // The part before the first dot, with trailing blanks, names the device ("LPT1.zmr",
    // "con .txt"), in any case; COM and LPT also with the superscript digits ¹ ² ³.
    const QString stem = component.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    if (stem.size() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT"))) {
        const QChar digit = stem.at(3);
        return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0xB9) ||
               digit == QChar(0xB2) || digit == QChar(0xB3);
    }
    return false;
}

bool BadCharacter(const QString& component) {
    for (const QChar c : component) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c)) {
            return true;
        }
    }
    return false;
}

// "C:" of "C:\…", or empty (a UNC path, or none).
QString DriveOf(const QString& absolute) {
    if (absolute.size() >= 2 && absolute.at(1) == QLatin1Char(':') && absolute.at(0).isLetter()) {
        return absolute.left(2).toUpper();
    }
    return QString();
}

std::string DriveReason(const QString& drive) {
    if (drive.isEmpty()) {
        return std::string();
    }
    const std::wstring root = (drive + QLatin1Char('\\')).toStdWString();
    if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
        return "Das Laufwerk " + drive.toStdString() + " gibt es nicht.";
    }
    // A drive without a medium (a card reader, a DVD drive) answers "not ready"; no message
    // box of the system's own may pop up for it.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL ready =
        GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    const DWORD error = GetLastError();
    SetErrorMode(previous);
    if (!ready && (error == ERROR_NOT_READY || error == ERROR_NO_MEDIA_IN_DRIVE)) {
        return "Das Laufwerk " + drive.toStdString() +
               " ist nicht bereit (kein Datenträger eingelegt?).";
    }
    return std::string();
}

std::string ReasonOfError(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kShared;
        case ERROR_WRITE_PROTECT:
            return kWriteProtected;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kFull;
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NETNAME_DELETED:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_UNEXP_NET_ERR:
            return kNetwork;
        case ERROR_INVALID_NAME:
            return kCharacter;
        default:
            return std::string();
    }
}

}  // namespace

std::string NameRefusalReason(const QString& path) {
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // A path in the literal form takes every name as it is.
    if (native.startsWith(QLatin1String("\\\\?\\"))) {
        return std::string();
    }
    QString rest = native;
    if (!DriveOf(native).isEmpty()) {
        rest = native.mid(2);
    } else if (native.startsWith(QLatin1String("\\\\"))) {
        // \\server\share: the server and share are the network's names.
        rest = native.section(QLatin1Char('\\'), 4);
    }
    for (const QString& component : rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".") || component == QLatin1String("..")) {
            continue;
        }
        if (BadCharacter(component)) {
            return kCharacter;
        }
        if (Reserved(component)) {
            return kReserved;
        }
        if (component.endsWith(QLatin1Char('.')) || component.endsWith(QLatin1Char(' '))) {
            return kTrailing;
        }
    }
    return std::string();
}

std::string SystemFailureReason(const QString& path, bool writing) {
    const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const std::string name = NameRefusalReason(absolute);
    if (!name.empty()) {
        return name;
    }
    const std::string drive = DriveReason(DriveOf(absolute));
    if (!drive.empty()) {
        return drive;
    }
    // Asked as the save and the load ask: to write and to replace (rename over), or to read,
    // granting others everything, so that only another program's lock refuses.
    const std::wstring wide = absolute.toStdWString();
    const DWORD access = writing ? (GENERIC_WRITE | DELETE) : GENERIC_READ;
    const HANDLE handle =
        CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return std::string();
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        // A new file: whether its folder's medium takes one.
        return std::string();
    }
    return ReasonOfError(error);
}

}  // namespace platform
