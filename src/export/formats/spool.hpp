// What a document holds back until what must come before it is known, such
// as the bounds of every track in a GPX document's metadata: in a temporary
// file, not in memory, as a run may hold thousands of tracks of 65535
// points. What fits in the spool's buffer never reaches the file. Where no
// temporary file can be made, all goes straight to the document, and
// held() says so.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/scratch_file.hpp"
#include "geodesy/position.hpp"
#include "output_buffer.hpp"
#include "text/point_text.hpp"

namespace navlog::exporter {

class Spool {
  public:
    // How the document shows a point.
    using PointFormat = void (*)(PointText &text, Position p);
    // Holds in a new temporary file.
    Spool(std::FILE *document, PointFormat format);
    // file: where to hold; nullptr holds nothing.
    Spool(std::FILE *document, PointFormat format, std::FILE *file);
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;
    ~Spool();

    bool held() const {
        return file_ != nullptr;
    }
    // Where a temporary file could not be made, a warning that says in
    // which folder, why, and that the document is therefore lacking what
    // it says; empty where the spool held all.
    std::string unheld_warning(std::string_view lacking) const;
    void text(std::string_view s);
    void point(Position p);
    // Writes what is held to the document, and empties the spool.
    void release();
    // Why something held could not be written or read back whole, so that
    // the document lacks it, as an errno value; 0 when nothing was lost.
    int lost() const {
        return lost_;
    }
    // How many of the texts given reached the document whole, so that a
    // document that lost some can still close what it opened.
    std::size_t texts_out() const {
        return texts_out_;
    }

  private:
    // Held, a text is TEXT, its length and its bytes, in pieces of at most
    // TEXT_PIECE, the last piece of a text LAST_PIECE; a point is POINT and
    // the position as it lies in memory.
    // The file is this run's alone, and read back by this same program.
    static constexpr char TEXT = 'T', LAST_PIECE = 'L', POINT = 'P';
    static constexpr std::size_t TEXT_PIECE = 4096;
    static constexpr std::size_t TEXT_HEAD = 1 + sizeof(std::size_t);
    static constexpr std::size_t POINT_RECORD = 1 + sizeof(Position);
    using HeldBuffer = OutputBuffer<1 << 15, TEXT_HEAD + TEXT_PIECE>;

    PointFormat format_;
    std::FILE *file_ = nullptr;
    PointText out_;                   // the document's text
    std::optional<HeldBuffer> held_;  // the records on their way to file_
    int lost_ = 0;
    std::size_t texts_out_ = 0;
    std::string unheld_;  // the folder and why, where no file could be made
    void lose();
    // Holds in file from now on, or in nothing where it is nullptr.
    void hold_in(std::FILE *file);
    // Writes the whole records at the start of records to the document;
    // returns the bytes they took, or npos where a record is none.
    std::size_t replay(std::string_view records);
};

}  // namespace navlog::exporter
