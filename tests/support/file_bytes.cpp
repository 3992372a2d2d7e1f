/*
 * Reads and writes whole files for tests; a write succeeds only if the file opens and write
 * accepts every byte.
 */
#include "tests/support/file_bytes.h"

#include <QFile>

namespace testing_bytes {

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace testing_bytes
