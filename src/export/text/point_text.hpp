// The text of a document's points, formed without printf and written out
// in large pieces. A writer appends to it as a point comes, and flushes it
// before it writes anything else to the stream; what is left when it is
// destroyed goes out then, so that no text is ever lost.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "output_buffer.hpp"
#include "text/number_text.hpp"

namespace navlog::exporter {

class PointText {
  public:
    // The most that is put in place at once; longer texts go in pieces.
    static constexpr std::size_t PIECE = 256;

    explicit PointText(std::FILE *out) : buffer_(out) {}
    PointText(const PointText &) = delete;
    PointText &operator=(const PointText &) = delete;
    ~PointText() {
        buffer_.flush();
    }

    // A point's line, or a part of one, formed in place and in the text
    // once the full expression that made it ends:
    //   text.line().text("<trkpt lat=\"").coordinate(p.latitude).text("\"/>\n");
    // What it holds is at most PIECE bytes.
    class Line {
      public:
        Line(const Line &) = delete;
        Line &operator=(const Line &) = delete;
        ~Line() {
            assert(static_cast<std::size_t>(to_ - start_) <= PIECE);
            buffer_.commit(to_);
        }
        Line &text(std::string_view s) {
            std::memcpy(to_, s.data(), s.size());
            to_ += s.size();
            return *this;
        }
        Line &coordinate(double degrees) {
            to_ = put_coordinate(to_, degrees);
            return *this;
        }
        Line &number(std::uint32_t value) {
            to_ = put_decimal(to_, value);
            return *this;
        }

      private:
        friend class PointText;
        using Buffer = OutputBuffer<1 << 16, PIECE>;
        explicit Line(Buffer &buffer)
            : buffer_(buffer), start_(buffer.reserve(PIECE)), to_(start_) {}
        Buffer &buffer_;
        [[maybe_unused]] char *start_;  // for the check of the room
        char *to_;
    };
    Line line() {
        return Line(buffer_);
    }

    // Text of any length.
    PointText &text(std::string_view s);
    void flush() {
        buffer_.flush();
    }

  private:
    static_assert(COORDINATE_ROOM <= PIECE);
    Line::Buffer buffer_;
};

}  // namespace navlog::exporter
