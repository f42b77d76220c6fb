#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/scratch_file.hpp"
#include "files/windows_calls.hpp"

namespace navlog::exporter {

// tmpfile() here makes its file in the root of the drive, where a user may
// not write: the user's own temporary folder instead.
std::FILE *scratch_file(std::string *problem) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    const bool found = length != 0 && length <= MAX_PATH;
    auto fail = [&](int error) -> std::FILE * {
        if (problem != nullptr)
            *problem = (found ? to_utf8(folder) : std::string("the temporary folder")) + ": " +
                       std::strerror(error);
        return nullptr;
    };
    if (!found || ::GetTempFileNameW(folder, L"nvl", 0, name) == 0)
        return fail(errno_of(::GetLastError()));
    HANDLE handle = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        int error = errno_of(::GetLastError());
        ::DeleteFileW(name);
        return fail(error);
    }
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        int error = errno;
        ::CloseHandle(handle);
        return fail(error);
    }
    std::FILE *file = ::_fdopen(fd, "w+b");
    if (file == nullptr) {
        int error = errno;
        ::_close(fd);
        return fail(error);
    }
    return file;
}

bool empty_scratch_file(std::FILE *file) {
    std::rewind(file);
    return ::_chsize_s(::_fileno(file), 0) == 0;
}

}  // namespace navlog::exporter
