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
            std::size_t n = piece_length();
            write_out(n);
            length_ -= n;
            std::memmove(text_, text_ + n, length_);
        }
    }

    void flush() {
        write_out(length_);
        length_ = 0;
        on_page_ = false;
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
    static constexpr std::size_t FILE_PAGE = 4096;
    static_assert(Capacity % FILE_PAGE != 0 || Capacity >= FILE_PAGE + MostReserved,
                  "what a short first piece leaves must fit");

    // A full piece is Capacity bytes. Where that is a whole number of pages,
    // the first piece after the start or a flush ends where a page of the
    // file ends, so that the pieces after it start on a page: a write that
    // begins within a page costs a regular file about a seventh more. A
    // pipe has no position.
    std::size_t piece_length() {
#if defined(__unix__)
        if constexpr (Capacity % FILE_PAGE == 0) {
            if (!on_page_ && !failed_ && std::fflush(stream_) == 0) {
                on_page_ = true;
                off_t at = ::lseek(fileno(stream_), 0, SEEK_CUR);
                if (at > 0)
                    return Capacity - static_cast<std::size_t>(at) % FILE_PAGE;
            }
        }
#endif
        return Capacity;
    }

    // On POSIX a piece goes to the stream's file in one write, after what
    // the stream holds: through the stream, it would be cut at the stream's
    // own buffer into two. Should a write fail, the stream is handed the
    // rest and meets the failure itself, so that it is reported as any
    // other failed write of the run is.
    void write_out(std::size_t n) {
        wrote_ = wrote_ || n > 0;
        const char *from = text_;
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
    bool on_page_ = false;  // whether the next full piece starts on a page
#if defined(__unix__)
    bool failed_ = false;
#endif
    char text_[Capacity + MostReserved];
};

}  // namespace navlog
