#pragma once

#include <QByteArray>

#include <string>

namespace platform {

struct FileFacts;

// The start of the file the program was started with, read on a thread of its own while the
// window is built, so that the open finds it in memory. Only a guess: the open takes the bytes
// only if they are of the very file it opened, unchanged; otherwise it reads as always. At most
// kPrefetchLimit bytes are read ahead, so that a large file costs little extra memory.
inline constexpr qsizetype kPrefetchLimit = 64 * 1024 * 1024;

// Starts reading path ahead, if it names a regular file, in place of any read ahead before;
// does nothing where the system is not one the read ahead is made for.
void StartFilePrefetch(const std::string& path);

// The bytes read ahead from the start of the file whose open handle has these facts (waiting
// for the read ahead, which stops here), or nothing when they are of another file or version,
// or none were read. Taken once.
QByteArray TakeFilePrefetch(const FileFacts& opened);

}  // namespace platform
