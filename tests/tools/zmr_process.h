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

// Standard output to a pipe; Qt's warnings made fatal, so that one reaching zmr's own
// handler-free path would crash the run instead of passing unseen.
ZmrResult Zmr(const QStringList& args);
// Standard output into a file (for large outputs).
ZmrResult ZmrToFile(const QStringList& args, const QString& outFile);

class ZmrFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Write(const QString& name, const QByteArray& bytes);
    static QByteArray Read(const QString& path);

    QTemporaryDir dir;
};
