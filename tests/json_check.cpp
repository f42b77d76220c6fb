/*
 * Checks a whole JSON text against the strict grammar and builds its value tree in one pass by
 * recursive descent. The bytes are first proved to be valid UTF-8, so the later steps can copy
 * them without looking again. After that, a single cursor moves forward through the text, and each
 * parsing step expects it on the first byte of its own construct. The first failure leaves a
 * message and a false or empty result that travels up through every caller, and that message
 * decides the outcome.
 */
#include "json_check.hpp"

#include <cstdlib>

namespace navlog::test {
namespace {

// Good for one text only, since the cursor and the message are never reset. It holds a view, so
// the text must outlive it.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Writes to error only on failure. For "{} {}" the value ends at byte 2, the space moves the
    // cursor to 3, and 3 is not the size 5, so the text is refused although v holds a value. That
    // is why error_ is tested and not v.
    std::optional<Json> document(std::string &error) {
        std::optional<Json> v;
        if (valid_utf8()) {
            space();
            v = value(0);
            space();
            if (v && at_ != s_.size())
                fail("text after the value");
        }
        if (!error_.empty()) {
            error = "at byte " + std::to_string(at_) + ": " + error_;
            return std::nullopt;
        }
        return v;
    }

  private:
    // Moves at_ only on failure, so parsing still starts at byte 0 after a success.
    bool valid_utf8() {
        for (std::size_t i = 0; i < s_.size();) {
            unsigned char b = static_cast<unsigned char>(s_[i]);
            std::size_t n = b < 0x80         ? 1
                            : (b >> 5) == 6  ? 2
                            : (b >> 4) == 14 ? 3
                            : (b >> 3) == 30 ? 4
                                             : 0;
            if (n == 0 || i + n > s_.size()) {
                at_ = i;
                return fail("invalid UTF-8");
            }
            // Keeps the payload bits of the lead byte. For C3 A9, n is 2 and the mask 0x1F, which
            // leaves 3; the next byte makes it 3 << 6 | 0x29 = 0xE9.
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k) {
                unsigned char t = static_cast<unsigned char>(s_[i + k]);
                if ((t & 0xC0) != 0x80) {
                    at_ = i;
                    return fail("invalid UTF-8");
                }
                c = c << 6 | (t & 0x3F);
            }
            // The smallest code point that needs n bytes, indexed by n. It refuses overlong forms:
            // C0 80 decodes to 0, below 0x80.
            static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
            if (c < LEAST[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
                at_ = i;
                return fail("invalid UTF-8");
            }
            i += n;
        }
        return true;
    }

    // Keeps the first message, because callers may fail again on the way up: a bad escape in a key
    // also reaches "expected a key". The false result lets a caller return the call itself.
    bool fail(const std::string &what) {
        if (error_.empty())
            error_ = what;
        return false;
    }
    bool more() const {
        return at_ < s_.size();
    }
    // The '\0' at the end matches no character that the grammar tests for, so callers need no
    // separate check for the end.
    char peek() const {
        return more() ? s_[at_] : '\0';
    }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    // Leaves what follows the word to the caller: in "truex" the x is refused as text after the
    // value.
    bool literal(std::string_view word) {
        if (s_.substr(at_, word.size()) != word)
            return fail("unknown literal");
        at_ += word.size();
        return true;
    }

    // The outermost value has depth 0, so depth 64 is the last one taken. The limit bounds the
    // recursion through object and array.
    std::optional<Json> value(int depth) {
        if (depth > 64) {
            fail("nested too deeply");
            return std::nullopt;
        }
        Json v;
        switch (peek()) {
        case '{':
            if (!object(v, depth))
                return std::nullopt;
            break;
        case '[':
            if (!array(v, depth))
                return std::nullopt;
            break;
        case '"':
            v.kind = Json::Kind::String;
            if (!string(v.string))
                return std::nullopt;
            break;
        case 't':
        case 'f':
            v.kind = Json::Kind::Bool;
            // Must be read before literal() moves the cursor past the word.
            v.boolean = peek() == 't';
            if (!literal(v.boolean ? "true" : "false"))
                return std::nullopt;
            break;
        case 'n':
            if (!literal("null"))
                return std::nullopt;
            break;
        // Anything else lands here, including the end of the text, NaN and the ']' after a
        // trailing comma; number() refuses them with "expected a value".
        default:
            v.kind = Json::Kind::Number;
            if (!number(v.number))
                return std::nullopt;
        }
        return v;
    }

    bool object(Json &v, int depth) {
        v.kind = Json::Kind::Object;
        ++at_;
        space();
        if (peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            space();
            std::string key;
            if (peek() != '"' || !string(key))
                return fail("expected a key");
            for (const auto &member : v.members)
                if (member.key == key)
                    return fail("key \"" + key + "\" given twice");
            space();
            if (peek() != ':')
                return fail("expected ':'");
            ++at_;
            space();
            auto member = value(depth + 1);
            if (!member)
                return false;
            v.members.push_back({key, *member});
            space();
            if (peek() == ',') {
                ++at_;
                // Goes back to demand another key, which is what refuses a trailing comma.
                continue;
            }
            if (peek() == '}') {
                ++at_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool array(Json &v, int depth) {
        v.kind = Json::Kind::Array;
        ++at_;
        space();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            space();
            auto item = value(depth + 1);
            if (!item)
                return false;
            v.items.push_back(*item);
            space();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() == ']') {
                ++at_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Expects the cursor just after the 'u' and reads exactly four digits: 00e9 gives 0xE9.
    bool hex4(unsigned &code) {
        if (at_ + 4 > s_.size())
            return fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[at_++];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return fail("bad \\u escape");
            code = code << 4 | static_cast<unsigned>(d);
        }
        return true;
    }

    // The shifts bind tighter than | and &. 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3
    // A9. Callers pass no surrogate.
    static void append_utf8(std::string &out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    bool string(std::string &out) {
        ++at_;
        for (;;) {
            if (!more())
                return fail("unterminated string");
            char c = s_[at_++];
            if (c == '"')
                return true;
            // Without the cast, a signed char would make every byte from 0x80 up negative and so
            // refuse it as a control character.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("raw control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (!more())
                return fail("unterminated escape");
            char e = s_[at_++];
            // Parallel tables: the character at index k of SIMPLE stands for the one at k of
            // MEANS.
            static constexpr std::string_view SIMPLE = "\"\\/bfnrt", MEANS = "\"\\/\b\f\n\r\t";
            if (auto k = SIMPLE.find(e); k != std::string_view::npos) {
                out += MEANS[k];
                continue;
            }
            if (e != 'u')
                return fail("unknown escape");
            unsigned code;
            if (!hex4(code))
                return false;
            if (code >= 0xDC00 && code <= 0xDFFF)
                return fail("lone low surrogate");
            if (code >= 0xD800 && code <= 0xDBFF) {
                unsigned low;
                if (s_.substr(at_, 2) != "\\u")
                    return fail("lone high surrogate");
                at_ += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail("lone high surrogate");
                // Joins the pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, code);
        }
    }

    // Walks the grammar by hand because strtod alone would also take forms such as hexadecimal,
    // "inf" or a leading '+'.
    bool number(double &out) {
        std::size_t start = at_;
        auto digits = [&] {
            std::size_t from = at_;
            while (more() && peek() >= '0' && peek() <= '9')
                ++at_;
            return at_ > from;
        };
        if (peek() == '-')
            ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            return fail("expected a value");
        }
        if (peek() == '.') {
            ++at_;
            if (!digits())
                return fail("no digit after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            if (!digits())
                return fail("no digit in the exponent");
        }
        // Digits can only be left over after a single 0, as in "01", since digits() takes a whole
        // run.
        if (more() && peek() >= '0' && peek() <= '9')
            return fail("a leading zero");
        // Copied to a string because strtod needs a terminating null, which a view does not
        // promise.
        out = std::strtod(std::string(s_.substr(start, at_ - start)).c_str(), nullptr);
        return true;
    }

    std::string_view s_;
    // Index of the next unread byte; it never passes s_.size(), which the substr calls rely on.
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace

// Does not look at kind: a value that is no object has no members and gives nullptr. The pointer
// leads into members and lasts only while that vector is unchanged.
const Json *Json::get(std::string_view key) const {
    for (const auto &member : members)
        if (member.key == key)
            return &member.value;
    return nullptr;
}

// The result owns copies of its strings, so it may outlive text.
std::optional<Json> parse_json(std::string_view text, std::string &error) {
    return Parser(text).document(error);
}

}  // namespace navlog::test
