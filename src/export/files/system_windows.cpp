#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <cwctype>

#include "files/system.hpp"
#include "files/windows_calls.hpp"
#include "text/text.hpp"

namespace navlog::exporter {

std::FILE *open_file(const std::string &name, const char *mode) {
    std::wstring wide = to_utf16(name);
    std::FILE *file = ::_wfopen(wide.c_str(), to_utf16(mode).c_str());
    // A folder does not open here, as it does on POSIX; the message says
    // what it is, not that access was denied.
    if (file == nullptr && errno == EACCES) {
        DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_DIRECTORY)
            errno = EISDIR;
    }
    return file;
}

namespace {

bool identity_of_handle(HANDLE handle, FileIdentity &identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info))
        return false;
    identity = {info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    return true;
}

}  // namespace

bool identity_of(const std::string &name, FileIdentity &identity) {
    if (name == "-")
        return identity_of_handle(reinterpret_cast<HANDLE>(::_get_osfhandle(0)), identity);
    HANDLE handle = open_to_query(name);
    bool known = identity_of_handle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle);
    return known;
}

bool identity_of_standard_output(FileIdentity &identity) {
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
    return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK &&
           identity_of_handle(handle, identity);
}

std::vector<std::string> utf8_arguments(int argc, char *argv[]) {
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr || count != argc) {
        if (wide != nullptr)
            ::LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(to_utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

// The C library keeps descriptors 0 to 2 for the standard streams even
// where they have no handle, so no file takes their numbers.
void ready_standard_streams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
}

namespace {

wchar_t folded(wchar_t c) {
    return static_cast<wchar_t>(std::towlower(c));
}

// Whether a name matches a pattern of "*" and "?", without case. The
// system's own search also matches short 8.3 names, which no user sees.
// On a mismatch the last "*" takes one character more: no pattern, however
// many stars it holds, takes more than the name's length times its own.
bool matches(const wchar_t *pattern, const wchar_t *name) {
    const wchar_t *star = nullptr, *after_star = nullptr;
    while (*name != L'\0') {
        if (*pattern == L'*') {
            star = pattern++;
            after_star = name;
        } else if (*pattern != L'\0' && (*pattern == L'?' || folded(*pattern) == folded(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++after_star;
        } else {
            return false;
        }
    }
    while (*pattern == L'*')
        ++pattern;
    return *pattern == L'\0';
}

}  // namespace

std::vector<std::string> files_named(const std::string &argument) {
    std::string folder = folder_of(argument);
    std::string pattern = argument.substr(folder.size());
    if (pattern.find_first_of("*?") == std::string::npos)
        return {argument};
    std::wstring wide_pattern = to_utf16(pattern);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(to_utf16(argument).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const wchar_t *name = found.cFileName;
        if (std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0)
            continue;
        if (name[0] == L'.' && pattern[0] != '.')
            continue;
        if (matches(wide_pattern.c_str(), name))
            names.push_back(folder + to_utf8(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace navlog::exporter
