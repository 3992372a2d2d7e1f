#pragma once

#include <QByteArray>
#include <QString>

namespace testing_bytes {

// The whole file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes the file anew with exactly these bytes; false when that fails.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace testing_bytes
