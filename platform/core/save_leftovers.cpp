#include "platform/core/save_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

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

std::string StemFor(const std::string& base, Leftover kind, std::size_t nameLimit) {
    const std::size_t fixed = std::char_traits<char>::length(Infix(kind)) + kRandomLength;
    return Shortened(base, nameLimit > fixed ? nameLimit - fixed : 0) + Infix(kind);
}

std::string Quoted(const QString& path) {
    return "„" + QFileInfo(path).fileName().toStdString() + "“";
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
        if (IsLeftoverOf(QFile::encodeName(entry.fileName()).toStdString(), base, kind, limit)) {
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

std::string UnfinishedSaveReason(const QString& path) {
    const std::vector<QString> backups = LeftoversBeside(path, Leftover::Backup);
    std::string reason =
        "Das Speichern dieser Datei wurde unterbrochen (Absturz oder Stromausfall); sie ist "
        "unvollständig.";
    if (backups.empty()) {
        return reason + " Daneben liegt keine Sicherungskopie.";
    }
    return reason + " Die letzte vollständige Fassung liegt daneben in " + Quoted(backups[0]) + ".";
}

std::string LeftoversNote(const QString& path) {
    std::string note;
    const std::vector<QString> backups = LeftoversBeside(path, Leftover::Backup);
    if (!backups.empty()) {
        note = "Neben der Datei liegt " + Quoted(backups[0]) +
               ", die Sicherungskopie eines unterbrochenen Speicherns: Sie hält die Fassung von "
               "vor jenem Speichern. Wird sie nicht mehr gebraucht, kann sie gelöscht werden.";
    }
    const std::vector<QString> temporaries = LeftoversBeside(path, Leftover::Temporary);
    if (!temporaries.empty()) {
        if (!note.empty()) {
            note += "\n";
        }
        note += "Neben der Datei liegt " + Quoted(temporaries[0]) +
                ", eine nicht fertig gespeicherte neue Fassung; sie wird beim nächsten Speichern "
                "entfernt.";
    }
    return note;
}

}  // namespace platform
