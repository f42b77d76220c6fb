// The strict JSON reader that checks the GeoJSON documents: it must refuse
// what a strict parser refuses, or the check proves nothing.

#include "json_check.hpp"

#include <gtest/gtest.h>

namespace navlog::test {
namespace {

struct JsonCase {
    const char *what;
    std::string text;
    bool valid;
};

const JsonCase JSON_CASES[] = {
    {"a document", R"({"a": [1, -0.5, 2e3, true, null], "b": "\u00e9\ud83d\ude00\n"})", true},
    {"a trailing comma", "[1, 2,]", false},
    {"NaN", "[NaN]", false},
    {"a leading zero", "[01]", false},
    {"a raw control character", "[\"a\tb\"]", false},
    {"a lone surrogate", R"(["\ud800"])", false},
    {"a key given twice", R"({"a": 1, "a": 2})", false},
    {"invalid UTF-8", "[\"\xFF\"]", false},
    {"an unknown escape", R"(["\x41"])", false},
    {"text after the value", "{} {}", false},
    {"nothing", "", false},
};

TEST(ParseJson, AcceptsOnlyStrictJson) {
    for (const JsonCase &c : JSON_CASES) {
        std::string error;
        EXPECT_EQ(parse_json(c.text, error).has_value(), c.valid) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace navlog::test
