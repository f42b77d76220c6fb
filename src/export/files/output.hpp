// Where navlog-export writes its document. A regular file is replaced only
// once the whole document is written: the text goes to a temporary file in
// the same folder, which is renamed over the target at the end, so that a
// failure or an interruption leaves the old file as it was. Anything else
// (a device, a pipe) is written to directly. A link is followed, also one
// whose file does not exist yet, and stays a link.
//
// On POSIX every step after the open names files in the target's folder
// through one descriptor, so that the file checked is the file replaced,
// even when a link is made or the folder is moved meanwhile. On Linux the
// temporary file has no name until the document is complete, so that no
// run, even one killed outright, leaves it behind; elsewhere it is
// .NAME.XXXXXX beside the target, removed on every signal that can be
// caught. On Windows the rename is MoveFileEx's, after the file is flushed
// to the disk.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "files/system.hpp"

namespace navlog::exporter {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    // False when it cannot be opened; problem() then says why.
    bool open(const std::string &path);
    std::FILE *stream() const {
        return stream_;
    }
    // The regular file that commit would replace, once open, or that an
    // open refused as one that may not be written: false for a new file
    // and for anything that is not a regular file.
    bool replaces(FileIdentity &identity) const {
        identity = replaced_;
        return replaces_file_;
    }
    // Writes out the document and puts it in place; false when any of it
    // could not be written, and then the target is untouched.
    bool commit();
    // Drops the document: a target being replaced stays as it was.
    void discard();

    // Why the last open or commit failed, for a message after the name.
    const std::string &problem() const {
        return problem_;
    }

  private:
    // Each system's own steps, in output_posix.cpp or output_windows.cpp;
    // each returns 0 or the errno value of its failure. The first runs
    // while the stream is still open, the second once it is closed.
    int name_temporary();
    int put_in_place();
    void remove_temporary();

    std::string target_;      // the file that is replaced, as a path
    bool replacing_ = false;  // through a temporary file, not in place
    std::string temporary_;   // its name, while it has one
    std::FILE *stream_ = nullptr;
    std::string problem_;
    FileIdentity replaced_;
    bool replaces_file_ = false;
    // POSIX: the target's folder, and the target's name in it.
    int folder_ = -1;
    std::string name_;
};

// The start of a temporary file's name for the target's name: ".NAME",
// cut short (at a whole UTF-8 character) where the suffix that follows
// would take the whole past the 255 bytes a name may have.
std::string temporary_stem(std::string_view name, std::size_t suffix_length);

// The message when no temporary file can be made in the folder, where the
// target is a file already or is not there yet.
std::string no_temporary_file(const std::string &folder, int error, bool target_exists);

// Flushes a stream and tells whether every write to it succeeded; errno
// says why not.
bool flushed_cleanly(std::FILE *stream);

// Flushes the file's data to the disk: 0 or the errno value of the failure.
int sync_to_disk(std::FILE *stream);

}  // namespace navlog::exporter
