#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// Runs the built zmr as a user would, in a temporary folder of files.
struct ZmrResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Standard output to a pipe.
ZmrResult Zmr(const QStringList& args);
// The same with Qt's warnings made fatal: a path on which Qt warns at all (even one that zmr's
// handler would drop, such as being asked to open "") crashes the run instead of passing.
ZmrResult ZmrWithoutQtWarnings(const QStringList& args);
// Standard output into a file (for large outputs).
ZmrResult ZmrToFile(const QStringList& args, const QString& outFile);

class ZmrFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Write(const QString& name, const QByteArray& bytes);
    static QByteArray Read(const QString& path);

    QTemporaryDir dir;
};
