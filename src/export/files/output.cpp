// What the output file does alike on every system; output_posix.cpp and
// output_windows.cpp hold what differs.
#include <cerrno>
#include <cstring>

#include "files/output.hpp"
#include "files/system.hpp"
#include "messages.hpp"
#include "text/text.hpp"

namespace navlog::exporter {

std::string temporary_stem(std::string_view name, std::size_t suffix_length) {
    // 255 bytes is NAME_MAX on Linux's file systems, and no more UTF-16
    // units than that on Windows'.
    constexpr std::size_t NAME_LIMIT = 255;
    std::size_t room = NAME_LIMIT - 1 - suffix_length;
    if (name.size() > room) {
        // Not in the middle of a character: continuation bytes are 10xxxxxx.
        while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80)
            --room;
        name = name.substr(0, room);
    }
    return "." + std::string(name);
}

std::string no_temporary_file(const std::string &folder, int error, bool target_exists) {
    // A folder that is not there takes no file at all.
    if (error == ENOENT || error == ENOTDIR)
        return std::strerror(error);
    std::string text = "cannot make a temporary file in " +
                       (folder.empty() ? std::string("./") : shown(folder)) + ": " +
                       std::strerror(error);
    // Writing in place instead would lose the old file to a failure; it is
    // the way on where only the folder refuses new files. A file that is
    // not there yet would be a new file all the same.
    if (target_exists && (error == EACCES || error == EPERM))
        text += "; to write the file in place, write to standard output and redirect it there";
    return text;
}

bool flushed_cleanly(std::FILE *stream) {
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::commit() {
    bool ok = flushed_cleanly(stream_);
    int error = errno;
    if (ok && replacing_ &&
        ((error = sync_to_disk(stream_)) != 0 || (error = name_temporary()) != 0))
        ok = false;
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    if (ok && replacing_) {
        if ((error = put_in_place()) != 0)
            ok = false;
        else
            replacing_ = false;
    }
    discard();
    if (!ok)
        problem_ = std::strerror(error);
    return ok;
}

void OutputFile::discard() {
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
    remove_temporary();
    replacing_ = false;
}

}  // namespace navlog::exporter
