#include "console.hpp"

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "console_windows.hpp"
#else
#include <langinfo.h>
#endif

#include "texts.hpp"

namespace navlog {

namespace {

// The character set of the terminal that standard error goes to, as a
// locale names it. Windows has no locale of that kind: there the console's
// code page tells, and the system's ANSI code page where there is none.
const char *terminal_codeset() {
#ifdef _WIN32
    // A console that shows standard error through WriteConsoleW takes UTF-8.
    if (console_windows::routes[1].thread != nullptr)
        return "UTF-8";
    DWORD mode;
    UINT page =
        GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) ? GetConsoleOutputCP() : GetACP();
    return page == CP_UTF8 ? "UTF-8" : page == 932 ? "CP932" : "";
#else
    // The environment is read only here, for a message that the report
    // itself never holds.
    std::setlocale(LC_CTYPE, "");
    return nl_langinfo(CODESET);
#endif
}

}  // namespace

MessageEncoding message_encoding_for(const char *codeset) {
    // Names differ in case, dashes and underscores between systems. No
    // name of these sets is longer than the buffer: a longer one is none.
    char name[16];
    std::size_t length = 0;
    for (const char *c = codeset; c != nullptr && *c != '\0'; ++c) {
        if (*c == '-' || *c == '_')
            continue;
        if (length == sizeof name - 1)
            return MessageEncoding::Ascii;
        name[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    name[length] = '\0';
    if (std::strcmp(name, "UTF8") == 0)
        return MessageEncoding::Utf8;
    static const char *const CP932_NAMES[] = {"SHIFTJIS",   "SJIS",    "CP932",
                                              "WINDOWS31J", "MSKANJI", "MS932"};
    for (const char *cp932 : CP932_NAMES)
        if (std::strcmp(name, cp932) == 0)
            return MessageEncoding::Cp932;
    return MessageEncoding::Ascii;
}

void tell(const Message &message) {
    const char *text = message.ascii;
    switch (message_encoding_for(terminal_codeset())) {
    case MessageEncoding::Utf8:
        text = message.utf8;
        break;
    case MessageEncoding::Cp932:
        text = message.cp932;
        break;
    case MessageEncoding::Ascii:
        break;
    }
    std::fputs(text, stderr);
}

void end_run(int status) {
    // ferror catches a write that failed earlier, fflush one still pending.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        tell(WRITE_FAILED);
        status = EXIT_FAILURE;
    }
    std::exit(status);
}

}  // namespace navlog
