/*
 * Checks the JSON reader from the outside: whole texts go through parse_json, and the tests look
 * at the resulting tree or at the exact error text. Two helpers unpack the result, error_of for
 * the message and value_of for the tree. The remaining tests cover the wording of json_unexpected
 * and the rounding and range handling of decimal_to_double.
 */
#include "data/net/json.hpp"

#include <cmath>
#include <string>

#include "check.hpp"

using namespace brenzo::live;

namespace {

// Success is turned into the text "ok", so one string comparison serves both inputs that must
// parse and inputs that must fail.
std::string error_of(std::string_view text) {
    auto r = parse_json(text);
    if (auto* e = std::get_if<JsonError>(&r)) return e->text();
    return "ok";
}

// std::get throws if the parse failed, so this is meant for valid input only.
JsonValue value_of(std::string_view text) { return std::get<JsonValue>(parse_json(text)); }

}  // namespace

TEST(json_reads_values) {
    using T = JsonValue::Type;
    // The keys are written b before a, so the check on members[0] shows that the tree is sorted.
    // The string uses each short escape, a two-byte character and a surrogate pair.
    const JsonValue v = value_of(R"( {"b": [1, -2, 3.5, 1e2, true, false, null], "a": "x\"\\\/\b\f\n\r\tq\u00e9\ud83d\ude00"} )");
    CHECK(v.type == T::Object);
    CHECK_EQ(v.members.size(), std::size_t{2});
    CHECK_EQ(v.members[0].first, std::string("a"));  // members in key order
    CHECK_EQ(v.find("a")->string, std::string("x\"\\/\b\f\n\r\tq\xC3\xA9\xF0\x9F\x98\x80"));
    const JsonValue& b = *v.find("b");
    CHECK(b.items[0].type == T::Integer && b.items[0].integer == 1);
    CHECK(b.items[1].type == T::Integer && b.items[1].integer == -2);
    CHECK(b.items[2].type == T::Float && b.items[2].number == 3.5);
    CHECK(b.items[3].type == T::Float && b.items[3].number == 100.0);  // an exponent makes a float
    CHECK(b.items[4].type == T::Bool && b.items[4].boolean);
    CHECK(b.items[6].type == T::Null);
    CHECK(!v.find("c"));

    // Four edges of the integer ranges: the largest and smallest signed values, the first one
    // above the signed range, and the first above the unsigned range, which has to become a
    // double.
    const JsonValue big = value_of("[9223372036854775807, -9223372036854775808, 9223372036854775808, 18446744073709551616]");
    CHECK(big.items[0].type == T::Integer && big.items[0].integer == INT64_MAX);
    CHECK(big.items[1].type == T::Integer && big.items[1].integer == INT64_MIN);
    CHECK(big.items[2].type == T::Unsigned && big.items[2].unsigned_integer == 9223372036854775808ull);
    CHECK(big.items[3].type == T::Float && big.items[3].number == 18446744073709551616.0);
    CHECK(value_of("1e-400").number == 0.0);
}

TEST(json_duplicate_keys_keep_the_later_value) {
    // The other key stands between the two equal ones, so they become neighbours only through the
    // sort.
    const JsonValue v = value_of(R"({"k": 1, "j": 0, "k": 2})");
    CHECK_EQ(v.members.size(), std::size_t{2});
    CHECK_EQ(v.find("k")->integer, 2);
}

TEST(json_errors_carry_line_and_column) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Column 0 occurs only for the empty text. Errors at the end name the last byte, while other
    // errors name the offending byte, counted from 1; the case with two newlines shows that the
    // column restarts on each line.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"1 x", "trailing characters at line 1 column 3"},
        {"{}\n\n  }", "trailing characters at line 3 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[x]", "expected value at line 1 column 2"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"trux", "expected ident at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-a", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e+", "EOF while parsing a value at line 1 column 3"},
        {"1e400", "number out of range at line 1 column 1"},
        {"\"a\\x\"", "invalid escape at line 1 column 4"},
        {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 8"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(c.in);
        // Prints the input next to the result, since the comparison below does not mention which
        // case it belongs to.
        if (got != c.out) std::fprintf(stderr, "  %s -> %s\n", c.in, got.c_str());
        CHECK_EQ(got, std::string(c.out));
    }
}

TEST(json_depth_limit_is_128_levels) {
    const std::string ok = std::string(128, '[') + std::string(128, ']');
    CHECK_EQ(error_of(ok), std::string("ok"));
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    CHECK_EQ(error_of(deep), std::string("recursion limit exceeded at line 1 column 129"));
    // Arrays and objects share one limit. The 64 arrays and the object make 65 levels, 63 more are
    // allowed, and the last bracket is the 129th level, at column 64 + 5 + 64 = 133.
    const std::string objects = std::string(64, '[') + "{\"a\":" + std::string(64, '[');
    CHECK_EQ(error_of(objects), std::string("recursion limit exceeded at line 1 column 133"));
}

TEST(json_describes_unexpected_values) {
    // The escaped quote is decoded by the parser and escaped again by the description, so input
    // and output look alike.
    CHECK_EQ(json_unexpected(value_of("\"a\\\"b\"")), std::string("string \"a\\\"b\""));
    CHECK_EQ(json_unexpected(value_of("5")), std::string("integer `5`"));
    CHECK_EQ(json_unexpected(value_of("42000.5")), std::string("floating point `42000.5`"));
    CHECK_EQ(json_unexpected(value_of("true")), std::string("boolean `true`"));
    CHECK_EQ(json_unexpected(value_of("null")), std::string("null"));
    CHECK_EQ(json_unexpected(value_of("[]")), std::string("sequence"));
    CHECK_EQ(json_unexpected(value_of("{}")), std::string("map"));
}

TEST(json_decimal_to_double_rounds_and_saturates) {
    CHECK_BITS(decimal_to_double("0.1"), 0.1);
    CHECK_BITS(decimal_to_double("-2.5e-3"), -0.0025);
    CHECK_BITS(decimal_to_double("9007199254740993"), 9007199254740992.0);  // ties to even
    CHECK(std::isinf(decimal_to_double("1e400")) && decimal_to_double("1e400") > 0);
    // The written exponent is only 301, but the nine digits before it lift the value past the
    // double range.
    CHECK(std::isinf(decimal_to_double("-123456789e301")) && decimal_to_double("-123456789e301") < 0);
    CHECK_BITS(decimal_to_double("1e-400"), 0.0);
    // Five zeros after the point push the value further down, and the minus sign has to survive on
    // the zero.
    CHECK_BITS(decimal_to_double("-0.000001e-400"), -0.0);
}
