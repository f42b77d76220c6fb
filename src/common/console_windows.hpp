// Windows only: a standard stream that is a console is written through
// WriteConsoleW, so that its text shows right whatever the console's code
// page; redirected to a file or a pipe, it carries the bytes unchanged. The
// stream's descriptor becomes a pipe, whose bytes a thread decodes
// (console_text.hpp) and writes to the console until the program ends.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console_text.hpp"

namespace navlog::console_windows {

// The text of bytes in that form, as UTF-16, with what is left of a cut
// character kept for the next piece.
inline std::wstring decode(std::string &pending, const char *bytes, std::size_t size,
                           ConsoleBytes as) {
    pending.append(bytes, size);
    std::size_t whole = whole_characters(pending.data(), pending.size(), as);
    std::wstring text;
    if (whole > 0) {
        UINT page = as == ConsoleBytes::Cp932 ? 932 : CP_UTF8;
        int n = ::MultiByteToWideChar(page, 0, pending.data(), static_cast<int>(whole), nullptr, 0);
        text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        if (n > 0)
            ::MultiByteToWideChar(page, 0, pending.data(), static_cast<int>(whole), text.data(), n);
    }
    pending.erase(0, whole);
    return text;
}

struct Route {
    int fd = -1;
    HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE from = INVALID_HANDLE_VALUE;  // the pipe's end that the thread reads
    HANDLE thread = nullptr;
    ConsoleBytes as = ConsoleBytes::Utf8;
};

inline Route routes[2];  // standard output, standard error

inline DWORD WINAPI show(void *argument) {
    Route &route = *static_cast<Route *>(argument);
    std::string pending;
    char buffer[4096];
    DWORD got;
    while (::ReadFile(route.from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::wstring text = decode(pending, buffer, got, route.as);
        DWORD written;
        if (!text.empty())
            ::WriteConsoleW(route.console, text.data(), static_cast<DWORD>(text.size()), &written,
                            nullptr);
    }
    return 0;
}

// Lets the thread show every byte written, once the program is done.
inline void finish() {
    for (Route &route : routes) {
        if (route.thread == nullptr)
            continue;
        std::fflush(route.fd == 1 ? stdout : stderr);
        ::_close(route.fd);
        ::WaitForSingleObject(route.thread, INFINITE);
        route.thread = nullptr;
    }
}

// Standard output (fd 1) or error (fd 2) to the console through the
// thread, where it is a console; true where it is.
inline bool route(int fd, ConsoleBytes as) {
    Route &route = routes[fd - 1];
    HANDLE standard = ::GetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode;
    // A handle of its own: the descriptor's goes when the pipe takes its
    // place.
    if (standard == INVALID_HANDLE_VALUE || !::GetConsoleMode(standard, &mode) ||
        !::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(), &route.console,
                           0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    HANDLE to;
    if (!::CreatePipe(&route.from, &to, nullptr, 0)) {
        ::CloseHandle(route.console);
        return false;
    }
    route.as = as;
    // The reader first: a pipe that no one reads would stop the program
    // once it is full.
    route.thread = ::CreateThread(nullptr, 0, show, &route, 0, nullptr);
    int pipe_fd = route.thread == nullptr ? -1
                                          : ::_open_osfhandle(reinterpret_cast<std::intptr_t>(to),
                                                              _O_WRONLY | _O_BINARY);
    if (pipe_fd < 0 || ::_dup2(pipe_fd, fd) != 0) {
        // Closing the pipe ends the reader; the stream stays the console.
        if (pipe_fd >= 0)
            ::_close(pipe_fd);
        else
            ::CloseHandle(to);
        if (route.thread != nullptr)
            ::WaitForSingleObject(route.thread, INFINITE);
        ::CloseHandle(route.from);
        ::CloseHandle(route.console);
        route.thread = nullptr;
        return false;
    }
    ::_close(pipe_fd);
    route.fd = fd;
    static bool registered = false;
    if (!registered)
        registered = std::atexit(finish) == 0;
    return true;
}

}  // namespace navlog::console_windows
