// The buffer that the point lines are formed in. A formatting call asks for
// room, writes through a pointer of its own and hands back where it ended:
// the position is loaded and stored once a line, not once a character, as
// it would be were it a member that the text's bytes may alias.
//
//   char *to = out.reserve(48);
//   ... write up to 48 bytes from to ...
//   out.commit(to);
//
// The text goes to its stream in pieces of Capacity bytes; whatever is left
// goes out with flush(), which the owner calls: nothing is written behind
// its back.
#pragma once

#include <cstddef>
#include <cstdio>

namespace navlog {

template <std::size_t Capacity> class OutputBuffer {
  public:
    explicit OutputBuffer(std::FILE *stream) : stream_(stream) {}
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Room for at least n more bytes, the text so far written out first
    // when there is not.
    char *reserve(std::size_t n) {
        if (Capacity - length_ < n)
            flush();
        return text_ + length_;
    }
    // The text now ends at end, within the room last reserved.
    void commit(const char *end) {
        length_ = static_cast<std::size_t>(end - text_);
    }

    void flush() {
        if (length_ > 0)
            std::fwrite(text_, 1, length_, stream_);
        length_ = 0;
    }

  private:
    std::FILE *stream_;
    std::size_t length_ = 0;
    char text_[Capacity];
};

}  // namespace navlog
