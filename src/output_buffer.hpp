// An output buffer filled as std::snprintf would fill it, for the integer
// conversions of the point lines. printf takes a lock, parses its format and
// goes through a locale on every call; the listing makes three calls for each
// of up to 65535 points. Here the format is parsed while compiling, and what
// is left to run is a copy of each fixed run and one conversion per number;
// the text goes to its stream in large writes.
//
//   out.format<"N %3ld,%3ld">(degrees, minutes);
//
// Understood: "%%", and "%d" or "%ld" with an optional "-" flag and a width;
// anything else in a format fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace navlog {

// A format string as a template argument.
template <std::size_t N> struct FormatString {
    char text[N];
    consteval FormatString(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

namespace format_detail {

inline constexpr std::size_t MAX_DIGITS = 20;  // a long, its sign included

inline constexpr auto POWERS_OF_TEN = [] {
    std::array<unsigned long, 20> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10;
    return p;
}();

inline constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

struct Conversion {
    std::size_t literal_begin = 0;  // the fixed run before it, in the unescaped text
    std::size_t literal_length = 0;
    std::size_t width = 0;
    bool left = false;
};

// The fixed text with "%%" made "%", and the conversions in order; the last
// entry holds only the run after the last conversion.
template <std::size_t N> struct Parsed {
    char literal[N] = {};
    std::array<Conversion, N> conversions{};
    std::size_t count = 0;    // conversions, not counting the last entry
    std::size_t longest = 0;  // the most bytes the format can give
};

template <FormatString F> consteval auto parse() {
    constexpr std::size_t N = sizeof F.text;
    Parsed<N> p;
    std::size_t out = 0;
    Conversion c;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (F.text[i] != '%') {
            p.literal[out++] = F.text[i];
            continue;
        }
        if (F.text[++i] == '%') {
            p.literal[out++] = '%';
            continue;
        }
        c.literal_length = out - c.literal_begin;
        c.left = F.text[i] == '-';
        if (c.left)
            ++i;
        for (c.width = 0; F.text[i] >= '0' && F.text[i] <= '9'; ++i)
            c.width = c.width * 10 + static_cast<std::size_t>(F.text[i] - '0');
        if (F.text[i] == 'l')
            ++i;
        if (F.text[i] != 'd')
            throw "unsupported conversion in format";
        p.conversions[p.count++] = c;
        c = Conversion{};
        c.literal_begin = out;
    }
    c.literal_length = out - c.literal_begin;
    p.conversions[p.count] = c;
    p.longest = out;
    for (std::size_t k = 0; k < p.count; ++k)
        p.longest += p.conversions[k].width > MAX_DIGITS ? p.conversions[k].width : MAX_DIGITS;
    return p;
}

template <FormatString F> inline constexpr auto parsed = parse<F>();

}  // namespace format_detail

// Collects text for one stream and writes it there in pieces of up to
// Capacity bytes; whatever is left goes out with flush(), which the owner
// calls: nothing is written behind its back.
template <std::size_t Capacity> class OutputBuffer {
  public:
    explicit OutputBuffer(std::FILE *stream) : stream_(stream) {}
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Appends F with its conversions filled from values in order.
    template <FormatString F, typename... Values> OutputBuffer &format(Values... values) {
        constexpr const auto &p = format_detail::parsed<F>;
        static_assert(p.count == sizeof...(Values), "one value per conversion");
        static_assert(p.longest <= Capacity, "the buffer holds the longest text");
        if (Capacity - length_ < p.longest)
            flush();
        const long numbers[] = {static_cast<long>(values)..., 0};
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (piece<F, I>(numbers[I]), ...);
        }
        (std::make_index_sequence<sizeof...(Values) + 1>{});
        return *this;
    }

    void flush() {
        if (length_ > 0)
            std::fwrite(text_, 1, length_, stream_);
        length_ = 0;
    }

  private:
    // The fixed run before conversion I, then the conversion; the last
    // piece is the run after the last conversion. Room was made for the
    // longest text before any of these.
    template <FormatString F, std::size_t I> void piece(long value) {
        constexpr const auto &p = format_detail::parsed<F>;
        constexpr format_detail::Conversion c = p.conversions[I];
        std::memcpy(text_ + length_, p.literal + c.literal_begin, c.literal_length);
        length_ += c.literal_length;
        if constexpr (I < p.count)
            put_number(value, c.width, c.left);
    }

    // Blanks first, then the digits from the last one back, two at a time:
    // no copy of a length known only at run time, which would cost a call
    // for a few bytes.
    void put_number(long value, std::size_t width, bool left) {
        unsigned long magnitude =
            value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        char *to = text_ + length_;
        std::memset(to, ' ', width);
        // Right-aligned digits that fit their field end where it ends; only
        // other numbers need their length first. The width is known while
        // compiling, so the test is one comparison.
        std::size_t field = width;
        char *digit = to + width;
        constexpr auto &powers = format_detail::POWERS_OF_TEN;
        if (left || value < 0 || width == 0 || width >= powers.size() ||
            magnitude >= powers[width]) {
            std::size_t n = value < 0 ? 2 : 1;
            for (std::size_t k = 1; k < powers.size() && magnitude >= powers[k]; ++k)
                ++n;
            field = n > width ? n : width;
            digit = to + (left ? n : field);
        }
        for (; magnitude >= 100; magnitude /= 100) {
            const char *pair = format_detail::DIGIT_PAIRS + 2 * (magnitude % 100);
            *--digit = pair[1];
            *--digit = pair[0];
        }
        if (magnitude >= 10) {
            const char *pair = format_detail::DIGIT_PAIRS + 2 * magnitude;
            *--digit = pair[1];
            *--digit = pair[0];
        } else {
            *--digit = static_cast<char>('0' + magnitude);
        }
        if (value < 0)
            *--digit = '-';
        length_ += field;
    }

    std::FILE *stream_;
    std::size_t length_ = 0;
    char text_[Capacity];
};

}  // namespace navlog
