// The application manifest and the version information, read back from the built programs as
// Windows reads them: the resources of the executable file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <windows.h>

namespace {

struct Program {
    const char* path;
    const char* name;  // in the manifest's identity
};

const Program kPrograms[] = {{ZELMORA_EXE, "Zelmora.zelmora"}, {ZMR_EXE, "Zelmora.zmr"}};

// The resource of the given type and number, or empty.
QByteArray Resource(const char* path, LPCWSTR type, WORD number) {
    const std::wstring file = QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        ADD_FAILURE() << path << " cannot be loaded: " << GetLastError();
        return {};
    }
    QByteArray bytes;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), type)) {
        if (HGLOBAL loaded = LoadResource(module, found)) {
            bytes = QByteArray(static_cast<const char*>(LockResource(loaded)),
                               static_cast<qsizetype>(SizeofResource(module, found)));
        }
    }
    FreeLibrary(module);
    return bytes;
}

TEST(Manifest, BothProgramsCarryIt) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        const QByteArray manifest = Resource(program.path, RT_MANIFEST, 1);
        ASSERT_FALSE(manifest.isEmpty());
        for (const char* entry : {
                 // Windows 10 and 11
                 R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
                 R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
                 ">PerMonitorV2</dpiAwareness>",
                 ">true/pm</dpiAware>",
                 ">true</longPathAware>",
                 R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             }) {
            EXPECT_TRUE(manifest.contains(entry)) << entry;
        }
        EXPECT_TRUE(manifest.contains(QByteArray("name=\"") + program.name + "\""));
        // The version information stays beside it, in German with code page 1252.
        const QByteArray version = Resource(program.path, RT_VERSION, 1);
        ASSERT_FALSE(version.isEmpty());
        EXPECT_TRUE(version.contains(QByteArray(reinterpret_cast<const char*>(u"040704e4"), 16)));
    }
}

}  // namespace
