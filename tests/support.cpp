#include "support.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace navlog::test {

std::string from_hex(std::string_view hex) {
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int digit = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<char>(high << 4 | digit));
            high = -1;
        }
    }
    EXPECT_LT(high, 0) << "odd number of hex digits in " << hex;
    return bytes;
}

std::string convert(std::string_view text, const char *from, const char *to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << from << " to " << to;
        return {};
    }
    std::string out;
    char *in = const_cast<char *>(text.data());
    std::size_t in_left = text.size();
    char buffer[4096];
    while (in_left > 0) {
        char *dest = buffer;
        std::size_t dest_left = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &in_left, &dest, &dest_left);
        out.append(buffer, dest);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ADD_FAILURE() << "byte " << (text.size() - in_left)
                          << " of the text does not convert from " << from;
            break;
        }
    }
    iconv_close(cd);
    return out;
}

static void put_be(std::string &out, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)) & 0xFF);
}

std::string TrackFixture::bytes() const {
    std::string out(144, '\xEE');
    out.replace(0, 8, signature.substr(0, 8));
    for (std::size_t i = 0; i < date_time.size(); ++i)
        out[12 + i] = static_cast<char>(date_time[i]);
    put_be(out, 34, point_count, 2);
    std::string name = data_name.substr(0, 20);
    name.resize(20, '\0');
    out.replace(72, 20, name);
    for (const Record &r : records) {
        std::string rec(8, '\0');
        put_be(rec, 0, r.longitude, 3);
        rec[3] = static_cast<char>(r.unused3);
        put_be(rec, 4, r.latitude, 3);
        rec[7] = static_cast<char>(r.unused7);
        out += rec;
    }
    return out;
}

std::FILE *stream_over(std::string_view bytes) {
    std::FILE *f = std::tmpfile();
    if (f == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return nullptr;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

}  // namespace navlog::test
