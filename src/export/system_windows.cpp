#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "system.hpp"
#include "windows_calls.hpp"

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

void use_binary_standard_streams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
}

}  // namespace navlog::exporter
