/*
 * Starts zmr as a child process and collects its exit code, standard output and standard error for
 * the tests. The three public runners share one function and differ only in where standard output
 * goes and whether Qt's warnings are fatal. A start, a hang or a crash that goes wrong is reported
 * there as a test failure, so callers need only look at the result. The fixture's file helpers
 * write the input and read back what zmr left.
 */
#include "tests/tools/zmr_process.h"

#include <QFile>
#include <QProcess>

#include "tests/support/file_bytes.h"

namespace {

ZmrResult RunZmr(const QStringList& args, const QString& outFile, bool fatalWarnings = false) {
    QProcess process;
    if (fatalWarnings) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_FATAL_WARNINGS", "1");
        process.setProcessEnvironment(env);
    }
    // With a file set, standard output goes there and the out field of the result stays empty.
    if (!outFile.isEmpty()) {
        process.setStandardOutputFile(outFile);
    }
    // Wine under load now and then fails to create a process at all; that says nothing
    // about zmr, so the start is tried again (a start that fails three times still fails).
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        process.start(QStringLiteral(ZMR_PATH), args);
        started = process.waitForStarted(10000);
    }
    EXPECT_TRUE(started) << process.errorString().toStdString();
    // Ends the child's standard input, so that it would see the end of input instead of waiting.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(240000)) << "zmr hangs: " << args.join(' ').toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "zmr crashed";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace

ZmrResult Zmr(const QStringList& args) {
    return RunZmr(args, {});
}

ZmrResult ZmrWithoutQtWarnings(const QStringList& args) {
    return RunZmr(args, {}, true);
}

ZmrResult ZmrToFile(const QStringList& args, const QString& outFile) {
    return RunZmr(args, outFile);
}

QString ZmrFiles::Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(testing_bytes::WriteFileBytes(path, bytes));
    return path;
}

QByteArray ZmrFiles::Read(const QString& path) {
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}
