/*
 * Parses JSON text by recursive descent and turns failures into messages with a position. Both
 * read_value and skip_value go through JsonCursor::value, which peeks at one byte, picks a branch
 * by it and calls itself for nested values. The state shared by these steps is pos_, which only
 * moves forward. With a null output pointer the same syntax checks run but no tree is built.
 * Helpers return an empty optional on success, and the first error goes straight up to the caller.
 * Object members are sorted once the closing brace is read, and find depends on that order.
 */
#include "data/net/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "data/net/text.hpp"

namespace brenzo::live {

std::string JsonError::text() const {
    if (!positioned) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const JsonValue&) = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue&) = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

// Binary search over the keys in byte order, which works because value() sorts an object's members
// when it closes; members filled in by hand must be sorted too. A parsed value that is not an
// object has no members and gives nullptr. The pointer refers into this value, so it must not
// outlive it.
const JsonValue* JsonValue::find(std::string_view key) const {
    auto it = std::lower_bound(members.begin(), members.end(), key,
                               [](const auto& m, std::string_view k) { return std::string_view(m.first) < k; });
    // lower_bound stops at the first key not less than the wanted one, so equality still has to be
    // tested: a search for "b" among "a" and "c" stops at "c".
    return it != members.end() && it->first == key ? &it->second : nullptr;
}

namespace {

std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the c < 0x20
        // test below; the cast lets them through unescaped.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            static constexpr char HEX[] = "0123456789abcdef";
            out += "\\u{";
            if (c >= 0x10) out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
            out.push_back('}');
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

std::string shortest(double v) {
    // This overload of to_chars writes the shortest text that reads back as the same double, 24
    // characters at most, so the buffer cannot run out. The value of 1e2 comes out as 100.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_digit(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the last of each run of equal keys after a stable sort by key.
void settle_members(std::vector<std::pair<std::string, JsonValue>>& members) {
    // The sort must be stable: equal keys then stay in reading order, and the last of a run is the
    // latest one in the text.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Slot w is the next to fill, r the one being looked at. Members k=1, j=0, k=2 sort to j=0,
    // k=1, k=2; k=1 is passed over because another k follows, k=2 moves to slot 1, and the resize
    // to 2 drops the leftover.
    std::size_t w = 0;
    for (std::size_t r = 0; r < members.size(); ++r) {
        if (r + 1 < members.size() && members[r + 1].first == members[r].first) continue;
        if (w != r) members[w] = std::move(members[r]);
        ++w;
    }
    members.resize(w);
}

}  // namespace

std::string json_unexpected(const JsonValue& v) {
    switch (v.type) {
        case JsonValue::Type::Null: return "null";
        case JsonValue::Type::Bool: return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
        case JsonValue::Type::Integer: return "integer `" + std::to_string(v.integer) + "`";
        case JsonValue::Type::Unsigned: return "integer `" + std::to_string(v.unsigned_integer) + "`";
        case JsonValue::Type::Float: return "floating point `" + shortest(v.number) + "`";
        case JsonValue::Type::String: return "string " + debug_quoted(v.string);
        case JsonValue::Type::Array: return "sequence";
        case JsonValue::Type::Object: return "map";
    }
    return {};
}

double decimal_to_double(std::string_view lit) {
    double v = 0.0;
    const auto r = std::from_chars(lit.data(), lit.data() + lit.size(), v, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves v unchanged, so the
    // literal itself has to show which of the two happened.
    if (r.ec != std::errc::result_out_of_range) return v;
    // Out of range: decide between an infinity and zero from the decimal
    // exponent of the first non-zero digit.
    const bool negative = !lit.empty() && lit[0] == '-';
    std::size_t i = negative ? 1 : 0;
    // Scales the literal as 0.d times ten to the e10, with d starting at the first non-zero digit.
    // For 123456789e301 the nine whole digits and the exponent give 310, an infinity; for
    // 0.000001e-400 the five zeros after the point give -405, a zero.
    std::int64_t e10 = 0;
    bool seen_point = false, found = false;
    for (; i < lit.size() && (is_digit(lit[i]) || lit[i] == '.'); ++i) {
        if (lit[i] == '.') {
            seen_point = true;
            continue;
        }
        if (!found && lit[i] != '0') found = true;
        if (found && !seen_point) ++e10;
        if (!found && seen_point) --e10;
    }
    if (i < lit.size() && (lit[i] == 'e' || lit[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < lit.size() && (lit[i] == '+' || lit[i] == '-')) eneg = lit[i++] == '-';
        std::int64_t e = 0;
        // The cap is applied after each digit, so an exponent of any length stays within 64 bits
        // and still keeps its sign and its huge size.
        for (; i < lit.size() && is_digit(lit[i]); ++i) e = std::min<std::int64_t>(e * 10 + (lit[i] - '0'), 1'000'000'000);
        e10 += eneg ? -e : e;
    }
    const double magnitude = e10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    // Negating 0.0 gives -0.0, which is how the sign survives an underflow.
    return negative ? -magnitude : magnitude;
}

// Skipping whitespace moves pos_ for good, even though the byte found is not consumed. Callers
// rely on this: after a peek, offset() and error_at_next refer to the token itself and not to the
// blanks before it.
std::optional<char> JsonCursor::peek() {
    while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    return text_[pos_];
}

// Lines are counted by rescanning from the start of the text, so the cursor need not track them
// while it reads. Columns count bytes, so a two-byte character advances the column by two.
JsonError JsonCursor::error_at(std::size_t offset, std::string message) const {
    JsonError e{std::move(message), true, 1, 0};
    std::size_t line_start = 0;
    const std::size_t end = std::min(offset, text_.size());
    for (std::size_t i = 0; i < end; ++i)
        if (text_[i] == '\n') {
            ++e.line;
            line_start = i + 1;
        }
    // Inside the text the column is counted from 1. At the end it names the last byte instead:
    // "[1," has length 3 and gives column 3, and an empty text gives column 0.
    e.column = offset < text_.size() ? offset - line_start + 1 : end - line_start;
    return e;
}

JsonError JsonCursor::error_at_next(std::string message) const { return error_at(pos_, std::move(message)); }

// Uses the end of the text and not pos_, so the position is the same wherever the cursor stopped.
JsonError JsonCursor::eof_error(const char* what) const { return error_at(text_.size(), what); }

std::optional<JsonError> JsonCursor::expect_end() {
    if (peek()) return error_at_next("trailing characters");
    return std::nullopt;
}

// The depth is the number of containers already open around this value, 0 at the top level. On an
// error the partly filled tree is dropped and only the error is returned.
std::variant<JsonValue, JsonError> JsonCursor::read_value(std::size_t depth) {
    JsonValue v;
    if (auto e = value(depth, &v)) return std::move(*e);
    return v;
}

std::optional<JsonError> JsonCursor::skip_value(std::size_t depth) { return value(depth, nullptr); }

// Steps over the opening quote without looking at it, so the caller must have peeked and seen it
// first.
std::variant<std::string, JsonError> JsonCursor::read_string() {
    ++pos_;
    std::string s;
    if (auto e = string_body(&s)) return std::move(*e);
    return s;
}

// Starts just after the opening quote and ends just after the closing one. Unescaped stretches are
// appended as one run, and the loop stops only at a quote, a backslash or a control byte. Bytes
// from 0x80 up are copied as they are, with no UTF-8 check.
std::optional<JsonError> JsonCursor::string_body(std::string* out) {
    while (true) {
        std::size_t run = pos_;
        while (run < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[run]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++run;
        }
        if (out) out->append(text_.substr(pos_, run - pos_));
        pos_ = run;
        if (pos_ >= text_.size()) return eof_error("EOF while parsing a string");
        const char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            return std::nullopt;
        }
        if (c != '\\') return error_at_next("control character (\\u0000-\\u001F) found while parsing a string");
        ++pos_;
        if (pos_ >= text_.size()) return eof_error("EOF while parsing a string");
        const char esc = text_[pos_];
        char plain = 0;
        switch (esc) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': break;
            // pos_ has not yet passed the escape letter, so the error points at the letter and not
            // at the backslash.
            default: return error_at_next("invalid escape");
        }
        ++pos_;
        if (plain) {
            if (out) out->push_back(plain);
            continue;
        }
        // Reads exactly four digits and leaves pos_ behind them, which is why the surrogate errors
        // below use pos_ - 1, the last digit read.
        auto hex4 = [this]() -> std::variant<char32_t, JsonError> {
            char32_t v = 0;
            for (int k = 0; k < 4; ++k) {
                if (pos_ >= text_.size()) return eof_error("EOF while parsing a string");
                const int d = hex_digit(text_[pos_]);
                if (d < 0) return error_at_next("invalid escape");
                v = v * 16 + static_cast<char32_t>(d);
                ++pos_;
            }
            return v;
        };
        auto first = hex4();
        if (auto* e = std::get_if<JsonError>(&first)) return std::move(*e);
        char32_t cp = std::get<char32_t>(first);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return error_at(pos_ - 1, "lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                if (pos_ >= text_.size()) return eof_error("EOF while parsing a string");
                return error_at_next("lone leading surrogate in hex escape");
            }
            pos_ += 2;
            auto second = hex4();
            if (auto* e = std::get_if<JsonError>(&second)) return std::move(*e);
            const char32_t lo = std::get<char32_t>(second);
            if (lo < 0xDC00 || lo > 0xDFFF) return error_at(pos_ - 1, "lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        if (out) append_utf8(*out, cp);
    }
}

// Compares from the first letter, which value() has only peeked at. It does not look at what
// follows the word: in "truex" the word is accepted and the x is left for the caller to reject.
std::optional<JsonError> JsonCursor::literal(std::string_view word, JsonValue* out, JsonValue::Type type, bool b) {
    for (char expected : word) {
        if (pos_ >= text_.size()) return eof_error("EOF while parsing a value");
        if (text_[pos_] != expected) return error_at_next("expected ident");
        ++pos_;
    }
    if (out) {
        out->type = type;
        out->boolean = b;
    }
    return std::nullopt;
}

// Walks the JSON grammar first and converts afterwards, so the conversions below see only
// well-formed text. The caller must have seen a '-' or a digit at pos_.
std::optional<JsonError> JsonCursor::number(JsonValue* out) {
    const std::size_t start = pos_;
    auto at_digit = [this] { return pos_ < text_.size() && is_digit(text_[pos_]); };
    auto need_digit = [&]() -> std::optional<JsonError> {
        if (pos_ >= text_.size()) return eof_error("EOF while parsing a value");
        if (!is_digit(text_[pos_])) return error_at_next("invalid number");
        return std::nullopt;
    };
    if (text_[pos_] == '-') ++pos_;
    if (auto e = need_digit()) return e;
    if (text_[pos_] == '0') {
        ++pos_;
        // JSON allows no digit after a leading zero, so "01" fails at its second byte.
        if (at_digit()) return error_at_next("invalid number");
    } else {
        while (at_digit()) ++pos_;
    }
    bool integral = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        integral = false;
        if (auto e = need_digit()) return e;
        while (at_digit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        ++pos_;
        integral = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (auto e = need_digit()) return e;
        while (at_digit()) ++pos_;
    }
    const std::string_view lit = text_.substr(start, pos_ - start);
    // Tries the signed range, then the unsigned one, then a double. 9223372036854775808 is one too
    // large for the first and ends as Unsigned; 18446744073709551616 is too large for both and
    // ends as Float.
    if (integral) {
        std::int64_t i = 0;
        auto r = std::from_chars(lit.data(), lit.data() + lit.size(), i);
        if (r.ec == std::errc{}) {
            if (out) {
                out->type = JsonValue::Type::Integer;
                out->integer = i;
            }
            return std::nullopt;
        }
        std::uint64_t u = 0;
        // from_chars accepts no minus sign for an unsigned type, so an integer below the signed
        // range fails here and becomes a double.
        r = std::from_chars(lit.data(), lit.data() + lit.size(), u);
        if (r.ec == std::errc{}) {
            if (out) {
                out->type = JsonValue::Type::Unsigned;
                out->unsigned_integer = u;
            }
            return std::nullopt;
        }
    }
    const double d = decimal_to_double(lit);
    // Overflow is an error, placed at the start of the literal because pos_ is already past it.
    // Underflow is not: 1e-400 is read as zero.
    if (std::isinf(d)) return error_at(start, "number out of range");
    if (out) {
        out->type = JsonValue::Type::Float;
        out->number = d;
    }
    return std::nullopt;
}

std::optional<JsonError> JsonCursor::value(std::size_t depth, JsonValue* out) {
    const std::optional<char> c = peek();
    if (!c) return eof_error("EOF while parsing a value");
    switch (*c) {
        case 'n': return literal("null", out, JsonValue::Type::Null, false);
        case 't': return literal("true", out, JsonValue::Type::Bool, true);
        case 'f': return literal("false", out, JsonValue::Type::Bool, false);
        case '"':
            ++pos_;
            if (out) out->type = JsonValue::Type::String;
            return string_body(out ? &out->string : nullptr);
        case '[': {
            // The test comes before the bracket is consumed, so the error points at it. With the
            // outermost value at depth 0, 128 nested containers pass and the 129th fails, which
            // also bounds the recursion.
            if (depth >= JSON_DEPTH_LIMIT) return error_at_next("recursion limit exceeded");
            ++pos_;
            if (out) out->type = JsonValue::Type::Array;
            // An absent byte never equals ']', so text ending right after the bracket goes on to
            // value(), which reports the end.
            if (peek() == ']') {
                ++pos_;
                return std::nullopt;
            }
            while (true) {
                JsonValue item;
                if (auto e = value(depth + 1, out ? &item : nullptr)) return e;
                if (out) out->items.push_back(std::move(item));
                const std::optional<char> n = peek();
                if (!n) return eof_error("EOF while parsing a list");
                if (*n == ']') {
                    ++pos_;
                    return std::nullopt;
                }
                if (*n != ',') return error_at_next("expected `,` or `]`");
                ++pos_;
                if (peek() == ']') return error_at_next("trailing comma");
            }
        }
        case '{': {
            if (depth >= JSON_DEPTH_LIMIT) return error_at_next("recursion limit exceeded");
            ++pos_;
            if (out) out->type = JsonValue::Type::Object;
            if (peek() == '}') {
                ++pos_;
                return std::nullopt;
            }
            while (true) {
                const std::optional<char> q = peek();
                if (!q) return eof_error("EOF while parsing an object");
                if (*q != '"') return error_at_next("key must be a string");
                ++pos_;
                std::string key;
                if (auto e = string_body(out ? &key : nullptr)) return e;
                const std::optional<char> colon = peek();
                if (!colon) return eof_error("EOF while parsing an object");
                if (*colon != ':') return error_at_next("expected `:`");
                ++pos_;
                JsonValue member;
                if (auto e = value(depth + 1, out ? &member : nullptr)) return e;
                // Members are collected in reading order and duplicates are kept for now. A value
                // that a later duplicate will replace has still been parsed, so a syntax error in
                // it fails the whole object.
                if (out) out->members.emplace_back(std::move(key), std::move(member));
                const std::optional<char> n = peek();
                if (!n) return eof_error("EOF while parsing an object");
                if (*n == '}') {
                    ++pos_;
                    // Sorting once at the end avoids an ordered insert for each member. The empty
                    // object returned earlier has nothing to sort.
                    if (out) settle_members(out->members);
                    return std::nullopt;
                }
                if (*n != ',') return error_at_next("expected `,` or `}`");
                ++pos_;
                if (peek() == '}') return error_at_next("trailing comma");
            }
        }
        default:
            if (*c == '-' || is_digit(*c)) return number(out);
            return error_at_next("expected value");
    }
}

std::variant<JsonValue, JsonError> parse_json(std::string_view text) {
    JsonCursor cur(text);
    auto v = cur.read_value(0);
    if (std::holds_alternative<JsonError>(v)) return v;
    // read_value stops right after the first value, so "1 x" parses as 1 and is turned down only
    // by this check.
    if (auto e = cur.expect_end()) return std::move(*e);
    return v;
}

}  // namespace brenzo::live
