#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What an interrupted save can leave, and how the next open and save find it.
//
// An in-place save first puts a mark over the file's first bytes: a record this program's
// reader refuses (ID -1), so that until the new content is complete the file opens as nothing.
// The new content's first bytes are written last.
QByteArray UnfinishedSaveMark();
// The file's first bytes (all of them, or the mark's length) show an in-place save that did
// not finish.
bool IsUnfinishedSave(const QByteArray& head);

// Files beside a document that only this program's saves make: the new content of a save
// that did not finish, and the copy of the old content an in-place save keeps until it is done.
enum class Leftover { Temporary, Backup };

// A fresh name of that kind for the file base in a folder whose names may be nameLimit bytes
// long: the base, shortened where it must be, a fixed part and six random characters.
std::string LeftoverName(const std::string& base, Leftover kind, std::size_t nameLimit);
// Whether entry is such a name for base.
bool IsLeftoverOf(const std::string& entry, const std::string& base, Leftover kind,
                  std::size_t nameLimit);

// The leftovers of that kind beside the file at path, newest first (absolute paths).
std::vector<QString> LeftoversBeside(const QString& path, Leftover kind);

// For the open of a file that IsUnfinishedSave: where the last whole version is.
std::string UnfinishedSaveReason(const QString& path);
// For the open of a whole file: what earlier saves left beside it; empty when nothing.
std::string LeftoversNote(const QString& path);

}  // namespace platform
