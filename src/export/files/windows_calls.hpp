// What the exporter's Windows files share: UTF-8 and the UTF-16 of
// Windows' own calls, errno's values for their errors, a file opened only
// to be asked about, and the command line of a program that one of them
// starts. An unpaired surrogate in a name becomes U+FFFD in UTF-8, as
// invalid UTF-8 becomes U+FFFD in UTF-16.
#pragma once

#include <windows.h>

#include <cerrno>
#include <string>

namespace navlog::exporter {

inline std::wstring to_utf16(const std::string &utf8) {
    int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

inline std::string to_utf8(const std::wstring &wide) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                          nullptr, nullptr);
    return utf8;
}

// errno's value for what a Windows call failed with, for strerror.
inline int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:  // a temporary folder that is not there
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    default:
        return EIO;
    }
}

// A file or folder opened for no access at all, so that any will do, to
// ask what it is; INVALID_HANDLE_VALUE when there is none.
inline HANDLE open_to_query(const std::string &name) {
    return ::CreateFileW(to_utf16(name).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// One argument more on a command line, as a program's C runtime and
// CommandLineToArgvW split it again: quoted, with the backslashes before a
// quote doubled, so that spaces, quotes and "&" stay within it.
inline void append_argument(std::wstring &line, const std::wstring &arg) {
    line += L" \"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace navlog::exporter
