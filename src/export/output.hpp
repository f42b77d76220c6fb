// Where navlog-export writes its document. A regular file is replaced only
// once the whole document is written: the text goes to a temporary file in
// the same folder, which is renamed over the target at the end, so that a
// failure or an interruption leaves the old file as it was. Anything else
// (a device, a pipe) is written to directly. A link is followed, also one
// whose file does not exist yet, and stays a link. On Windows the rename is
// MoveFileEx's, after the file is flushed to the disk.
#pragma once

#include <cstdio>
#include <string>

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
    std::string target_;
    std::string temporary_;  // empty when writing to the target itself
    std::FILE *stream_ = nullptr;
    std::string problem_;
};

// The file that a path names once its links are followed, though that file
// need not exist: a relative link is resolved against the link's folder.
std::string follow_links(const std::string &path);

// Each system's own steps, in output_posix.cpp or output_windows.cpp; each
// returns 0 or the errno value of its failure.
int sync_to_disk(std::FILE *stream);
int replace_file(const std::string &from, const std::string &to);
// Removes the temporary file, which an interruption then need not remove.
void remove_temporary(const std::string &path);
// The temporary file has become the target: an interruption leaves it.
void disarm_removal();

// The folder part of a path, with its last separator; empty for none.
std::string folder_of(const std::string &path);

// The message when no temporary file can be made in the folder.
std::string no_temporary_file(const std::string &folder, int error);

// Flushes a stream and tells whether every write to it succeeded; errno
// says why not.
bool flushed_cleanly(std::FILE *stream);

}  // namespace navlog::exporter
