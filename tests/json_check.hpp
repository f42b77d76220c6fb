// A strict JSON reader for the tests (RFC 8259): what it accepts, every
// conforming parser accepts. Nothing of navlog-export's own code is used,
// so that it checks the documents from outside.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navlog::test {

struct JsonMember;

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;
    std::vector<JsonMember> members;  // in the document's order

    // The member of an object, or nullptr.
    const Json *get(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    Json value;
};

// The value of a whole document, or nothing with error saying where and
// what is wrong: anything past the grammar, such as a trailing comma, NaN,
// a leading zero, a raw control character, a lone surrogate, invalid
// UTF-8 or a key given twice.
std::optional<Json> parse_json(std::string_view text, std::string &error);

}  // namespace navlog::test
