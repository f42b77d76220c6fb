// Writes src/export/text/cp932_table.cpp: the UTF-16 code of every two-byte
// CP932 character, as the C library's iconv decodes it. The table is made
// once and kept with the sources, so that navlog-export decodes data names
// alike on every system, Windows included, where there is no iconv.
//
//   c++ -std=c++20 tools/make_cp932_table.cpp -o make_cp932_table
//   ./make_cp932_table > src/export/text/cp932_table.cpp
//
// The unit tests compare the kept table with iconv again on every build.

#include <iconv.h>

#include <cstdio>

int main() {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open CP932");
        return 1;
    }
    std::puts("// Made by tools/make_cp932_table.cpp from the C library's CP932; do not edit.\n"
              "#include \"cp932_table.hpp\"\n\n"
              "namespace navlog::exporter {\n\n"
              "// clang-format off\n"
              "const char16_t CP932_DOUBLE[CP932_LEADS][CP932_TRAILS] = {");
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead == 0xA0)
            lead = 0xE0;
        std::printf("    // lead byte 0x%02X\n    {", lead);
        int column = 0;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8];
            char *in_at = in, *out_at = reinterpret_cast<char *>(out);
            std::size_t in_left = 2, out_left = sizeof out;
            unsigned code = 0;
            if (iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
                in_left == 0 && sizeof out - out_left == 2)
                code = out[0] | out[1] << 8;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            std::printf("%s0x%04X,", column == 0 ? "" : column % 10 == 0 ? "\n     " : " ", code);
            ++column;
        }
        std::puts("},");
    }
    std::puts("};\n// clang-format on\n\n}  // namespace navlog::exporter");
    iconv_close(cd);
    return 0;
}
