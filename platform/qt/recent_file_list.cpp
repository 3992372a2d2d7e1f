#include "platform/qt/recent_file_list.h"
#include "platform/core/qt_text.h"

#include <QDir>
#include <QFileInfo>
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

}  // namespace

CRecentFileList::CRecentFileList(std::string sectionName, std::string format, unsigned count)
    : section(std::move(sectionName)), entryFormat(std::move(format)), size(count) {}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty() || size == 0) {
        return;
    }
    const auto existing = std::find(entries.begin(), entries.end(), path);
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
    const auto found = std::find(entries.begin(), entries.end(), path);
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
        const std::string path = settings.value(ToQt(Key(i))).toString().toStdString();
        // Gaps and repeats in a hand-edited store do not become entries.
        if (!path.empty() && std::find(entries.begin(), entries.end(), path) == entries.end()) {
            entries.push_back(path);
        }
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.beginGroup(ToQt(section));
    for (std::size_t i = 0; i < size; ++i) {
        if (i < entries.size()) {
            settings.setValue(ToQt(Key(i)), ToQt(entries[i]));
        } else {
            settings.remove(ToQt(Key(i)));
        }
    }
    settings.endGroup();
}

std::string CRecentFileList::MenuText(std::size_t index, const std::string& currentFolder) const {
    if (index >= entries.size()) {
        return std::string();
    }
    const QFileInfo info(ToQt(entries[index]));
    std::string name;
    if (!currentFolder.empty() &&
        QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(ToQt(currentFolder))) {
        name = info.fileName().toStdString();
    } else {
        name = AbbreviateName(QDir::toNativeSeparators(ToQt(entries[index])).toStdString(), 30);
    }
    // Appended piece by piece: the chained operator+ form trips a false -Wrestrict in GCC 12.
    std::string text = "&";
    text += std::to_string(index + 1);
    text += ' ';
    text += Escaped(name);
    return text;
}

std::string AbbreviateName(const std::string& path, std::size_t maxLength) {
    const QString full = ToQt(path);
    if (static_cast<std::size_t>(full.size()) <= maxLength) {
        return path;
    }
    const QString separator = QDir::separator();
    QStringList parts = full.split(separator);
    const QString fileName = parts.takeLast();
    const QString root = parts.isEmpty() ? QString() : parts.takeFirst();
    const QString ellipsis = QStringLiteral("…");
    // Keep as many trailing folders as fit after "root/…/".
    QString tail = fileName;
    while (!parts.isEmpty()) {
        const QString candidate = parts.last() + separator + tail;
        if (static_cast<std::size_t>(root.size() + 1 + ellipsis.size() + 1 + candidate.size()) >
            maxLength) {
            break;
        }
        tail = candidate;
        parts.removeLast();
    }
    if (parts.isEmpty()) {
        return (root + separator + tail).toStdString();
    }
    return (root + separator + ellipsis + separator + tail).toStdString();
}

}  // namespace platform
