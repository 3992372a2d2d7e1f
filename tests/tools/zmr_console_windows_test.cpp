// zmr.exe writing into a console window, read back from the console's screen: the German
// characters arrive whole under the code pages a German console has, and the console keeps its
// code page.
#include <gtest/gtest.h>

#include <QDir>

#include <string>

#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

// Last: its macros (IDOK, ...) would clash with the framework's constants.
#include <windows.h>

namespace {

constexpr SHORT kWidth = 200;
constexpr SHORT kHeight = 60;

class ZmrConsole : public ZmrFiles {
  protected:
    void SetUp() override {
        ZmrFiles::SetUp();
        // A console of the test's own, whatever it was started from.
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        screen =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(screen, INVALID_HANDLE_VALUE);
        SetConsoleScreenBufferSize(screen, {kWidth, kHeight});
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
        width = info.dwSize.X;
        height = info.dwSize.Y;
    }

    void TearDown() override {
        if (screen != INVALID_HANDLE_VALUE) {
            CloseHandle(screen);
        }
        FreeConsole();
    }

    // Runs zmr.exe with standard output and errors on the console's screen, emptied first;
    // returns its exit code.
    DWORD RunOnScreen(const QStringList& args) {
        DWORD written = 0;
        FillConsoleOutputCharacterW(screen, L' ', static_cast<DWORD>(width * height), {0, 0},
                                    &written);
        SetConsoleCursorPosition(screen, {0, 0});
        std::wstring line = L"\"" + QDir::toNativeSeparators(ZMR_PATH).toStdWString() + L"\"";
        for (const QString& arg : args) {
            line += L" \"" + QDir::toNativeSeparators(arg).toStdWString() + L"\"";
        }
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = nullptr;
        start.hStdOutput = screen;
        start.hStdError = screen;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &start, &process)) {
            ADD_FAILURE() << "zmr.exe did not start: " << GetLastError();
            return 255;
        }
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << "zmr hangs";
        DWORD code = 255;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }

    // The screen's characters, row after row (rows as wide as the screen).
    QString Screen() const {
        std::wstring cells(static_cast<std::size_t>(width * height), L' ');
        DWORD read = 0;
        EXPECT_TRUE(ReadConsoleOutputCharacterW(screen, cells.data(),
                                                static_cast<DWORD>(cells.size()), {0, 0}, &read));
        cells.resize(read);
        return QString::fromStdWString(cells);
    }

    HANDLE screen = INVALID_HANDLE_VALUE;
    SHORT width = 0;
    SHORT height = 0;
};

TEST_F(ZmrConsole, GermanTextArrivesWholeUnderEveryCodePage) {
    // "Größe €" and "Süd" in the file's Windows-1252.
    const QString file = Write("ä.zmr", File({{1,
                                               "Gr\xF6\xDF"
                                               "e \x80",
                                               "S\xFC"
                                               "d",
                                               2, 7}}));
    const QString missing = dir.filePath("fehlt.zmr");
    for (const UINT page : {850u, 1252u, 65001u}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(SetConsoleOutputCP(page));
        EXPECT_EQ(RunOnScreen({"show", file}), 0u);
        const QString table = Screen();
        EXPECT_TRUE(table.contains(QString::fromUtf8("Größe €"))) << table.trimmed().toStdString();
        EXPECT_TRUE(table.contains(QString::fromUtf8("Süd")));
        EXPECT_FALSE(table.contains(QChar(0xFFFD)));
        // The error goes to the console as well, with its German quotes.
        EXPECT_EQ(RunOnScreen({"show", missing}), 1u);
        EXPECT_TRUE(Screen().contains(QString::fromUtf8(
            "fehlt.zmr“ konnte nicht geöffnet werden. Die Datei existiert nicht.")))
            << Screen().trimmed().toStdString();
        EXPECT_TRUE(Screen().contains(QString::fromUtf8("Die Datei „")));
        // zmr leaves the console's code page as it found it.
        EXPECT_EQ(GetConsoleOutputCP(), page);
    }
}

}  // namespace
