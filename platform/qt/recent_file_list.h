#pragma once

#include <string>
#include <vector>

class QSettings;

namespace platform {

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

    std::size_t GetSize() const { return size; }
    const std::vector<std::string>& Entries() const { return entries; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // "&1 name": the file's name when it lies in currentFolder, else its path, shortened to
    // about 30 characters; "&" in names shown as itself.
    std::string MenuText(std::size_t index, const std::string& currentFolder) const;

  private:
    std::string Key(std::size_t index) const;

    std::string section;
    std::string entryFormat;
    std::size_t size;
    std::vector<std::string> entries;
};

// A path shortened to at most maxLength characters by dropping folders from the middle:
// "/home/…/file.zmr". The file name itself is never cut.
std::string AbbreviateName(const std::string& path, std::size_t maxLength);

}  // namespace platform
