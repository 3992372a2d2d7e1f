// Its own program, this its one test: nothing of Qt has run in the process before the window's
// early read starts, as in the program itself, which starts it before the Qt application. Qt
// takes the first thread that touches it for the main thread; had the read been first, the
// application made meanwhile would have come up outside Qt's main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/document_preload.h"
#include "tests/support/document_fixture.h"

namespace {

std::vector<std::string> warnings;

void Note(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings.push_back(text.toStdString());
}

TEST(PreloadBeforeQt, TheApplicationMadeDuringTheReadIsInQtsMainThread) {
    const std::string path = testing::TempDir() + "zelmora-preload-main-thread.zmr";
    {
        // Long enough to be read still while the application is made.
        std::vector<Record> records;
        for (std::int32_t id = 0; id < 200000; ++id) {
            records.push_back({id, "Prüfung der Lüftungsanlage " + std::to_string(id), "K", 1, 1});
        }
        const QByteArray bytes = File(records);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.constData(), bytes.size());
    }
    qInstallMessageHandler(Note);
    platform::ScopedDocumentPreload preload(std::make_unique<CZelmoraDoc>(), path);
    // Time for the read to begin (its file object made); not a measure of anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int argc = 1;
    char name[] = "preload_main_thread_test";
    char* argv[] = {name, nullptr};
    {
        const QApplication app(argc, argv);
        EXPECT_EQ(QApplication::instance()->thread(), QThread::currentThread());
    }
    preload.WaitForRead();
    for (const std::string& warning : warnings) {
        EXPECT_EQ(warning.find("main() thread"), std::string::npos) << warning;
    }
    std::remove(path.c_str());
}

}  // namespace
