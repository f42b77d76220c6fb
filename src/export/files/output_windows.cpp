// Output files on Windows: the temporary file is made with CreateFileW,
// flushed to the disk and put in place with MoveFileExW, which replaces the
// target in one step. A console's Ctrl+C or its closing removes it: the file
// is opened so that it may be deleted while open, and goes when the process
// ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/output.hpp"
#include "files/windows_calls.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

// The temporary file that a console event must not leave behind; the
// handler runs on a thread of its own.
wchar_t pending_path[MAX_PATH * 4];
std::atomic<bool> pending_armed{false};

BOOL WINAPI remove_pending(DWORD) {
    if (pending_armed.load())
        ::DeleteFileW(pending_path);
    return FALSE;  // and the process ends as it would have
}

void arm_removal(const std::wstring &path) {
    static bool installed = ::SetConsoleCtrlHandler(remove_pending, TRUE);
    (void)installed;
    if (path.size() < sizeof pending_path / sizeof pending_path[0]) {
        std::wmemcpy(pending_path, path.c_str(), path.size() + 1);
        pending_armed.store(true);
    }
}

// What the name opens, without opening it for writing.
enum class Existing { None, File, Folder, Device };

Existing what_is(const std::string &name) {
    HANDLE handle = open_to_query(name);
    if (handle == INVALID_HANDLE_VALUE)
        return Existing::None;
    Existing what = Existing::Device;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info))
        what = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Existing::Folder : Existing::File;
    ::CloseHandle(handle);
    return what;
}

}  // namespace

bool OutputFile::open(const std::string &path) {
    // Links are left to the system: MoveFileEx replaces a link itself.
    target_ = path;
    // An empty name names no file, as for _wfopen, not the folder.
    if (path.empty()) {
        problem_ = std::strerror(ENOENT);
        return false;
    }
    Existing existing = what_is(target_);
    if (existing == Existing::Folder) {
        problem_ = std::strerror(EISDIR);
        return false;
    }
    if (existing == Existing::Device) {
        stream_ = ::_wfopen(to_utf16(target_).c_str(), L"wb");
        if (stream_ == nullptr)
            problem_ = std::strerror(errno);
        return stream_ != nullptr;
    }
    replaces_file_ = existing == Existing::File && identity_of(target_, replaced_);
    // A read-only file is left as it is, as a redirection would leave it;
    // Windows refuses the move only once the document is written.
    DWORD attributes = ::GetFileAttributesW(to_utf16(target_).c_str());
    if (existing == Existing::File && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        problem_ = std::strerror(EACCES);
        return false;
    }
    std::string folder = folder_of(target_);
    std::string stem = folder + temporary_stem(target_.substr(folder.size()), 16);
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    // A name that no other run picks: the process and a count.
    for (unsigned attempt = 0;
         handle == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS && attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%lu.%u", ::GetCurrentProcessId(), attempt);
        temporary_ = stem + suffix;
        handle = ::CreateFileW(to_utf16(temporary_).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    }
    if (handle == INVALID_HANDLE_VALUE) {
        temporary_.clear();
        problem_ = no_temporary_file(folder, errno_of(error), existing == Existing::File);
        return false;
    }
    replacing_ = true;
    arm_removal(to_utf16(temporary_));
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0 || (stream_ = ::_fdopen(fd, "wb")) == nullptr) {
        problem_ = std::strerror(errno);
        if (fd >= 0)
            ::_close(fd);
        else
            ::CloseHandle(handle);
        discard();
        return false;
    }
    return true;
}

int sync_to_disk(std::FILE *stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    return ::FlushFileBuffers(handle) ? 0 : errno_of(::GetLastError());
}

int OutputFile::name_temporary() {
    return 0;  // named when it was made
}

int OutputFile::put_in_place() {
    if (!::MoveFileExW(to_utf16(temporary_).c_str(), to_utf16(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return errno_of(::GetLastError());
    pending_armed.store(false);
    temporary_.clear();
    return 0;
}

void OutputFile::remove_temporary() {
    if (!temporary_.empty())
        ::DeleteFileW(to_utf16(temporary_).c_str());
    pending_armed.store(false);
    temporary_.clear();
}

}  // namespace navlog::exporter
