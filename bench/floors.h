#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the machine pays at least for a document file, without any of the program's classes.
namespace bench {

// The file's bytes in memory: one open, one read of the whole size, one close.
std::vector<char> ReadFileBytes(const std::string& path);

// Decodes every field of every record (integers, text lengths, Windows-1252 to UTF-8) straight
// from memory into one reused scratch text, storing nothing; returns a value folded from all
// fields so that the work cannot be left out. -1 when the data ends early.
std::int64_t WalkRecords(const std::vector<char>& bytes);

// Decodes every record as WalkRecords does and keeps it, as a reader that holds the orders must:
// the texts in UTF-8 back to back in one block, and per order 32 bytes of its numbers and where
// its texts lie, both in memory fresh from the system. The same fold; -1 when the data ends
// early.
std::int64_t DecodeAndStore(const std::vector<char>& bytes);

// Writes the bytes to path in one go through the same atomic path as a document save (a
// temporary file beside the target, committed over it). False on failure.
bool WriteInOneGo(const std::string& path, const std::vector<char>& bytes);

}  // namespace bench
