/*
 * Tests how kline data is decoded from two sources: stream messages through parse_kline_message
 * and REST answers through decode_rest_klines. Both return a variant, which error_text and
 * rest_error flatten into one string, so the error tables can compare a whole outcome with a
 * single text. Many inputs are one valid message or row with a small piece changed. The expected
 * errors also pin the order of checks: JSON shape first, number texts next, candle rules last. Two
 * smaller tests cover the decimal and interval texts by themselves.
 */
#include "data/net/kline.hpp"

#include <cmath>
#include <string>

#include "check.hpp"

using namespace brenzo;
using namespace brenzo::live;

namespace {

// A kline event message with replaceable pieces.
std::string message(std::string kline_fields = "", std::string o = "\"42000.5\"", std::string extra = "") {
    // The text in o is pasted in raw, so the caller supplies its quotes; 42000.5 without them
    // becomes a JSON number of the wrong type. The kline_fields text lands inside k after x, so it
    // must start with a comma, and it can repeat an earlier key to override that value.
    return R"({"stream":"btcusdt@kline_1m","data":{"e":"kline","E":1700000000123,"s":"BTCUSDT","k":{"t":1700000000000,"T":1700000059999,"s":"BTCUSDT","i":"1m","o":)" +
           o + R"(,"c":"42010","h":"42100.25","l":"41900","v":"12.5","x":false)" + kline_fields + "}" + extra + "}}";
}

std::string error_text(const KlineParse& p) {
    if (auto* e = std::get_if<data::DataError>(&p)) return data::data_error_text(*e);
    return std::holds_alternative<KlineSkip>(p) ? "skip" : "event";
}

}  // namespace

TEST(kline_message_decodes_an_event) {
    const KlineParse p = parse_kline_message(message(), 1);
    const KlineEvent* ev = std::get_if<KlineEvent>(&p);
    CHECK(ev != nullptr);
    // The test does not count on a failed CHECK to leave it, so this return keeps a null ev from
    // being read below.
    if (!ev) return;
    CHECK_EQ(ev->symbol, std::string("btcusdt"));
    CHECK_BITS(ev->open, 42000.5);
    CHECK_BITS(ev->high, 42100.25);
    CHECK_BITS(ev->low, 41900.0);
    CHECK_BITS(ev->close, 42010.0);
    CHECK_BITS(ev->volume, 12.5);
    CHECK_EQ(ev->open_time, std::int64_t{1700000000000});
    CHECK(!ev->is_closed);
    CHECK_EQ(ev->interval, 1);
}

TEST(kline_message_takes_data_symbol_stream_interval_and_array_form) {
    // data.s wins over k.s, and the stream's interval over k.i.
    std::string m = message();
    // The search text includes the interval because data.s has the same value but is followed by
    // k; only the pair inside k matches. The matched text is exactly 22 characters long.
    m.replace(m.find("\"s\":\"BTCUSDT\",\"i\":\"1m\""), 22, "\"s\":\"ETHUSDT\",\"i\":\"5m\"");
    const KlineParse p = parse_kline_message(m, 1);
    CHECK_EQ(std::get<KlineEvent>(p).symbol, std::string("btcusdt"));
    CHECK_EQ(std::get<KlineEvent>(p).interval, 1);
    // k as an array in field order t, T, s, i, o, c, h, l, v, x.
    const std::string arr =
        R"({"stream":"s","data":{"e":"kline","E":1,"s":"ETHUSDT","k":[5,6,"x","1m","1","2","3","0.5","4",true]}})";
    // The array says 1m but 14 is passed in, and 14 must come out. Close stands before high and
    // low in this form, so "1","2","3","0.5" mean open 1, close 2, high 3, low 0.5.
    const KlineParse q = parse_kline_message(arr, 14);
    const KlineEvent& ev = std::get<KlineEvent>(q);
    CHECK(ev.open == 1 && ev.close == 2 && ev.high == 3 && ev.low == 0.5 && ev.volume == 4 && ev.open_time == 5);
    CHECK(ev.is_closed && ev.interval == 14 && ev.symbol == "ethusdt");
    // A trailing line feed is whitespace; unknown keys are ignored; a duplicate key's later value counts.
    CHECK_EQ(error_text(parse_kline_message(message(",\"zz\":[{}],\"x\":true") + "\n", 1)), std::string("event"));
    CHECK(std::get<KlineEvent>(parse_kline_message(message(",\"x\":true"), 1)).is_closed);
}

TEST(kline_message_skips_what_is_no_kline_event) {
    // Each of these is valid JSON without a data.e equal to "kline". That test comes before the
    // required fields, so a missing stream is no error here, and it is case-sensitive, so "Kline"
    // is skipped too.
    const char* skipped[] = {
        R"({"result":null,"id":1})", "[1,2]", "\"text\"", "{}", R"({"data":[1]})", R"({"data":{}})",
        R"({"data":{"e":"Kline"}})", R"({"data":{"e":"24hrTicker"}})", R"({"data":{"e":5}})",
    };
    for (const char* m : skipped) CHECK_EQ(error_text(parse_kline_message(m, 1)), std::string("skip"));
}

TEST(kline_message_errors) {
    struct Case {
        std::string in;
        const char* out;
    };
    std::string no_stream = message();
    // Erasing from index 1 keeps the opening brace. The 10 characters erased from no_x include the
    // comma before the key, so both texts stay valid JSON and fail only for the missing field.
    no_stream.erase(1, std::string(R"("stream":"btcusdt@kline_1m",)").size());
    std::string no_x = message();
    no_x.erase(no_x.find(",\"x\":false"), 10);
    // Only the syntax errors in this table name a column: message() is 221 characters long, so the
    // added x sits at column 222. In the row with stream 5, the bad E is reported because data
    // sorts before stream and E before s. The text 1e400 is not a bad number text; it becomes
    // infinity and then breaks the candle's finite rule. The integer 9223372036854775808 is one
    // above the largest i64.
    const Case cases[] = {
        {"{", "JSON decode error: EOF while parsing an object at line 1 column 1"},
        {message() + "x", "JSON decode error: trailing characters at line 1 column 222"},
        {no_stream, "JSON decode error: missing field `stream`"},
        {no_x, "JSON decode error: missing field `x`"},
        {message("", "42000.5"), "JSON decode error: invalid type: floating point `42000.5`, expected a string"},
        {message(",\"t\":1.0"), "JSON decode error: invalid type: floating point `1`, expected i64"},
        {message(",\"t\":1e3"), "JSON decode error: invalid type: floating point `1000`, expected i64"},
        {message(",\"t\":\"1\""), "JSON decode error: invalid type: string \"1\", expected i64"},
        {message(",\"t\":9223372036854775808"),
         "JSON decode error: invalid value: integer `9223372036854775808`, expected i64"},
        {message(",\"x\":1"), "JSON decode error: invalid type: integer `1`, expected a boolean"},
        {R"({"stream":"s","data":{"e":"kline","E":1,"s":"X","k":"no"}})",
         "JSON decode error: invalid type: string \"no\", expected struct RawKline"},
        {R"({"stream":"s","data":{"e":"kline","E":1,"s":"X","k":[1,2,"s","i","1","1","1","1"]}})",
         "JSON decode error: invalid length 8, expected struct RawKline with 10 elements"},
        {R"({"stream":"s","data":{"e":"kline","E":1,"s":"X","k":[1,2,"s","i","1","1","1","1","1",true,0]}})",
         "JSON decode error: invalid length 11, expected fewer elements in array"},
        // Values are taken in key-byte order: E before s; c before o.
        {R"({"stream":5,"data":{"e":"kline","E":"x","s":1,"k":{}}})",
         "JSON decode error: invalid type: string \"x\", expected i64"},
        {message(",\"c\":1", "2"), "JSON decode error: invalid type: integer `1`, expected a string"},
        {message("", "\" 42000.5\""), "malformed payload: bad open ' 42000.5'"},
        {message(",\"v\":\"\""), "malformed payload: bad volume ''"},
        {message(",\"l\":\"50000\"", "\"x\""), "malformed payload: bad open 'x'"},  // texts before candle rules
        {message("", "\"NaN\""), "indicator-core error: invalid candle: open, high, low, close must all be finite"},
        {message("", "\"1e400\""), "indicator-core error: invalid candle: open, high, low, close must all be finite"},
        {message(",\"v\":\"inf\""), "indicator-core error: invalid candle: volume must be finite"},
        {message(",\"v\":\"-1\""), "indicator-core error: invalid candle: volume must be non-negative"},
        {message(",\"l\":\"50000\""), "indicator-core error: invalid candle: high must be >= low"},
    };
    for (const Case& c : cases) {
        const std::string got = error_text(parse_kline_message(c.in, 1));
        if (got != c.out) std::fprintf(stderr, "  %s\n  -> %s\n", c.in.c_str(), got.c_str());
        CHECK_EQ(got, std::string(c.out));
    }
    // Negative zero is not less than zero, so it passes the non-negative volume rule that refuses
    // -1.
    CHECK_EQ(error_text(parse_kline_message(message(",\"v\":\"-0\""), 1)), std::string("event"));
}

TEST(kline_decimal_text_rule) {
    struct Case {
        const char* in;
        double out;
    };
    // Values outside the range of a double still parse: 1e400 becomes infinity and 1e-400 becomes
    // zero. Refusing infinity is left to the candle rules.
    const Case ok[] = {{"5", 5}, {"5.", 5}, {".5", 0.5}, {"+42000", 42000}, {"4.2e4", 42000}, {"-1E-2", -0.01},
                       {"0.1", 0.1}, {"1e400", INFINITY}, {"-1e400", -INFINITY}, {"1e-400", 0.0},
                       {"inf", INFINITY}, {"-Infinity", -INFINITY}};
    for (const Case& c : ok) {
        const auto v = parse_decimal_text(c.in);
        CHECK(v.has_value());
        if (v) CHECK_BITS(*v, c.out);
    }
    // NaN is unequal even to itself, so it needs isnan and cannot sit in the table above.
    CHECK(std::isnan(*parse_decimal_text("nAn")));
    // The whole text must be a number: spaces are not trimmed, an exponent needs digits, and a
    // valid start such as the 1.2 in 1.2.3 is not enough. Hex and nan(1), which strtod would take,
    // are refused.
    const char* bad[] = {"", ".", "+", " 1", "1 ", "1,000", "0x10", "1e", "1e+", "e5", "infinit", "nan(1)", "--1", "1.2.3"};
    for (const char* b : bad) CHECK(!parse_decimal_text(b).has_value());
}

TEST(kline_interval_texts) {
    CHECK_EQ(kline_interval_text(0), std::string_view("1s"));
    CHECK_EQ(kline_interval_text(1), std::string_view("1m"));
    CHECK_EQ(kline_interval_text(12), std::string_view("1d"));
    // Case matters in these texts: 1m is code 1 while 1M is code 15. Code 16 has no text and gives
    // an empty view.
    CHECK_EQ(kline_interval_text(15), std::string_view("1M"));
    CHECK(kline_interval_text(16).empty());
}

namespace {

std::string rest_error(std::string_view body) {
    auto r = decode_rest_klines(body);
    if (auto* e = std::get_if<data::DataError>(&r)) return data::data_error_text(*e);
    // Success includes the candle count, so "ok 0" for an empty list differs from "ok 1" for one
    // row.
    return "ok " + std::to_string(std::get<std::vector<core::Candle>>(r).size());
}

// A valid row of twelve elements, of which the first six are used: open time, open, high, low,
// close, volume. The rest mix a string, an object and null to show that their types do not matter.
// Its 83 characters fix the columns expected in the error table.
const char* ROW = R"([1700000000000,"1.5","2.5","1.0","2.0","10",1700000059999,"x",5,{"a":[1]},null,"0"])";

}  // namespace

TEST(rest_rows_decode_into_candles) {
    // Whitespace around and between rows is accepted, and so is a negative open time. High and low
    // come before close here, unlike in the array form of a stream kline.
    const std::string body = std::string(" [") + ROW + ",\n" +
                             R"([-5,"3","4","2","3.5","0",0,0,0,0,0,0])" + "] \n";
    auto r = decode_rest_klines(body);
    const auto& candles = std::get<std::vector<core::Candle>>(r);
    CHECK_EQ(candles.size(), std::size_t{2});
    CHECK(candles[0].open == 1.5 && candles[0].high == 2.5 && candles[0].low == 1.0 && candles[0].close == 2.0);
    CHECK(candles[0].volume == 10 && candles[0].timestamp == 1700000000000);
    CHECK(candles[1].timestamp == -5 && candles[1].close == 3.5);
    CHECK_EQ(rest_error("[]"), std::string("ok 0"));
}

TEST(rest_rows_errors) {
    struct Case {
        std::string in;
        const char* out;
    };
    const std::string row = ROW;
    const std::string short_row = R"([[1,"1","1","1","1","1",0,0,0,0,0]])";
    const std::string long_row = R"([[1,"1","1","1","1","1",0,0,0,0,0,0,0]])";
    // A wrong type is reported at the column where the value starts, a short row at its closing
    // bracket: short_row has 11 elements and closes at column 34. A nested array counts as one
    // element. In the last case the second row has a bad open text, yet the third row's length
    // error wins, so the whole body is decoded before any text is converted.
    const Case cases[] = {
        {"{}", "JSON decode error: invalid type: map, expected a sequence at line 1 column 1"},
        {"", "JSON decode error: EOF while parsing a value at line 1 column 0"},
        {"[1]", "JSON decode error: invalid type: integer `1`, expected tuple struct RawRestKline at line 1 column 2"},
        {short_row, "JSON decode error: invalid length 11, expected tuple struct RawRestKline with 12 elements at line 1 column 34"},
        {long_row, "JSON decode error: trailing characters at line 1 column 37"},
        {R"([[1,"1","1","1","1","1",0,0,0,0,0,0,]])", "JSON decode error: trailing comma at line 1 column 37"},
        {"[" + row + ",]", "JSON decode error: trailing comma at line 1 column 86"},
        {"[" + row + "] x", "JSON decode error: trailing characters at line 1 column 87"},
        {"[" + row, "JSON decode error: EOF while parsing a list at line 1 column 84"},
        {R"([[1.0,"1","1","1","1","1",0,0,0,0,0,0]])", "JSON decode error: invalid type: floating point `1`, expected i64 at line 1 column 3"},
        {R"([[1e3,"1","1","1","1","1",0,0,0,0,0,0]])", "JSON decode error: invalid type: floating point `1000`, expected i64 at line 1 column 3"},
        {R"([["1","1","1","1","1","1",0,0,0,0,0,0]])", "JSON decode error: invalid type: string \"1\", expected i64 at line 1 column 3"},
        {R"([[1,1.5,"1","1","1","1",0,0,0,0,0,0]])", "JSON decode error: invalid type: floating point `1.5`, expected a string at line 1 column 5"},
        {R"([[1,"1","1","1","1","1",0,0,0,0,[1,0]])", "JSON decode error: invalid length 11, expected tuple struct RawRestKline with 12 elements at line 1 column 38"},
        {R"([[1,"x","1","1","1","1",0,0,0,0,0,0]])", "malformed payload: bad open 'x'"},
        {R"([[1,"1","1","1","1","-",0,0,0,0,0,0]])", "malformed payload: bad volume '-'"},
        {"[" + row + R"(,[2,"1","1","2","1","1",0,0,0,0,0,0]])",
         "indicator-core error: invalid candle: high must be >= low"},
        {R"([[1,"1","1","1","1","1",0,0,0,0,0,0],[1,"x","1","2","1","1",0,0,0,0,0,0],[1,"1"]])",
         "JSON decode error: invalid length 2, expected tuple struct RawRestKline with 12 elements at line 1 column 80"},
    };
    for (const Case& c : cases) {
        const std::string got = rest_error(c.in);
        if (got != c.out) std::fprintf(stderr, "  %s\n  -> %s\n", c.in.c_str(), got.c_str());
        CHECK_EQ(got, std::string(c.out));
    }
    // Deep nesting inside an ignored element hits the depth limit (two levels are the answer and the row).
    const std::string deep = R"([[1,"1","1","1","1","1",)" + std::string(127, '[') + std::string(127, ']') + ",0,0,0,0,0]]";
    CHECK(rest_error(deep).find("recursion limit exceeded") != std::string::npos);
    // With the two outer levels, 126 brackets make a depth of 128, which is accepted; the 127
    // above make 129, which is refused.
    const std::string fits = R"([[1,"1","1","1","1","1",)" + std::string(126, '[') + std::string(126, ']') + ",0,0,0,0,0]]";
    CHECK_EQ(rest_error(fits), std::string("ok 1"));
}
