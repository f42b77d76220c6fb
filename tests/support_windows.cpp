// The tests' use of Windows: its code page conversions, and programs
// started with CreateProcessW. The started program's standard handles are
// files in the folder, as a shell's redirections would make them.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include "support.hpp"
#include "files/windows_calls.hpp"

namespace navlog::test {
namespace {

UINT code_page(std::string_view name) {
    if (name == "UTF-8")
        return CP_UTF8;
    if (name == "CP932")
        return 932;
    return 0;
}

// Text in a code page as UTF-16; false when it does not convert.
bool to_utf16(std::string_view text, std::string_view from, std::wstring &wide) {
    wide.clear();
    if (text.empty())
        return true;
    UINT cp = code_page(from);
    int n = cp == 0 ? 0
                    : ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(),
                                            static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          wide.data(), n);
    return true;
}

bool from_utf16(const std::wstring &wide, std::string_view to, std::string &out) {
    out.clear();
    if (wide.empty())
        return true;
    UINT cp = code_page(to);
    BOOL lost = FALSE;
    // WC_NO_BEST_FIT_CHARS: a character the code page lacks does not
    // pass as a look-alike.
    DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL *lost_at = cp == CP_UTF8 ? nullptr : &lost;
    int n = cp == 0 ? 0
                    : ::WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()),
                                            nullptr, 0, nullptr, lost_at);
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    ::WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                          nullptr, lost_at);
    return !lost;
}

// A program by its name, on Windows' own path.
std::wstring find_program(const std::wstring &name) {
    wchar_t found[MAX_PATH];
    if (::SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH, found, nullptr) > 0)
        return found;
    return name;
}

HANDLE inheritable(const std::filesystem::path &path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path.wstring().c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool try_convert(std::string_view text, const char *from, const char *to, std::string &out) {
    std::wstring w;
    return to_utf16(text, from, w) && from_utf16(w, to, out);
}

int process_id() {
    return ::_getpid();
}

// From the root of the drive, as a Windows user writes it:
// "\users\x\Temp\...". Wine would take "/users/..." for a Linux path.
std::string absolute_form(const std::filesystem::path &path) {
    std::string s = std::filesystem::absolute(path).string();
    if (s.size() >= 2 && s[1] == ':')
        s.erase(0, 2);
    return s;
}

const char *not_on_this_system(const RunOptions &options, Stdout out) {
    if (options.pipe != Pipe::None)
        return "named pipes, /dev/stdin and /dev/fd/N are POSIX";
    if (options.signal != 0)
        return "POSIX signals";
    if (options.file_size_limit >= 0)
        return "a file size limit is POSIX (RLIMIT_FSIZE)";
    if (!options.environment.empty())
        return "the variables set for a program are the POSIX build's";
    if (options.meanwhile || !options.stdout_appends_to.empty())
        return "these runs are made only on POSIX";
    if (options.without_override)
        return "Windows has no file mode that keeps a file's owner from reading it";
    if (out == Stdout::DevFull)
        return "Windows has no device like /dev/full";
    // Wine gives a program started without a standard handle one of a
    // console in its place: writes to it succeed, and a read waits.
    if (options.stdin_closed || options.stderr_closed || out == Stdout::Closed)
        return "under Wine, a program started without a standard handle is given a "
               "console's";
    return nullptr;
}

Result run_program(const char *path, const std::filesystem::path &dir,
                   const std::vector<std::string> &args, Stdout out, const RunOptions &options) {
    Result r{"", "", 126};
    if (const char *why = not_on_this_system(options, out)) {
        ADD_FAILURE() << "cannot run this way on Windows: " << why;
        return r;
    }
    // The standard handles' files lie outside the folder: a started
    // program's inherited handles can outlive it a moment, under Wine at
    // least, and a file cannot go while a handle is open.
    static int runs = 0;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("navlog-run-" + std::to_string(process_id()) + "-" + std::to_string(++runs));
    const std::filesystem::path in_path = base.string() + ".in";
    const std::filesystem::path out_path = base.string() + ".out";
    const std::filesystem::path err_path = base.string() + ".err";
    write_file(in_path, options.stdin_bytes);

    std::wstring program = exporter::to_utf16(path);
    if (program.find_first_of(L"/\\") == std::wstring::npos)
        program = find_program(program);
    std::wstring line = L"\"" + program + L"\"";
    for (const std::string &a : args) {
        // Bytes that are no UTF-8 are taken to be in the system's code
        // page, as a console hands them on.
        std::wstring w;
        if (!to_utf16(a, "UTF-8", w)) {
            int n =
                ::MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), nullptr, 0);
            w.resize(static_cast<std::size_t>(n));
            ::MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), w.data(), n);
        }
        if (options.as_explorer_drops && w.find(L' ') == std::wstring::npos)
            line += L" " + w;
        else
            exporter::append_argument(line, w);
    }

    HANDLE in = inheritable(in_path, GENERIC_READ, OPEN_EXISTING);
    HANDLE err = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE stdout_handle = INVALID_HANDLE_VALUE;
    HANDLE pipe_read = INVALID_HANDLE_VALUE;
    switch (out) {
    case Stdout::File:
        stdout_handle = inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS);
        break;
    case Stdout::DevNull:
        stdout_handle = inheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
        break;
    case Stdout::BrokenPipe: {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        if (::CreatePipe(&pipe_read, &stdout_handle, &sa, 0))
            ::CloseHandle(pipe_read);  // the reader is gone before the program writes
        break;
    }
    case Stdout::Closed:
    case Stdout::DevFull:
        break;
    }

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out == Stdout::Closed ? nullptr : stdout_handle;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    std::wstring cwd = dir.wstring();
    // Wine now and then fails to start a program while many tests start
    // theirs at once; a program that is there starts at a later try.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0)
            ::Sleep(100);
        started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW, nullptr, cwd.c_str(), &si, &pi);
    }
    for (HANDLE h : {in, err, stdout_handle})
        if (h != INVALID_HANDLE_VALUE && h != nullptr)
            ::CloseHandle(h);
    if (!started) {
        r.status = 127;  // not found, as a shell says
    } else {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        r.status = static_cast<int>(code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    r.out = out == Stdout::File ? read_file(out_path) : "";
    r.err = read_file(err_path);
    std::error_code ignored;
    for (const auto &path : {in_path, out_path, err_path})
        std::filesystem::remove(path, ignored);
    return r;
}

}  // namespace navlog::test

namespace {
// The unit tests capture what the engine prints in-process and compare
// its bytes; the C runtime's CR LF for a text-mode stream is what the
// end-to-end tests check, on the programs themselves.
const int BINARY_STDOUT = ::_setmode(1, _O_BINARY);
}  // namespace
