/*
 * Turns kline data from two sources into checked numbers. A stream message is parsed into a value
 * tree, sorted out by its event name and mapped onto raw records through tables of fields; a REST
 * answer is read by position straight from the cursor, without a tree for the whole body. Both
 * paths keep prices as text at first and meet in convert_prices, which parses the five texts and
 * applies the candle rules. The first error ends the work, so no partial result is returned.
 */
#include "data/net/kline.hpp"

#include <array>
#include <limits>

#include "data/interval.hpp"
#include "data/net/json.hpp"
#include "data/net/text.hpp"

namespace brenzo::live {

using data::DataError;
using Type = JsonValue::Type;

// A code that interval_from_code does not know gives an empty view, which callers can test for.
std::string_view kline_interval_text(std::uint8_t code) {
    const std::optional<data::Interval> i = data::interval_from_code(code);
    return i ? data::interval_text(*i) : std::string_view{};
}

// Accepts more than a JSON number does: a leading '+', ".5", "5.", and inf, infinity or nan in
// either case. Surrounding blanks are refused. Infinities and NaN count as parsed here, so
// rejecting them is up to the caller.
std::optional<double> parse_decimal_text(std::string_view text) {
    std::string_view t = text;
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        // The sign is taken off and applied at the end, because decimal_to_double does not accept
        // a '+'.
        t.remove_prefix(1);
    }
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "INF" and "inf" both
    // match.
    auto word = [&t](std::string_view w) {
        if (t.size() != w.size()) return false;
        for (std::size_t i = 0; i < w.size(); ++i)
            if ((t[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("inf") || word("infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (word("nan")) return std::numeric_limits<double>::quiet_NaN();

    std::size_t i = 0, digits = 0;
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    }
    // Digits are counted on both sides of the point together, so "5." and ".5" pass while "." and
    // the empty text do not.
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    // Too large a number is no failure here: "1e400" becomes an infinity.
    const double v = decimal_to_double(t);
    return negative ? -v : v;
}

namespace {

// ---- stream message mapping: value tree onto the three records ----

using MapError = std::optional<std::string>;

std::string invalid_type(const JsonValue& v, std::string_view expected) {
    return "invalid type: " + json_unexpected(v) + ", expected " + std::string(expected);
}

MapError take_i64(const JsonValue& v, std::int64_t& out) {
    if (v.type == Type::Integer) {
        out = v.integer;
        return std::nullopt;
    }
    // An integer above the signed range has the right type but a value that does not fit, hence
    // the different wording. A float such as 1e3 is a type error even though it is whole.
    if (v.type == Type::Unsigned) return "invalid value: " + json_unexpected(v) + ", expected i64";
    return invalid_type(v, "i64");
}

MapError take_string(const JsonValue& v, std::string& out) {
    if (v.type != Type::String) return invalid_type(v, "a string");
    out = v.string;
    return std::nullopt;
}

MapError take_bool(const JsonValue& v, bool& out) {
    if (v.type != Type::Bool) return invalid_type(v, "a boolean");
    out = v.boolean;
    return std::nullopt;
}

std::string missing(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

// The texts stay as received; map_object and take_kline fill the fields, and conversion comes
// later.
struct RawKline {
    std::int64_t t = 0, T = 0;
    std::string s, i, o, c, h, l, v;
    bool x = false;
};

// A field of a record: its key and the reader that stores its value.
template <class Record>
struct Field {
    const char* key;
    MapError (*take)(const JsonValue&, Record&);
};

// The fields of a kline in their declared order.
const Field<RawKline> KLINE_FIELDS[10] = {
    {"t", [](const JsonValue& j, RawKline& k) { return take_i64(j, k.t); }},
    {"T", [](const JsonValue& j, RawKline& k) { return take_i64(j, k.T); }},
    {"s", [](const JsonValue& j, RawKline& k) { return take_string(j, k.s); }},
    {"i", [](const JsonValue& j, RawKline& k) { return take_string(j, k.i); }},
    {"o", [](const JsonValue& j, RawKline& k) { return take_string(j, k.o); }},
    {"c", [](const JsonValue& j, RawKline& k) { return take_string(j, k.c); }},
    {"h", [](const JsonValue& j, RawKline& k) { return take_string(j, k.h); }},
    {"l", [](const JsonValue& j, RawKline& k) { return take_string(j, k.l); }},
    {"v", [](const JsonValue& j, RawKline& k) { return take_string(j, k.v); }},
    {"x", [](const JsonValue& j, RawKline& k) { return take_bool(j, k.x); }},
};

// Reads the members of an object in key order into the listed fields, then
// reports the first listed field that was absent.
template <class Record, std::size_t N>
MapError map_object(const JsonValue& obj, Record& rec, const Field<Record> (&fields)[N]) {
    // Records which listed fields were met. Keys not in the table are skipped without an error, so
    // additional members do no harm.
    std::array<bool, N> seen{};
    for (const auto& [key, value] : obj.members) {
        for (std::size_t f = 0; f < N; ++f) {
            if (key != fields[f].key) continue;
            // Members come in byte order of their keys, so with several bad values the smallest
            // key is reported, capitals first: "T" before "c". Missing fields are looked for only
            // after all present ones were accepted.
            if (auto e = fields[f].take(value, rec)) return e;
            seen[f] = true;
        }
    }
    for (std::size_t f = 0; f < N; ++f)
        if (!seen[f]) return missing(fields[f].key);
    return std::nullopt;
}

// Takes a kline either as an object or as an array whose positions follow KLINE_FIELDS. Changing
// the order of that table therefore changes the meaning of the array form, and its length must
// match the 10 used here.
MapError take_kline(const JsonValue& v, RawKline& k) {
    if (v.type == Type::Object) return map_object(v, k, KLINE_FIELDS);
    if (v.type != Type::Array) return invalid_type(v, "struct RawKline");
    const std::size_t n = v.items.size();
    // Elements are read before the length is judged, so a wrong type at position 0 is reported
    // even if the array is also too short.
    for (std::size_t f = 0; f < 10 && f < n; ++f)
        if (auto e = KLINE_FIELDS[f].take(v.items[f], k)) return e;
    if (n < 10) return "invalid length " + std::to_string(n) + ", expected struct RawKline with 10 elements";
    if (n > 10) return "invalid length " + std::to_string(n) + ", expected fewer elements in array";
    return std::nullopt;
}

struct RawPayload {
    std::string e, s;
    std::int64_t E = 0;
    RawKline k;
};
const Field<RawPayload> PAYLOAD_FIELDS[4] = {
    {"e", [](const JsonValue& j, RawPayload& p) { return take_string(j, p.e); }},
    {"E", [](const JsonValue& j, RawPayload& p) { return take_i64(j, p.E); }},
    {"s", [](const JsonValue& j, RawPayload& p) { return take_string(j, p.s); }},
    {"k", [](const JsonValue& j, RawPayload& p) { return take_kline(j, p.k); }},
};

struct RawEnvelope {
    std::string stream;
    RawPayload data;
};
const Field<RawEnvelope> ENVELOPE_FIELDS[2] = {
    {"stream", [](const JsonValue& j, RawEnvelope& r) { return take_string(j, r.stream); }},
    {"data",
     [](const JsonValue& j, RawEnvelope& r) -> MapError {
         // Unlike the kline inside it, the payload has no array form.
         if (j.type != Type::Object) return invalid_type(j, "struct RawKlinePayload");
         return map_object(j, r.data, PAYLOAD_FIELDS);
     }},
};

// Decides whether a message is a kline at all before its fields are demanded. Anything that fails
// here, such as an answer without "data", is skipped and does not become an error.
bool is_kline_event(const JsonValue& v) {
    if (v.type != Type::Object) return false;
    const JsonValue* data = v.find("data");
    if (!data || data->type != Type::Object) return false;
    const JsonValue* e = data->find("e");
    return e && e->type == Type::String && e->string == "kline";
}

// The five decimal texts in the order open, high, low, close, volume, then the
// candle rules; the numbers go to `out` in the same order.
std::optional<DataError> convert_prices(const std::string* texts[5], double out[5]) {
    // The order of the names must match the order of texts, since a bad text is reported by its
    // index: "abc" in slot 0 gives "bad open 'abc'".
    static constexpr const char* NAMES[5] = {"open", "high", "low", "close", "volume"};
    for (int f = 0; f < 5; ++f) {
        const std::optional<double> v = parse_decimal_text(*texts[f]);
        if (!v) return DataError::malformed_payload("bad " + std::string(NAMES[f]) + " '" + *texts[f] + "'");
        out[f] = *v;
    }
    // Runs only after all five texts were parsed, because the rules need the numbers together.
    if (core::Status bad = core::candle_check(out[0], out[1], out[2], out[3], out[4]))
        return DataError::indicator_core(*bad);
    return std::nullopt;
}

}  // namespace

// Broken JSON is an error whatever the message was about, since the event name can be read only
// from a parsed tree. The interval is passed through from the caller and is not taken from the
// message.
KlineParse parse_kline_message(std::string_view body, std::uint8_t interval) {
    auto parsed = parse_json(body);
    if (auto* e = std::get_if<JsonError>(&parsed)) return DataError::json(e->text());
    const JsonValue& value = std::get<JsonValue>(parsed);
    if (!is_kline_event(value)) return KlineSkip{};

    RawEnvelope env;
    if (MapError e = map_object(value, env, ENVELOPE_FIELDS)) return DataError::json(*e);
    const RawKline& k = env.data.k;
    // The record declares its texts as o, c, h, l, so they are put here into the open, high, low,
    // close order that convert_prices expects.
    const std::string* texts[5] = {&k.o, &k.h, &k.l, &k.c, &k.v};
    double n[5];
    if (auto e = convert_prices(texts, n)) return std::move(*e);
    return KlineEvent{to_lower(env.data.s), n[0], n[1], n[2], n[3], n[4], k.t, k.x, interval};
}

// ---- REST answer: read by position straight from the text ----

namespace {

constexpr const char* ROW_NAME = "tuple struct RawRestKline";

struct RestRow {
    std::int64_t open_time = 0;
    std::string prices[5];
};

// Describes the value at the cursor for an "invalid type" message, placed at
// its first byte; containers are named without being read.
JsonError invalid_type_here(JsonCursor& cur, std::size_t depth, std::string_view expected) {
    // Taken before the value is read, because read_value moves the cursor past it. The callers
    // have already peeked, so this is the first byte of the value and not a blank.
    const std::size_t at = cur.offset();
    std::string what;
    const std::optional<char> c = cur.peek();
    if (c == '[') {
        what = "sequence";
    } else if (c == '{') {
        what = "map";
    } else {
        // A scalar has to be read to be quoted in the message. If it is itself malformed, its
        // syntax error is returned in place of the type error.
        auto v = cur.read_value(depth);
        if (auto* e = std::get_if<JsonError>(&v)) return std::move(*e);
        what = json_unexpected(std::get<JsonValue>(v));
    }
    return cur.error_at(at, "invalid type: " + what + ", expected " + std::string(expected));
}

// Between the elements of an array: true when another element follows.
std::variant<bool, JsonError> has_next(JsonCursor& cur, bool first) {
    std::optional<char> c = cur.peek();
    if (!c) return cur.eof_error("EOF while parsing a list");
    // The closing bracket is left in place, so the caller has to consume it. When the answer is
    // true, the cursor has moved past any comma and blanks to the next element.
    if (*c == ']') return false;
    if (first) return true;
    if (*c != ',') return cur.error_at_next("expected `,` or `]`");
    cur.bump();
    if (cur.peek() == ']') return cur.error_at_next("trailing comma");
    return true;
}

// Expects the cursor on the opening bracket. Position 0 holds the integer time, 1 to 5 the price
// texts and 6 to 11 values that are checked for syntax and dropped.
std::optional<JsonError> read_row(JsonCursor& cur, RestRow& row) {
    cur.bump();  // '['
    for (int i = 0; i < 12; ++i) {
        auto more = has_next(cur, i == 0);
        if (auto* e = std::get_if<JsonError>(&more)) return std::move(*e);
        if (!std::get<bool>(more))
            return cur.error_at_next("invalid length " + std::to_string(i) + ", expected " + ROW_NAME +
                                     " with 12 elements");
        const std::size_t at = cur.offset();
        if (i >= 6) {
            // The answer and the row are two open containers, so values inside a row start at
            // depth 2 of the nesting limit.
            if (auto e = cur.skip_value(2)) return e;
            continue;
        }
        const std::optional<char> c = cur.peek();
        if (i == 0) {
            // Checking the first byte keeps strings and containers out, so read_value below can
            // give only some kind of number or a syntax error.
            if (c != '-' && !(c >= '0' && c <= '9')) return invalid_type_here(cur, 2, "i64");
            auto v = cur.read_value(2);
            if (auto* e = std::get_if<JsonError>(&v)) return std::move(*e);
            const JsonValue& n = std::get<JsonValue>(v);
            if (n.type == Type::Integer) {
                row.open_time = n.integer;
                continue;
            }
            // Same distinction as in take_i64: too large an integer is a bad value, a float is a
            // bad type.
            const char* kind = n.type == Type::Unsigned ? "invalid value: " : "invalid type: ";
            return cur.error_at(at, kind + json_unexpected(n) + ", expected i64");
        }
        if (c != '"') return invalid_type_here(cur, 2, "a string");
        auto s = cur.read_string();
        if (auto* e = std::get_if<JsonError>(&s)) return std::move(*e);
        row.prices[i - 1] = std::get<std::string>(std::move(s));
    }
    const std::optional<char> c = cur.peek();
    if (!c) return cur.eof_error("EOF while parsing a list");
    if (*c == ']') {
        cur.bump();
        return std::nullopt;
    }
    // A thirteenth element is refused. After the comma the cursor stands on that element, so the
    // error points there; a bracket right after the comma is reported as a trailing comma instead.
    if (*c == ',') {
        cur.bump();
        if (cur.peek() == ']') return cur.error_at_next("trailing comma");
    }
    return cur.error_at_next("trailing characters");
}

}  // namespace

// Reads all rows first and converts prices afterwards, so a syntax error in the last row takes
// precedence over a bad price in the first. An empty array gives an empty list.
std::variant<std::vector<core::Candle>, DataError> decode_rest_klines(std::string_view body) {
    JsonCursor cur(body);
    std::vector<RestRow> rows;
    const std::optional<char> c = cur.peek();
    if (!c) return DataError::json(cur.eof_error("EOF while parsing a value").text());
    if (*c != '[') return DataError::json(invalid_type_here(cur, 0, "a sequence").text());
    cur.bump();
    for (bool first = true;; first = false) {
        auto more = has_next(cur, first);
        if (auto* e = std::get_if<JsonError>(&more)) return DataError::json(e->text());
        if (!std::get<bool>(more)) break;
        if (cur.peek() != '[') return DataError::json(invalid_type_here(cur, 1, ROW_NAME).text());
        // The reference stays valid because read_row finishes before the next row is added, which
        // could move the vector's storage.
        RestRow& row = rows.emplace_back();
        if (auto e = read_row(cur, row)) return DataError::json(e->text());
    }
    cur.bump();  // ']'
    if (auto e = cur.expect_end()) return DataError::json(e->text());

    std::vector<core::Candle> candles;
    candles.reserve(rows.size());
    for (const RestRow& row : rows) {
        const std::string* texts[5] = {&row.prices[0], &row.prices[1], &row.prices[2], &row.prices[3],
                                       &row.prices[4]};
        double n[5];
        // One bad row fails the whole answer, and the candles built so far are discarded.
        if (auto e = convert_prices(texts, n)) return std::move(*e);
        candles.push_back(core::Candle{n[0], n[1], n[2], n[3], n[4], row.open_time});
    }
    return candles;
}

}  // namespace brenzo::live
