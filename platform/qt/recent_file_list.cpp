#include "platform/qt/recent_file_list.h"
#include "platform/core/path_rules.h"
#include "platform/core/qt_text.h"
#include "platform/qt/visible_text.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSettings>
#include <algorithm>

namespace platform {

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&') {
            out += '&';
        }
    }
    return out;
}

// A whole path too wide for the menu, of an entry that looks like others: from the folder where
// it parts from the closest of them on, so that the shortening cannot take the difference away.
QString FromWhereTheyPart(const QString& path, const std::vector<QString>& alike) {
    qsizetype common = 0;
    for (const QString& other : alike) {
        qsizetype same = 0;
        while (same < path.size() && same < other.size() && path.at(same) == other.at(same)) {
            ++same;
        }
        common = std::max(common, same);
    }
    const qsizetype cut = common < path.size() ? path.lastIndexOf(QDir::separator(), common) : -1;
    return cut > 0 ? QStringLiteral("…") + path.mid(cut) : path;
}

}  // namespace

CRecentFileList::CRecentFileList(std::string sectionName, std::string format, unsigned count)
    : section(std::move(sectionName)), entryFormat(std::move(format)), size(count) {}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty() || size == 0) {
        return;
    }
    // The same file under another spelling is the same entry (on Windows: case, separators).
    const auto existing = std::find_if(entries.begin(), entries.end(),
                                       [&](const std::string& e) { return SamePath(e, path); });
    if (existing != entries.end()) {
        entries.erase(existing);
    }
    entries.insert(entries.begin(), path);
    if (entries.size() > size) {
        entries.resize(size);
    }
}

void CRecentFileList::Remove(std::size_t index) {
    if (index < entries.size()) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void CRecentFileList::Remove(const std::string& path) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const std::string& e) { return SamePath(e, path); });
    if (found != entries.end()) {
        entries.erase(found);
    }
}

std::string CRecentFileList::Key(std::size_t index) const {
    std::string key = entryFormat;
    const auto mark = key.find("%d");
    const std::string number = std::to_string(index + 1);
    if (mark == std::string::npos) {
        return key + number;
    }
    return key.replace(mark, 2, number);
}

void CRecentFileList::ReadList(QSettings& settings) {
    entries.clear();
    settings.beginGroup(ToQt(section));
    for (std::size_t i = 0; i < size; ++i) {
        // Stored with the system's separators.
        const std::string path =
            QDir::fromNativeSeparators(settings.value(ToQt(Key(i))).toString()).toStdString();
        // Gaps and repeats in a hand-edited store do not become entries.
        if (!path.empty() &&
            std::none_of(entries.begin(), entries.end(),
                         [&](const std::string& e) { return SamePath(e, path); })) {
            entries.push_back(path);
        }
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.beginGroup(ToQt(section));
    for (std::size_t i = 0; i < size; ++i) {
        if (i < entries.size()) {
            settings.setValue(ToQt(Key(i)), QDir::toNativeSeparators(ToQt(entries[i])));
        } else {
            settings.remove(ToQt(Key(i)));
        }
    }
    settings.endGroup();
}

std::vector<std::string> CRecentFileList::StoredKeys() const {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < size; ++i) {
        keys.push_back(section + "/" + Key(i));
    }
    return keys;
}

QString CRecentFileList::DisplayName(std::size_t index, const std::string& currentFolder) const {
    const QString path = ToQt(entries[index]);
    const QFileInfo info(path);
    if (!currentFolder.empty()) {
        const QDir here(QDir::cleanPath(ToQt(currentFolder)));
        const QString relative = here.relativeFilePath(QDir::cleanPath(info.absoluteFilePath()));
        // Below the working folder: the path from there, shortened like any other.
        const bool above =
            relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../"));
        if (!above && !QDir::isAbsolutePath(relative)) {
            return ToQt(AbbreviateName(QDir::toNativeSeparators(relative).toStdString(),
                                       kMaxDisplayLength));
        }
    }
    return ToQt(AbbreviateName(QDir::toNativeSeparators(path).toStdString(), kMaxDisplayLength));
}

std::string CRecentFileList::MenuText(std::size_t index, const std::string& currentFolder,
                                      const QFontMetrics& metrics, int maxWidth) const {
    if (index >= entries.size()) {
        return std::string();
    }
    QString name = DisplayName(index, currentFolder);
    // Two entries that would look alike (the same name in two folders, shortened to the name)
    // are told apart by their whole paths.
    std::vector<QString> alike;
    for (std::size_t other = 0; other < entries.size(); ++other) {
        if (other != index && DisplayName(other, currentFolder) == name) {
            alike.push_back(VisibleText(QDir::toNativeSeparators(ToQt(entries[other]))));
        }
    }
    if (!alike.empty()) {
        name = QDir::toNativeSeparators(ToQt(entries[index]));
    }
    // Nothing in a name may act on the menu: a tab would start the shortcut column, a
    // right-to-left mark would turn the name round.
    name = VisibleText(name);
    const QString number = QString::number(index + 1);
    // However long the file name, the menu stays narrower than the screen.
    const int room = maxWidth - metrics.horizontalAdvance(number + QLatin1Char(' '));
    if (!alike.empty() && metrics.horizontalAdvance(name) > room) {
        name = FromWhereTheyPart(name, alike);
    }
    name = metrics.elidedText(name, Qt::ElideMiddle, std::max(room, 0));
    // Appended piece by piece: the chained operator+ form trips a false -Wrestrict in GCC 12.
    std::string text = "&";
    text += number.toStdString();
    text += ' ';
    text += Escaped(name.toStdString());
    return text;
}

std::string AbbreviateName(const std::string& path, std::size_t maxLength, bool atLeastName,
                           char separator) {
    const QString full = ToQt(path);
    const auto limit = static_cast<qsizetype>(maxLength);
    if (full.size() <= limit) {
        return path;
    }
    const QChar sep = QLatin1Char(separator);
    const qsizetype nameStart = full.lastIndexOf(sep) + 1;
    const QString name = full.mid(nameStart);
    if (name.size() > limit) {
        return atLeastName ? name.toStdString() : std::string();
    }
    // Where the volume ends: after "\\server" of a share, after "C:" of a drive, else at the
    // start (a leading separator, or the first folder of a relative path).
    qsizetype volume = 0;
    if (full.size() > 2 && full.at(0) == sep && full.at(1) == sep) {
        volume = std::max<qsizetype>(full.indexOf(sep, 2), 2);
    } else if (full.size() > 1 && full.at(1) == QLatin1Char(':')) {
        volume = 2;
    }
    // And one folder more: the share of a share, the first folder of any other path.
    const qsizetype next = full.indexOf(sep, volume + (full.at(volume) == sep ? 1 : 0));
    if (next != -1 && next < nameStart) {
        volume = next;
    }
    const QString ellipsis = sep + QStringLiteral("...");
    if (volume + ellipsis.size() + 1 + name.size() > limit) {
        return name.toStdString();
    }
    // Drop folders after the volume until the rest fits; the rest always starts at a separator.
    QString rest = full.mid(volume);
    while (volume + ellipsis.size() + rest.size() > limit) {
        rest = rest.mid(rest.indexOf(sep, 1));
    }
    return (full.left(volume) + ellipsis + rest).toStdString();
}

}  // namespace platform
