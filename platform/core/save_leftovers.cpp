#include "platform/core/save_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>

#include "platform/core/file_replace.h"

namespace platform {

namespace {

constexpr std::size_t kRandomLength = 6;

const char* Infix(Leftover kind) {
    return kind == Leftover::Temporary ? "~zelmora-neu-" : "~zelmora-sicherung-";
}

// base cut to at most limit bytes, never inside a UTF-8 sequence.
std::string Shortened(const std::string& base, std::size_t limit) {
    if (base.size() <= limit) {
        return base;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) {
        --end;
    }
    return base.substr(0, end);
}

// Eight hex digits that stand for the whole base (FNV-1a), so that two long names that only
// differ in the part cut off do not share their leftovers' names.
std::string Digest(const std::string& base) {
    std::uint32_t hash = 2166136261u;
    for (const char c : base) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string digits(8, '0');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        digits[digits.size() - 1 - i] = kHex[(hash >> (4 * i)) & 0xF];
    }
    return digits;
}

std::string StemFor(const std::string& base, Leftover kind, std::size_t nameLimit) {
    const std::size_t fixed = std::char_traits<char>::length(Infix(kind)) + kRandomLength;
    const std::size_t room = nameLimit > fixed ? nameLimit - fixed : 0;
    if (base.size() <= room) {
        return base + Infix(kind);
    }
    // Appended, not "-" + Digest(base): GCC 12 warns falsely about an overlap in that form.
    std::string digest = "-";
    digest += Digest(base);
    return Shortened(base, room > digest.size() ? room - digest.size() : 0) + digest + Infix(kind);
}

// A leftover's name where it lies beside the name given, its whole path where the name given
// is a link into another folder.
std::string Quoted(const QString& leftover, const QString& given) {
    const QFileInfo info(leftover);
    const bool beside = info.absolutePath() == QFileInfo(given).absolutePath();
    return "„" + (beside ? info.fileName() : info.absoluteFilePath()).toStdString() + "“";
}

// Whether a leftover can be one of the file's own: made by the user now opening it or by the
// file's owner, not planted by a third user where everyone may create files.
bool MadeByOpenerOrOwner(const QFileInfo& entry, const QFileInfo& file) {
#ifndef _WIN32
    if (entry.ownerId() == ::geteuid()) {
        return true;
    }
#endif
    return entry.ownerId() == file.ownerId();
}

}  // namespace

QByteArray UnfinishedSaveMark() {
    // One record: ID -1, the title below, empty cost centre and company, zero numbers.
    const QByteArray title = "Zelmora: Speichern unterbrochen";
    QByteArray mark = QByteArray::fromHex("01000000ffffffff");
    mark.append(static_cast<char>(title.size()));
    mark.append(title);
    mark.append(
        QByteArray::fromHex("00"
                            "000000000000000000000000"
                            "00"
                            "00000000"));
    return mark;
}

bool IsUnfinishedSave(const QByteArray& head) {
    const QByteArray mark = UnfinishedSaveMark();
    // The count and the ID -1 that begin it say it; no document begins so. A new content
    // shorter than the mark cuts it to its own length before writing itself.
    constexpr qsizetype kSignature = 8;
    return head.size() >= kSignature ? head.left(kSignature) == mark.left(kSignature)
                                     : head.size() >= 4 && mark.startsWith(head);
}

std::string LeftoverName(const std::string& base, Leftover kind, std::size_t nameLimit) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = StemFor(base, kind, nameLimit);
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        name.push_back(kAlphabet[QRandomGenerator::system()->bounded(62)]);
    }
    return name;
}

bool IsLeftoverOf(const std::string& entry, const std::string& base, Leftover kind,
                  std::size_t nameLimit) {
    const std::string stem = StemFor(base, kind, nameLimit);
    return entry.size() == stem.size() + kRandomLength && entry.compare(0, stem.size(), stem) == 0;
}

std::vector<QString> LeftoversBeside(const QString& path, Leftover kind) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const std::string base = QFile::encodeName(info.fileName()).toStdString();
    const std::size_t limit = NameLimitOf(folder);
    std::vector<QFileInfo> found;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (IsLeftoverOf(QFile::encodeName(entry.fileName()).toStdString(), base, kind, limit) &&
            MadeByOpenerOrOwner(entry, info)) {
            found.push_back(entry);
        }
    }
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    std::vector<QString> paths;
    for (const QFileInfo& entry : found) {
        paths.push_back(entry.absoluteFilePath());
    }
    return paths;
}

std::string UnfinishedSaveReason(const QString& path, const QString& given) {
    const std::vector<QString> backups = LeftoversBeside(path, Leftover::Backup);
    std::string reason =
        "Das Speichern dieser Datei wurde unterbrochen (Absturz oder Stromausfall); sie ist "
        "unvollständig.";
    if (backups.empty()) {
        return reason + " Daneben liegt keine Sicherungskopie.";
    }
    const bool beside = QFileInfo(backups[0]).absolutePath() == QFileInfo(given).absolutePath();
    return reason + " Die letzte vollständige Fassung liegt " + (beside ? "daneben " : "") + "in " +
           Quoted(backups[0], given) + ".";
}

std::string LeftoversNote(const QString& path, const QString& given) {
    std::string note;
    const std::vector<QString> backups = LeftoversBeside(path, Leftover::Backup);
    if (!backups.empty()) {
        note = "Neben der Datei liegt " + Quoted(backups[0], given) +
               ", die Sicherungskopie eines unterbrochenen Speicherns: Sie hält die Fassung von "
               "vor jenem Speichern. Wird sie nicht mehr gebraucht, kann sie gelöscht werden.";
    }
    const std::vector<QString> temporaries = LeftoversBeside(path, Leftover::Temporary);
    if (!temporaries.empty()) {
        if (!note.empty()) {
            note += "\n";
        }
        note += "Neben der Datei liegt " + Quoted(temporaries[0], given) +
                ", eine nicht fertig gespeicherte neue Fassung; sie wird beim nächsten Speichern "
                "entfernt.";
    }
    return note;
}

}  // namespace platform
