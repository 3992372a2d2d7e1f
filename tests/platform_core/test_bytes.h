#pragma once

#include <QByteArray>
#include <QIODevice>

#include <string>
#include <string_view>

#include "platform/core/cp1252.h"

// Byte fixtures for file-format tests, written as hex so a reader sees the bytes that matter.
namespace testing_bytes {

// "02 00 00 00" -> the four bytes; spaces are ignored.
inline QByteArray Hex(std::string_view hex) {
    QByteArray digits;
    for (const char c : hex) {
        if (c != ' ' && c != '\n') {
            digits.append(c);
        }
    }
    return QByteArray::fromHex(digits);
}

// The UTF-8 form of Windows-1252 bytes, as the reader turns a file's texts into the program's.
inline std::string Utf8OfCp1252(std::string_view cp1252) {
    std::string utf8;
    platform::AppendCp1252AsUtf8(cp1252, utf8);
    return utf8;
}

inline std::string HexOf(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}

// A device that takes the first `capacity` bytes and then fails every write, as a full disk
// does; reads always fail. Counts what it was handed.
class FailDevice : public QIODevice {
  public:
    explicit FailDevice(qint64 capacity, bool shortWrite = false)
        : capacity(capacity), shortWrite(shortWrite) {}

    QByteArray written;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        const qint64 room = capacity - written.size();
        if (room <= 0) {
            return shortWrite ? 0 : -1;
        }
        const qint64 n = len < room ? len : room;
        written.append(data, n);
        return n;
    }

  private:
    qint64 capacity;
    bool shortWrite;
};

}  // namespace testing_bytes
