// Where navlog-export writes its document. A regular file is replaced only
// once the whole document is written: the text goes to a temporary file in
// the same folder, which is renamed over the target at the end, so that a
// failure leaves the old file as it was. Anything else (a device, a pipe)
// is written to directly.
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

    // False, with errno set, when it cannot be opened.
    bool open(const std::string &path);
    std::FILE *stream() const {
        return stream_;
    }
    // Writes out the document and puts it in place; false, with errno set,
    // when any of it could not be written, and then the target is untouched.
    bool commit();

  private:
    void discard();

    std::string target_;
    std::string temporary_;  // empty when writing to the target itself
    std::FILE *stream_ = nullptr;
};

// Flushes a stream and tells whether every write to it succeeded; errno
// says why not.
bool flushed_cleanly(std::FILE *stream);

}  // namespace navlog::exporter
