// The buffer that the point lines are formed in. A formatting call asks for
// room, writes through a pointer of its own and hands back where it ended:
// the position is loaded and stored once a line, not once a character, as
// it would be were it a member that the text's bytes may alias.
//
//   char *to = out.reserve(48);
//   ... write up to 48 bytes from to ...
//   out.commit(to);
//
// The text goes to its stream in pieces of Capacity bytes, a line split
// where a piece ends: a few large writes cost the kernel less than many
// small ones. Whatever is left goes out with flush(), which the owner
// calls: nothing is written behind its back.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__unix__)
#include <cerrno>
#include <unistd.h>
#endif

namespace navlog {

template <std::size_t Capacity, std::size_t MostReserved> class OutputBuffer {
  public:
    explicit OutputBuffer(std::FILE *stream) : stream_(stream) {}
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Room for n more bytes, n at most MostReserved.
    char *reserve([[maybe_unused]] std::size_t n) {
        assert(n <= MostReserved);
        return text_ + length_;
    }
    // The text now ends at end, within the room last reserved. A full piece
    // goes out at once, and what was written past it moves to the front.
    void commit(const char *end) {
        length_ = static_cast<std::size_t>(end - text_);
        if (length_ >= Capacity) {
            std::size_t n = first_piece();
            write_out(text_, n);
            // What a short first piece leaves may still fill a whole one.
            while (length_ - n >= Capacity) {
                write_out(text_ + n, Capacity);
                n += Capacity;
            }
            length_ -= n;
            std::memmove(text_, text_ + n, length_);
        }
    }

    void flush() {
        write_out(text_, length_);
        length_ = 0;
        on_boundary_ = false;
    }

    // Whether any text has gone out yet, and the text not yet written,
    // which discard() throws away.
    bool wrote() const {
        return wrote_;
    }
    std::string_view unwritten() const {
        return {text_, length_};
    }
    void discard() {
        length_ = 0;
    }

  private:
    // A full piece is Capacity bytes, and the first after the start or a
    // flush ends where the file's length is a whole number of pieces, so
    // that each later one starts there: a write that begins within a page
    // costs a regular file about a seventh more, and one that begins on a
    // larger boundary lets the kernel keep the text in larger blocks. A
    // pipe has no position.
    std::size_t first_piece() {
#if defined(__unix__)
        if (!on_boundary_ && !failed_ && std::fflush(stream_) == 0) {
            on_boundary_ = true;
            off_t at = ::lseek(fileno(stream_), 0, SEEK_CUR);
            if (at > 0)
                return Capacity - static_cast<std::size_t>(at) % Capacity;
        }
#endif
        return Capacity;
    }

    // On POSIX a piece goes to the stream's file in one write, after what
    // the stream holds: through the stream, it would be cut at the stream's
    // own buffer into two. Should a write fail, the stream is handed the
    // rest and meets the failure itself, so that it is reported as any
    // other failed write of the run is.
    void write_out(const char *from, std::size_t n) {
        wrote_ = wrote_ || n > 0;
#if defined(__unix__)
        if (!failed_ && std::fflush(stream_) == 0) {
            int fd = fileno(stream_);
            while (n > 0) {
                ssize_t done = ::write(fd, from, n);
                if (done < 0 && errno == EINTR)
                    continue;
                if (done <= 0)
                    break;
                from += done;
                n -= static_cast<std::size_t>(done);
            }
        }
        // Once a write has failed, the stream takes every later piece.
        failed_ = failed_ || n > 0;
#endif
        if (n > 0)
            std::fwrite(from, 1, n, stream_);
    }

    std::FILE *stream_;
    std::size_t length_ = 0;
    bool wrote_ = false;
    bool on_boundary_ = false;  // whether the next full piece starts on a boundary
#if defined(__unix__)
    bool failed_ = false;
#endif
    char text_[Capacity + MostReserved];
};

}  // namespace navlog
