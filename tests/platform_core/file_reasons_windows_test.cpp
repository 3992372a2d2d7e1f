// The German reasons for what Windows refuses: reserved device names, characters and endings it
// does not allow, a file another program holds locked, a drive that does not exist. Each is
// checked through the save and the open paths the window and zmr.exe take, and nothing may be
// written where the name is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <string>

#include "platform/core/file_reasons.h"
#include "platform/core/file_replace.h"
#include "platform/core/system_file_reasons.h"

// Last: their macros (IDOK, ...) would clash with the framework's constants.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

using platform::ContentWriter;
using platform::SaveTarget;

const std::string kReserved =
    "Der Name ist unter Windows einem Gerät vorbehalten (CON, PRN, AUX, NUL, COM1 bis COM9, "
    "LPT1 bis LPT9, auch mit einer Endung) und kann keine Datei bezeichnen.";
const std::string kCharacter =
    "Der Name enthält ein Zeichen, das Windows in Dateinamen nicht erlaubt (< > : \" / \\ | ? * "
    "oder ein Steuerzeichen).";
const std::string kTrailing =
    "Der Name endet auf einen Punkt oder ein Leerzeichen; Windows würde es weglassen und die "
    "Datei anders nennen.";
const std::string kShared =
    "Die Datei ist in einem anderen Programm geöffnet und dort gesperrt. Schließen Sie sie dort "
    "und versuchen Sie es erneut.";

const ContentWriter kWriteNew = [](QIODevice& device, std::string&) {
    return device.write("neu") == 3;
};

// Saves "neu" to path as the document does; the reason, or empty on success.
std::string Save(const QString& path) {
    SaveTarget target;
    std::string reason;
    if (!platform::OpenSaveTarget(path, target, reason)) {
        return reason;
    }
    platform::FileFacts written;
    const auto refuse = [](const std::string&) { return false; };
    return platform::ReplaceFileContent(target, kWriteNew, refuse, reason, written) ? std::string()
                                                                                    : reason;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

TEST(WindowsNames, RefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        const std::string& reason;
    };
    for (const Case& c : std::vector<Case>{
             {"CON", kReserved},          {"con.zmr", kReserved},       {"LPT1.zmr", kReserved},
             {"Com9.txt.zmr", kReserved}, {"NUL .zmr", kReserved},      {"aux", kReserved},
             {"PRN.", kReserved},         {"a<b.zmr", kCharacter},      {"a>b.zmr", kCharacter},
             {"a:b.zmr", kCharacter},     {"a\"b.zmr", kCharacter},     {"a|b.zmr", kCharacter},
             {"a?.zmr", kCharacter},      {"a*.zmr", kCharacter},       {"a\tb.zmr", kCharacter},
             {"Bericht.zmr.", kTrailing}, {"Bericht.zmr ", kTrailing},  {"Bericht. . .", kTrailing},
             {"CON/a.zmr", kReserved},    {"Ordner./a.zmr", kTrailing},
         }) {
        SCOPED_TRACE(c.name);
        // Put together by hand: QDir takes "a:b.zmr" for a path on drive A:.
        const QString path = dir.path() + '/' + QString::fromUtf8(c.name);
        EXPECT_EQ(Save(path), c.reason);
        EXPECT_EQ(platform::OpenFailureReason(path), c.reason);
        EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(", ").toStdString();
    }
    // Names that only look like them stay allowed.
    for (const char* name : {"CONFIG.zmr", "COM10.zmr", "LPT0.zmr", "Nulllinie.zmr", "a.b.zmr",
                             ".zmr", "Grüße – „Entwurf“.zmr"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_EQ(Save(path), "");
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST(WindowsNames, FileLockedByAnotherProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("offen.zmr");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alt");
    }
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    // As a spreadsheet holds a file: others may read it, not write or replace it; and as a
    // program that lets no one in at all.
    for (const DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{0}}) {
        SCOPED_TRACE(share);
        const HANDLE held =
            CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const std::string reason = Save(path);
        EXPECT_EQ(reason.substr(0, kShared.size()), kShared) << reason;
        if (share == 0) {
            EXPECT_EQ(platform::OpenFailureReason(path), kShared);
        }
        CloseHandle(held);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "alt");
        file.close();
        // Only the file itself: no temporary copy left beside it.
        EXPECT_EQ(Entries(dir.path()), QStringList{"offen.zmr"});
    }
    EXPECT_EQ(Save(path), "");
}

TEST(WindowsNames, DriveThatDoesNotExist) {
    const DWORD drives = GetLogicalDrives();
    char letter = 0;
    for (char c = 'Z'; c >= 'D'; --c) {
        if ((drives & (1u << (c - 'A'))) == 0) {
            letter = c;
            break;
        }
    }
    if (letter == 0) {
        GTEST_SKIP() << "every drive letter is taken";
    }
    const QString drive = QString(QChar(letter)) + ":";
    const std::string reason = "Das Laufwerk " + drive.toStdString() + " gibt es nicht.";
    EXPECT_EQ(Save(drive + "\\Ordner\\neu.zmr"), reason);
    EXPECT_EQ(Save(drive + "\\neu.zmr"), reason);
    EXPECT_EQ(platform::OpenFailureReason(drive + "\\alt.zmr"), reason);
}

// The file's access rules in the system's text form (SDDL), "" when there are none to read.
std::wstring AccessRules(const std::wstring& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return L"";
    }
    LPWSTR text = nullptr;
    std::wstring rules;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        rules = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return rules;
}

TEST(WindowsSave, KeepsAttributesAndAccessRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("geheim.zmr");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alt");
    }
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    ASSERT_TRUE(SetFileAttributesW(
        wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    // Rules of the file's own, cut off from its folder's: everyone may read, nothing more.
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;OW)(A;;FR;;;WD)", SDDL_REVISION_1, &wanted, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted);
    const bool rulesSet =
        SetNamedSecurityInfoW(const_cast<LPWSTR>(wide.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(wanted);
    const std::wstring before = AccessRules(wide);

    EXPECT_EQ(Save(path), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "neu");
    file.close();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(Entries(dir.path()), QStringList{"geheim.zmr"});
    if (!rulesSet || before.find(L"D:P") == std::wstring::npos) {
        GTEST_SKIP() << "the file system keeps no access rules of a file's own here";
    }
    EXPECT_EQ(AccessRules(wide), before);
}

}  // namespace
