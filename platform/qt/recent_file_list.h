#pragma once

#include <QString>
#include <string>
#include <vector>

class QFontMetrics;
class QSettings;

namespace platform {

#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

// The most recently opened or saved files, newest first, at most `size` of them.
class CRecentFileList {
  public:
    // Entries are stored in `section` under the keys made from entryFormat with the number
    // (1-based) in place of "%d", e.g. "File%d".
    CRecentFileList(std::string section, std::string entryFormat, unsigned size);

    // Puts the path first; an entry already there moves up instead of appearing twice.
    void Add(const std::string& path);
    void Remove(std::size_t index);
    // Removes the entry with this path, if there is one.
    void Remove(const std::string& path);

    const std::vector<std::string>& Entries() const { return entries; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;
    // The settings keys the list is kept under ("group/key"), for telling a settings file
    // with nothing else in it.
    std::vector<std::string> StoredKeys() const;

    // "&1 name": the file's path from currentFolder when it lies there or below, else its
    // path, shortened to kMaxDisplayLength characters (AbbreviateName); the whole path where
    // that would look like another entry; control and bidirectional characters as visible
    // escapes (VisibleText); and then, if still wider than maxWidth pixels in the menu's font,
    // short of letters in its middle; "&" in names shown as itself.
    std::string MenuText(std::size_t index, const std::string& currentFolder,
                         const QFontMetrics& metrics, int maxWidth) const;

    static constexpr std::size_t kMaxDisplayLength = 30;

  private:
    std::string Key(std::size_t index) const;
    QString DisplayName(std::size_t index, const std::string& currentFolder) const;

    std::string section;
    std::string entryFormat;
    std::size_t size;
    std::vector<std::string> entries;
};

// A path shortened to at most maxLength characters the platform's way. The volume and the
// first folder stay (a drive with its folder "C:\Daten", a share "\\server\freigabe",
// "/home"), then "...", then as many of the last folders as fit, then the file name:
// "/home/.../Projekte/auftraege.zmr". Where not even "<volume>/.../<name>" fits, the file
// name alone; a file name longer than maxLength is kept whole with atLeastName, else the
// result is empty. separator is the one of the path's system.
std::string AbbreviateName(const std::string& path, std::size_t maxLength, bool atLeastName = true,
                           char separator = kNativeSeparator);

}  // namespace platform
