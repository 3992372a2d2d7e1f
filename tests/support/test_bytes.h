#pragma once

#include <QByteArray>

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/cp1252.h"

// Byte fixtures for file-format tests, written as hex so a reader sees the bytes that matter.
namespace testing_bytes {

// "02 00 00 00" -> the four bytes; white space between the pairs is ignored.
inline QByteArray Hex(std::string_view hex) {
    QByteArray digits;
    for (const char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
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

// A 32-bit integer as a file holds it, little-endian: 2401 -> "61090000".
inline std::string Int32Hex(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    QByteArray bytes;
    for (int k = 0; k < 4; ++k) {
        bytes.append(static_cast<char>((bits >> (8 * k)) & 0xFF));
    }
    return bytes.toHex().toStdString();
}

inline std::string HexOf(const QByteArray& bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}

}  // namespace testing_bytes
