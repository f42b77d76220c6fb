// The encoding of a message on standard error, from the locale's name of
// its character set.

#include <gtest/gtest.h>

#include "console.hpp"
#include "support.hpp"

namespace navlog {
namespace {

// One row pairs a character set's name with the encoding that message_encoding_for must return for
// it.
struct CodesetCase {
    const char *name;
    const char *codeset;
    MessageEncoding encoding;
};

// Rows expecting Ascii guard against a loose match: "UTF-8X" and the repeated SHIFT_JIS both begin
// with an accepted name. The "utf8" row requires that neither case nor the dash matters.
const CodesetCase CODESET_CASES[] = {
    {"glibc's UTF-8", "UTF-8", MessageEncoding::Utf8},
    {"UTF-8 in lower case without a dash", "utf8", MessageEncoding::Utf8},
    {"glibc's Shift-JIS", "SHIFT_JIS", MessageEncoding::Cp932},
    {"SJIS", "SJIS", MessageEncoding::Cp932},
    {"code page 932", "CP932", MessageEncoding::Cp932},
    {"Windows-31J", "WINDOWS-31J", MessageEncoding::Cp932},
    {"EUC-JP, which is neither", "EUC-JP", MessageEncoding::Ascii},
    {"the C locale's ASCII", "ANSI_X3.4-1968", MessageEncoding::Ascii},
    {"a name that begins as UTF-8", "UTF-8X", MessageEncoding::Ascii},
    {"a name longer than any known", "SHIFT_JIS_SHIFT_JIS_SHIFT_JIS", MessageEncoding::Ascii},
    {"no name", "", MessageEncoding::Ascii},
};

class MessageEncodingFor : public testing::TestWithParam<CodesetCase> {};

// The name is passed in as a string, so no row needs its locale to be installed.
TEST_P(MessageEncodingFor, TheLocalesCharacterSet) {
    EXPECT_EQ(message_encoding_for(GetParam().codeset), GetParam().encoding);
}

// Makes each row a test of its own, so one failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Codesets, MessageEncodingFor, testing::ValuesIn(CODESET_CASES),
                         test::ByRowName());

}  // namespace
}  // namespace navlog
