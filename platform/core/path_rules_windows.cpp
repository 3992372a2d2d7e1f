#include "platform/core/path_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <windows.h>

#include <cwctype>
#include <string>

#include "platform/core/qt_text.h"

namespace platform {

namespace {

// GetFullPathNameW: absolute, "." and ".." resolved, trailing dots and blanks of each part
// dropped, as every Windows call that opens the file will see the name.
std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
    return path;
}

// How long the root is that is kept as written: "C:\" (drive letter made upper case), or
// "\\server\share\".
std::size_t RootLength(std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        path[0] = static_cast<wchar_t>(towupper(path[0]));
        return 3;
    }
    if (path.rfind(L"\\\\", 0) == 0) {
        std::size_t at = path.find(L'\\', 2);
        if (at != std::wstring::npos) {
            at = path.find(L'\\', at + 1);
        }
        return at == std::wstring::npos ? path.size() : at + 1;
    }
    return 0;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    const QString absolute = QFileInfo(ToQt(path)).absoluteFilePath();
    std::wstring full = FullPath(QDir::toNativeSeparators(absolute).toStdWString());
    if (full.rfind(L"\\\\?\\", 0) == 0) {
        return absolute.toStdString();
    }
    const std::size_t root = RootLength(full);
    std::wstring result = full.substr(0, root);
    // Part by part, the spelling the folder itself holds, as long as the parts exist.
    bool exists = root > 0;
    for (std::size_t at = root; at < full.size();) {
        std::size_t end = full.find(L'\\', at);
        if (end == std::wstring::npos) {
            end = full.size();
        }
        const std::wstring part = full.substr(at, end - at);
        std::wstring spelt = part;
        if (exists && !part.empty() && part.find_first_of(L"*?") == std::wstring::npos) {
            WIN32_FIND_DATAW found{};
            const HANDLE search = FindFirstFileW((result + part).c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                spelt = found.cFileName;
                FindClose(search);
            } else {
                exists = false;
            }
        }
        result += spelt;
        if (end < full.size()) {
            result += L'\\';
        }
        at = end + 1;
    }
    return QDir::fromNativeSeparators(QString::fromStdWString(result)).toStdString();
}

bool SamePath(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    // Windows' own comparison of names: ordinal, ignoring case.
    const std::wstring left = ToQt(CanonicalPath(a)).toStdWString();
    const std::wstring right = ToQt(CanonicalPath(b)).toStdWString();
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
