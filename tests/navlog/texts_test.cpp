// Every fixed Shift-JIS text decodes to the readable text it stands for.

#include <gtest/gtest.h>

#include <initializer_list>

#include "support.hpp"
#include "texts.hpp"

namespace navlog {
namespace {

struct FixedText {
    const char *name;
    const char *sjis;
    const char *readable;
};

const FixedText FIXED_TEXTS[] = {
    {"BANNER_TITLE", BANNER_TITLE, "\n【carrozzeria DVD carnavigation 軌跡表示プログラム】\n"},
    {"USAGE_ARGUMENT", USAGE_ARGUMENT, "[filename] 軌跡ファイル名（拡張子必要）\n"},
    {"INVALID_OPTION", INVALID_OPTION, "オプションが不正です\n\a"},
    {"OPEN_FAILURE", OPEN_FAILURE, "ファイルが指定されていません\n\a"},
    {"FILE_NAME_LINE", FILE_NAME_LINE, "\n軌跡ファイル ----- %-30s\n"},
    {"SIGNATURE_MISMATCH", SIGNATURE_MISMATCH, "\n軌跡データファイルのヘッダが違います\b\n\n"},
    {"HEADER_HEADING", HEADER_HEADING, "\n=====ファイルヘッダ情報=================\n"},
    {"DATE_LINE", DATE_LINE, "データ日時  %02x%02x年%02x月%02x日　%02x時%02x分%02x秒\n"},
    {"NAME_COUNT_LINES", NAME_COUNT_LINES, "データ名称  %-20s\n軌　跡　数  %4d\n"},
    {"WRITE_ERROR", WRITE_ERROR,
     "NAVLOG: 一覧を書き込めません（ディスクがいっぱいか、書き込み先が閉じています）\n"},
    {"READ_ERROR", READ_ERROR,
     "NAVLOG: 軌跡ファイルを読めません（ディスクに傷や汚れがないか確かめてください）\n"},
};

TEST(FixedTexts, DecodeFromCp932ToTheirReadableText) {
    for (const FixedText &t : FIXED_TEXTS)
        EXPECT_EQ(test::from_sjis(t.sjis), t.readable) << t.name;
}

// Each message on standard error says the same in every encoding it has.
TEST(FixedTexts, MessagesAreOneTextInEachEncoding) {
    for (const Message &m : {WRITE_FAILED, READ_FAILED}) {
        EXPECT_EQ(test::from_sjis(m.cp932), m.utf8);
        for (const char *c = m.ascii; *c != '\0'; ++c)
            EXPECT_LT(static_cast<unsigned char>(*c), 0x80) << m.ascii;
    }
}

// The heading and the closing line of the header section are both 40 bytes.
TEST(FixedTexts, HeadingIsAsWideAsTheClosingLine) {
    EXPECT_EQ(std::string_view(HEADER_HEADING).size(), 1 + 40 + 1);
}

}  // namespace
}  // namespace navlog
