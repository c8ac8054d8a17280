// A JSON reader: a cursor over UTF-8 text for decoders that read a known shape
// straight from the text, and a value tree for decoders that look at a
// message before mapping it. Nesting is limited to 128 levels; every syntax
// error carries its line and column ("expected value at line 1 column 7").
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brenzo::live {

inline constexpr std::size_t JSON_DEPTH_LIMIT = 128;

struct JsonError {
    std::string message;
    bool positioned = false;
    std::size_t line = 0;
    std::size_t column = 0;
    // The message, followed by " at line L column C" when it has a position.
    std::string text() const;
};

struct JsonValue {
    enum class Type : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::int64_t integer = 0;    // Integer: a literal without fraction or exponent within i64
    std::uint64_t unsigned_integer = 0;  // Unsigned: such a literal above the i64 range
    double number = 0.0;         // Float: any other number
    std::string string;
    std::vector<JsonValue> items;  // Array
    // Object members sorted by key bytes, each key once (the later of duplicates kept).
    std::vector<std::pair<std::string, JsonValue>> members;

    // Declared here and defaulted in json.cpp, where the member pair is
    // complete: an inline implicit destructor would be needed while the pair
    // of a still incomplete JsonValue is being instantiated, which Clang
    // (with libstdc++) rejects.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    const JsonValue* find(std::string_view key) const;
};

// "string \"abc\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string json_unexpected(const JsonValue& v);

// The nearest double to a decimal literal already checked for syntax (digits,
// optional point and fraction, optional exponent; an optional leading '-').
// Too large a value gives an infinity and too small a one zero, sign kept.
double decimal_to_double(std::string_view literal);

// A cursor over JSON text. Each reading step skips leading whitespace.
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    // Next non-whitespace byte without consuming it; nullopt at the end.
    std::optional<char> peek();
    void bump() { ++pos_; }
    std::size_t offset() const { return pos_; }

    // Errors placed at the next byte, or at the last byte when the text has ended.
    JsonError error_at_next(std::string message) const;
    JsonError error_at(std::size_t offset, std::string message) const;
    JsonError eof_error(const char* what) const;  // "EOF while parsing a value", ...

    std::variant<JsonValue, JsonError> read_value(std::size_t depth);
    std::optional<JsonError> skip_value(std::size_t depth);
    std::variant<std::string, JsonError> read_string();  // the cursor on the opening quote
    // Anything but whitespace left is "trailing characters".
    std::optional<JsonError> expect_end();

private:
    std::optional<JsonError> value(std::size_t depth, JsonValue* out);
    std::optional<JsonError> number(JsonValue* out);
    std::optional<JsonError> literal(std::string_view word, JsonValue* out, JsonValue::Type type, bool b);
    std::optional<JsonError> string_body(std::string* out);

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The whole text as one value followed only by whitespace.
std::variant<JsonValue, JsonError> parse_json(std::string_view text);

}  // namespace brenzo::live
