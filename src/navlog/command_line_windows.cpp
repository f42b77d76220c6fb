#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "command_line.hpp"

namespace navlog {
namespace {

// CP932, with "?" for a character that has no form there: no best fit, so
// that "café" shows as "caf?" rather than as another file's name.
std::string cp932_of(std::wstring wide) {
    // A character beyond the BMP is one "?", not one for each half of its
    // surrogate pair; a half on its own is one too.
    std::wstring one_each;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        bool high = wide[at] >= 0xD800 && wide[at] <= 0xDBFF;
        bool pair =
            high && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF;
        bool surrogate = wide[at] >= 0xD800 && wide[at] <= 0xDFFF;
        one_each += surrogate ? L'\xFFFD' : wide[at];
        if (pair)
            ++at;
    }
    wide = one_each;
    if (wide.empty())
        return "";
    const int length = static_cast<int>(wide.size());
    int size = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                     "?", nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), size, "?",
                              nullptr);
    return out;
}

}  // namespace

CommandLine::CommandLine(int argc, char *argv[]) {
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int i = 1; i < count; ++i) {
            wide_.emplace_back(wide[i]);
            shown_.push_back(cp932_of(wide_.back()));
        }
    } else {
        // No UTF-16 command line to be had: the ANSI one, as it is.
        for (int i = 1; i < argc; ++i) {
            shown_.emplace_back(argv[i]);
            int size = ::MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
            std::wstring name(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
            if (size > 0)
                ::MultiByteToWideChar(CP_ACP, 0, argv[i], -1, name.data(), size);
            name.resize(name.size() - 1);
            wide_.push_back(name);
        }
    }
    if (wide != nullptr)
        ::LocalFree(wide);
}

int CommandLine::count() const {
    return static_cast<int>(shown_.size());
}

const char *CommandLine::shown(int index) const {
    return shown_[static_cast<std::size_t>(index)].c_str();
}

std::FILE *CommandLine::open(int index) const {
    return ::_wfopen(wide_[static_cast<std::size_t>(index)].c_str(), L"rb");
}

}  // namespace navlog
