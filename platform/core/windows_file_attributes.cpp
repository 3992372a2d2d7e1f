/*
 * Copies a file's hidden, system and not-indexed attributes and its access rules onto an open
 * handle of another file. The attributes go first, through that handle; CarryAccessRules then
 * reads the source's rules by name and writes them only if they are more than what the folder
 * passes down. If the rules cannot be written, the result is false but the attributes stay
 * changed.
 */
#include "platform/core/windows_file_attributes.h"

#include <QDir>
#include <QString>

#include <windows.h>

#include <aclapi.h>
#include <io.h>

#include <string>

namespace platform {

namespace {

constexpr DWORD kCarried =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether the list holds a rule of the file's own, not one inherited from its folder.
bool HasOwnRule(PACL dacl) {
    if (dacl == nullptr) {
        return false;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (GetAce(dacl, i, &ace) &&
            (static_cast<const ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE) == 0) {
            return true;
        }
    }
    return false;
}

bool CarryAccessRules(const std::wstring& from, HANDLE copy) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        // A file system without access control lists (FAT) has none to keep.
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A protected list takes nothing from its folder, so it is carried even when it holds no entry
    // at all.
    const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
    bool carried = true;
    if (isProtected || HasOwnRule(dacl)) {
        // The copy's handle was opened to write data, not its access rules.
        const HANDLE rules = ReOpenFile(copy, WRITE_DAC | READ_CONTROL,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (rules == INVALID_HANDLE_VALUE) {
            carried = false;
        } else {
            // The protection flag travels with the list: protected keeps the folder's inheritable
            // entries out of the copy, unprotected lets them in.
            const SECURITY_INFORMATION what =
                DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                         : UNPROTECTED_DACL_SECURITY_INFORMATION);
            carried = SetSecurityInfo(rules, SE_FILE_OBJECT, what, nullptr, nullptr, dacl,
                                      nullptr) == ERROR_SUCCESS;
            CloseHandle(rules);
        }
    }
    // dacl points into descriptor, so the memory may be freed only after SetSecurityInfo has used
    // the list.
    LocalFree(descriptor);
    return carried;
}

}  // namespace

bool CarryWindowsFileAttributes(const QString& from, int handle) {
    // The C runtime descriptor still owns this handle, so it is not closed here.
    const auto copy = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    const std::wstring name = QDir::toNativeSeparators(from).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (copy == INVALID_HANDLE_VALUE || attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(copy, FileBasicInfo, &info, sizeof info)) {
        return false;
    }
    // Only the kCarried bits come from the source. A hidden, read-only source and a copy at 0x20
    // give 0x22: read-only is not passed on.
    const DWORD wanted =
        (info.FileAttributes & ~kCarried) | (attributes & kCarried) | FILE_ATTRIBUTE_ARCHIVE;
    if (wanted != info.FileAttributes) {
        // info still holds the times read above, so the call writes them back along with the new
        // attributes.
        info.FileAttributes = wanted;
        if (!SetFileInformationByHandle(copy, FileBasicInfo, &info, sizeof info)) {
            return false;
        }
    }
    return CarryAccessRules(name, copy);
}

}  // namespace platform
