/*
 * Gives document tests a temporary folder of real files, with helpers to write them, fill the
 * order table and look at the last message and the folder's contents.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/document_fixture.h"
#include "tests/support/file_bytes.h"

// A document that opens and saves real files in a temporary folder of its own.

using testing_bytes::ReadFileBytes;

// A failed ASSERT leaves only this function; the calling test goes on, marked as failed.
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(testing_bytes::WriteFileBytes(path, bytes));
}

class DocumentFile : public DocumentTest {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const char* name) const { return dir.filePath(name); }
    static std::string S(const QString& path) { return path.toStdString(); }

    void AddSomeOrders() {
        doc.m_orderTable.AddInternal(0, "Alt", "K", 1, 1);
        ASSERT_TRUE(doc.m_orderTable.AddExternal(1, "Alt", "K", 10, "F", 1000));
        doc.SetModifiedFlag(true);
    }

    // The static empty string keeps the returned reference valid when no message was recorded.
    const std::string& LastMessage() const {
        static const std::string none;
        return services.messages.empty() ? none : services.messages.back().text;
    }

    // Hidden files are listed too, so a leftover cannot go unnoticed.
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir dir;
};
