// 地図を作る.exe, the map maker of the Windows zip: the track files dropped
// onto it in Explorer become one map page beside the first, named after it
// (drive.trk gives drive-map.html), written by navlog-export.exe from the
// same folder and then opened in the browser. Where that folder takes no
// new file (a CD or DVD, a locked memory card), the page goes to the
// user's Documents folder instead, and the map maker says so. A dropped
// folder gives the files in it and in the folders within whose names end
// in ".trk", in any case, in the order of their paths, as the web page's
// folder button does, and the page is named after it (DVD gives
// DVD-map.html beside it). A page of that name that is there already (an
// earlier run's, another disc's) is kept: the new one is "DVD-map (2).html",
// and the map maker says so. A file that is no track file (a note or a
// picture, picked with the rest by Ctrl+A) is left out of the map with a
// word, and the others make it. With NAVLOG_NO_BROWSER set, it only
// writes the page.
//
// It is a program and not a batch file: Explorer quotes a dropped name
// only where it holds a space, and cmd, which runs a batch file, would take
// an "&" in any other name for the start of a command of its own. Here
// the names reach navlog-export as a list on its standard input, each
// ended by a NUL byte, which no limit of a command line's length cuts
// short.
//
// Started by Explorer, it has a console window of its own, which closes
// with it: then it waits for a key before it ends whenever it has said
// something (an error, a file left out, where the page went, a word of
// navlog-export's), so that the message can be read.
#include <windows.h>
// Only after windows.h, which declares what they use.
#include <conio.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files/windows_calls.hpp"
#include "track_layout.hpp"

namespace {

using navlog::exporter::append_argument;

// Whether anything was said, so that the window stays open to be read.
bool said_anything = false;

// A message on standard error: through the console where it is one, and
// as UTF-8 where it is redirected.
void say(const std::wstring &text) {
    said_anything = true;
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode, written;
    if (::GetConsoleMode(err, &mode)) {
        ::WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    std::string bytes = navlog::exporter::to_utf8(text);
    ::WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Waits for a key where standard input is a console that is this
// program's alone, as when Explorer starts it; in a console that someone
// typed the command in, with input from elsewhere, or in a console without
// a window, it does not. Returns STATUS.
int after_a_key(int status) {
    DWORD processes[2], mode;
    if (::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
        ::GetConsoleWindow() != nullptr && ::GetConsoleProcessList(processes, 2) == 1) {
        say(L"何かキーを押すと閉じます。 Press any key to close.\r\n");
        ::_getwch();
    }
    return status;
}

int failed() {
    return after_a_key(1);
}

bool is_folder(const std::wstring &name) {
    DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether a file that can be read begins otherwise than a track file does.
// One that cannot be read is left to navlog-export, which says why.
bool is_no_track_file(const std::wstring &name) {
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char head[navlog::TRACK_SIGNATURE_LENGTH];
    DWORD got = 0;
    BOOL read = ::ReadFile(h, head, sizeof head, &got, nullptr);
    ::CloseHandle(h);
    return read && !navlog::begins_as_track({head, got});
}

bool named_as_track(const std::wstring &name) {
    return name.size() >= 4 && ::CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".trk", 4,
                                                      TRUE) == CSTR_EQUAL;
}

// The files named as track files in FOLDER and the folders within, each
// with its path from FOLDER, "/" between the names. Links to folders are
// not followed, so that no loop can hold the walk.
void add_tracks_in(const std::wstring &folder, const std::wstring &path,
                   std::vector<std::pair<std::wstring, std::wstring>> &found) {
    WIN32_FIND_DATAW entry;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                add_tracks_in(folder + L"\\" + name, path + name + L"/", found);
        } else if (named_as_track(name)) {
            found.emplace_back(path + name, folder + L"\\" + name);
        }
    } while (::FindNextFileW(h, &entry));
    ::FindClose(h);
}

// A dropped folder's track files, in the order of their paths from it.
std::vector<std::wstring> tracks_in(std::wstring folder) {
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    std::vector<std::pair<std::wstring, std::wstring>> found;
    add_tracks_in(folder, std::wstring(), found);
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> files;
    for (auto &f : found)
        files.push_back(std::move(f.second));
    return files;
}

// The folder that this program lies in, with its separator.
std::wstring own_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return L"";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// Whether FOLDER (which ends in its separator) is there but refuses new
// files, as a CD or a locked memory card does: a file made there and gone
// again when closed tells. A folder that is not there is left to
// navlog-export to report.
bool refuses_new_files(const std::wstring &folder) {
    std::wstring probe = folder + L".navlog-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    HANDLE h = ::CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_SUPPORTED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return true;
    default:
        return false;
    }
}

// The user's Documents folder with its separator, or "" where it has none.
std::wstring documents_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)))
        folder = std::wstring(path) + L"\\";
    ::CoTaskMemFree(path);
    return folder;
}

// The map page for the first dropped name that gives the map a track: in
// the folder that holds it, its name (a file's without the last extension)
// and "-map.html"; for a drive's top folder, "tracks-map.html" in it.
std::wstring page_for(const std::wstring &first, bool folder) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD n =
        ::GetFullPathNameW(first.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = ::GetFullPathNameW(first.c_str(), n, full.data(), nullptr);
    }
    if (n == 0 || n >= full.size())
        full = first;
    else
        full.resize(n);
    std::wstring top = full;
    if (folder)
        while (!full.empty() && (full.back() == L'\\' || full.back() == L'/'))
            full.pop_back();
    std::size_t name = full.find_last_of(L"\\/:");
    name = name == std::wstring::npos ? 0 : name + 1;
    if (name == full.size())
        return top + (top.empty() || top.back() == L'\\' ? L"" : L"\\") + L"tracks-map.html";
    std::size_t dot = full.rfind(L'.');
    if (folder || dot == std::wstring::npos || dot <= name)
        dot = full.size();
    return full.substr(0, dot) + L"-map.html";
}

// A name for the page that no file has yet: the page itself, or where a
// file of that name is there already (a page of an earlier run, of another
// disc whose folder has the same name), "NAME (2).html" and on.
std::wstring free_name(const std::wstring &page) {
    const std::wstring stem = page.substr(0, page.size() - 5);  // without ".html"
    std::wstring name = page;
    for (int n = 2; n < 1000 && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        name = stem + L" (" + std::to_wstring(n) + L").html";
    return name;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t **args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count < 2) {
        say(L"軌跡ファイル (.trk) を、エクスプローラーで「地図を作る.exe」のアイコンの上に"
            L"ドラッグしてください。\r\n"
            L"Drag track files (.trk) onto the icon of 地図を作る.exe in Explorer.\r\n");
        return failed();
    }

    // Each dropped name in its turn, a folder with its track files.
    std::vector<std::wstring> tracks;
    std::wstring page;
    bool any_left_out = false;
    auto leave_out = [&](const std::wstring &name, const wchar_t *japanese,
                         const wchar_t *english) {
        say(name + L" は地図から除きました（" + japanese + L"）。\r\nLeft out (" + english +
            L"): " + name + L"\r\n");
        any_left_out = true;
    };
    for (int i = 1; i < count; ++i) {
        const std::wstring dropped = args[i];
        const bool folder = is_folder(dropped);
        std::vector<std::wstring> files = folder ? tracks_in(dropped) : std::vector{dropped};
        if (files.empty())
            leave_out(dropped, L"フォルダーに軌跡ファイル (.trk) がありません",
                      L"no track file (.trk) in the folder");
        for (const std::wstring &file : files) {
            if (is_no_track_file(file)) {
                leave_out(file, L"軌跡ファイルではありません", L"not a track file");
                continue;
            }
            if (tracks.empty())
                page = page_for(dropped, folder);
            tracks.push_back(file);
        }
    }
    ::LocalFree(args);
    if (tracks.empty()) {
        say(L"ドラッグしたものの中に軌跡ファイル (.trk) がありません。\r\n"
            L"None of the dropped files is a track file.\r\n");
        return failed();
    }

    // Where the first file's folder takes no new file, the user's
    // Documents folder takes the page.
    std::size_t folder_end = page.find_last_of(L"\\/:") + 1;  // 0 for a bare name
    if (refuses_new_files(page.substr(0, folder_end))) {
        if (std::wstring documents = documents_folder(); !documents.empty()) {
            page = documents + page.substr(folder_end);
            say(L"軌跡ファイルのフォルダーには書き込めないので、地図ページは " + page +
                L" に作ります。\r\n" +
                L"The track files' folder cannot be written: the map page goes to " + page +
                L".\r\n");
        }
    }

    // A page that this run did not make is never replaced.
    if (std::wstring fresh = free_name(page); fresh != page) {
        say(page + L" はすでにあるので、地図ページは " + fresh + L" に作ります。\r\n" + page +
            L" is there already: the map page goes to " + fresh + L".\r\n");
        page = fresh;
    }

    const std::wstring exporter = own_folder() + L"navlog-export.exe";
    std::wstring line = L"\"" + exporter + L"\"";
    for (const wchar_t *option : {L"-f", L"html", L"-o"})
        append_argument(line, option);
    append_argument(line, page);
    for (const wchar_t *option : {L"-T", L"-"})
        append_argument(line, option);
    std::string list;
    for (const std::wstring &track : tracks)
        list += navlog::exporter::to_utf8(track) + '\0';

    // navlog-export's messages come through here, so that a word about a
    // track that is on the map all the same (one cut short, say) keeps the
    // window open as well.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE from_exporter = nullptr, to_map_maker = nullptr;
    HANDLE list_in = nullptr, list_out = nullptr;
    PROCESS_INFORMATION process{};
    bool started = ::CreatePipe(&from_exporter, &to_map_maker, &inherited, 0);
    if (started && !::CreatePipe(&list_in, &list_out, &inherited, 0)) {
        ::CloseHandle(from_exporter);
        ::CloseHandle(to_map_maker);
        started = false;
    }
    if (started) {
        ::SetHandleInformation(from_exporter, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(list_out, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = list_in;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = to_map_maker;
        started = ::CreateProcessW(exporter.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                   nullptr, nullptr, &startup, &process);
        // Only the exporter's ends are left, so that the pipes end with it.
        ::CloseHandle(to_map_maker);
        ::CloseHandle(list_in);
        if (!started)
            ::CloseHandle(from_exporter);
    }
    if (!started) {
        if (list_out != nullptr)
            ::CloseHandle(list_out);
        say(exporter +
            L" を起動できません。zip の中のファイルをすべて、同じフォルダーに"
            L"展開してから使ってください。\r\n" +
            exporter + L" cannot be started: unzip every file of the zip into one folder.\r\n");
        return failed();
    }
    // navlog-export reads the whole list before it writes a word, so the
    // list is written first; an exporter that ends early breaks the pipe,
    // and the writing stops.
    for (std::size_t at = 0; at < list.size();) {
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(list.size() - at, 1 << 16));
        if (!::WriteFile(list_out, list.data() + at, piece, &put, nullptr) || put == 0)
            break;
        at += put;
    }
    ::CloseHandle(list_out);
    std::string said;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(from_exporter, buffer, sizeof buffer, &got, nullptr) && got > 0)
        said.append(buffer, got);
    ::CloseHandle(from_exporter);
    // navlog-export speaks English; the Japanese guide beside the programs
    // says what each of its messages means.
    if (!said.empty())
        say(navlog::exporter::to_utf16(said) +
            L"上の英語のメッセージの意味は「はじめにお読みください.txt」の"
            L"「navlog-export のメッセージ」にあります。\r\n");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (status != 0)
        return failed();

    if (::GetEnvironmentVariableW(L"NAVLOG_NO_BROWSER", nullptr, 0) == 0) {
        auto opened = reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(nullptr, nullptr, page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (opened <= 32) {
            say(L"地図ページ " + page +
                L" を作りましたが、ブラウザーで開けませんでした。"
                L"このファイルをダブルクリックして開いてください。\r\n"
                L"The map page " +
                page +
                L" was made, but no browser could open it: double-click the file to open it.\r\n");
            return failed();
        }
    }
    // The map is open; what was left out or said stays to be read.
    if (any_left_out)
        return after_a_key(1);
    return said_anything ? after_a_key(0) : 0;
}
