// NAVLOG: lists a car-navigation track file as a Shift-JIS report.
//
//   navlog FILE       banner, file name, header section, point lines
//   navlog /# FILE    the same without banner and file name
//
// Every text goes to standard output, errors included; the status is 0 after
// a complete listing and 1 after every error.
//
// Where it differs from the MS-DOS original:
//   - lines end in LF, where MS-DOS wrote CR LF; the Windows build writes
//     CR LF as the original did, through its C runtime's text mode;
//   - a report that cannot be written gets a message on standard error and
//     status 1; that message follows the locale (UTF-8, Shift-JIS, or
//     ASCII for any other), since it is read on the terminal and is no
//     part of the report;
//   - a read that fails, rather than meets the end of the file, ends the
//     listing before the point it failed in, with a message on standard
//     error (in the locale's encoding, as above) and status 1; within the
//     header, after the header's report as the original gave it; the end
//     of the file still reads as 0xFF;
//   - a folder counts as a file that does not open;
//   - a pipe is read as a file is: moves within the header read on, in
//     both, rather than seek;
//   - on Windows the file is named by the UTF-16 command line, so that a
//     name in any script opens, and the report shows the name's CP932
//     form, a character without one as "?" (command_line.hpp); a console
//     shows the report through WriteConsoleW whatever its code page, and
//     messages in UTF-8 (console_windows.hpp).

#include <sys/stat.h>

#include <cstdio>

#ifdef _WIN32
#include "console_windows.hpp"
#endif

#include "banner_texts.hpp"
#include "command_line.hpp"
#include "console.hpp"
#include "listing.hpp"
#include "texts.hpp"
#include "trackfile.hpp"

namespace {

// Constants of the build, set where the project is configured and turned
// into Shift-JIS there.
constexpr const char *AUTHOR_CREDIT = NAVLOG_AUTHOR_CREDIT;
constexpr const char *CONTACT_EMAIL = NAVLOG_CONTACT_EMAIL;
constexpr const char *HOMEPAGE_ADDRESS = NAVLOG_HOMEPAGE_ADDRESS;

void print_banner() {
    std::fputs(navlog::BANNER_TITLE, stdout);
    std::printf("NAVLOG  version 0.1  Program by %s\n", AUTHOR_CREDIT);
    std::printf("e-mail   %s\nhomepage %s\n\n", CONTACT_EMAIL, HOMEPAGE_ADDRESS);
}

// The usage text does not tell of "/#".
void print_usage() {
    std::fputs("\nNAVLOG [filename]\n", stdout);
    std::fputs("----------------------------\n", stdout);
    std::fputs(navlog::USAGE_ARGUMENT, stdout);
}

[[noreturn]] void fail_with_usage(const char *message) {
    if (message != nullptr)
        std::fputs(message, stdout);
    print_usage();
    navlog::end_run(1);
}

// A directory opens for reading here but is no file: it fails the open as a
// missing file does.
std::FILE *open_track_file(const navlog::CommandLine &command_line, int index) {
    std::FILE *stream = command_line.open(index);
    if (stream == nullptr)
        return nullptr;
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    // Half a megabyte is read a byte at a time through this buffer: in
    // pieces of 32 KiB, the kernel is asked 16 times, not 128.
    static char buffer[1 << 15];
    std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    return stream;
}

}  // namespace

int main(int argc, char *argv[]) {
#ifdef _WIN32
    // A console shows the report whatever its code page.
    navlog::console_windows::route(1, navlog::ConsoleBytes::Cp932);
    navlog::console_windows::route(2, navlog::ConsoleBytes::Utf8);
#endif
    const navlog::CommandLine command_line(argc, argv);
    const int args = command_line.count();
    bool show_banner = true;
    int file = 0;

    // Only "/" starts an option, and only its first two characters count.
    if (args >= 3) {
        print_banner();
        fail_with_usage(nullptr);
    } else if (args == 1 && command_line.shown(0)[0] != '/') {
        file = 0;
    } else if (args == 2 && command_line.shown(0)[0] == '/') {
        if (command_line.shown(0)[1] != '#')
            fail_with_usage(navlog::INVALID_OPTION);
        show_banner = false;
        file = 1;
    } else {
        fail_with_usage(nullptr);
    }

    if (show_banner)
        print_banner();
    std::FILE *stream = open_track_file(command_line, file);
    if (stream == nullptr)
        fail_with_usage(navlog::OPEN_FAILURE);
    if (show_banner)
        std::printf(navlog::FILE_NAME_LINE, command_line.shown(file));

    navlog::TrackHeader header = navlog::report_header(stream);
    if (!navlog::list_points(stream, header)) {
        navlog::tell(navlog::READ_FAILED);
        navlog::end_run(1);
    }
    navlog::end_run(0);
}
