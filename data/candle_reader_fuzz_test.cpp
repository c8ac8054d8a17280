// Property tests of the CSV candle reader: random valid candles written in
// many legal ways read back bit for bit, and random or mutated texts never
// crash, hang or give an error outside the reader's own messages. The seed
// and the iteration counts are fixed, so every run checks the same inputs.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "same_candles.hpp"
#include "data/candle_reader.hpp"

using namespace brenzo;
using core::Candle;
using testing::same;
using data::CandleReader;

namespace {

// Everything random comes from this one engine, so the inputs depend on the order of draws as well
// as on the seed: adding or removing a single call shifts every value drawn after it.
struct Gen {
    std::mt19937_64 rng;
    explicit Gen(std::uint64_t seed) : rng(seed) {}
    std::uint64_t bits() { return rng(); }
    // 0 .. n-1 (n small; the bias does not matter here)
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
    bool coin() { return rng() & 1; }
    // Mixes four kinds of finite value, so that both extreme and everyday numbers turn up. A price
    // may be negative; random_candle makes a volume non-negative afterwards.
    double finite() {
        switch (below(4)) {
            case 0: {
                double x;
                // Any 64-bit pattern can be a double, including subnormals and the largest
                // magnitudes. Infinities and NaNs are drawn again, because a candle must hold
                // finite numbers.
                do x = std::bit_cast<double>(rng());
                while (!std::isfinite(x));
                return x;
            }
            // Whole numbers from -1000 to 1000. The cast to a signed type comes before the
            // subtraction; in std::size_t a draw of 0 would wrap round instead of giving -1000.
            case 1: return static_cast<double>(static_cast<std::int64_t>(below(2001)) - 1000);
            case 2: return static_cast<double>(static_cast<std::int64_t>(below(2000001)) - 1000000) / 1000.0;
            // The shift leaves 53 bits, which a double holds exactly, and ldexp scales them by a
            // power of two from -100 to 99, so nothing is rounded here.
            default: return std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(below(200)) - 100);
        }
    }
};

// The position of a name is its column number: write_text uses the same 0 to 5 both for this
// lookup and in its switch over candle fields, so the two orders must agree.
const char* const NAMES[6] = {"timestamp", "open", "high", "low", "close", "volume"};
// dress picks with below(5), so that bound has to change together with the number of entries. The
// last three are multi-byte UTF-8 spaces: U+00A0, U+3000 and U+2003.
const char* const SPACES[] = {" ", "\t", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x83"};

// Each of the four forms carries enough digits to identify the double: 17 significant digits
// suffice, and to_chars writes the shortest text that reads back to the same value. Fewer digits
// would make the exact comparison fail for a correct reader.
std::string format_double(Gen& g, double x) {
    char buf[64];
    switch (g.below(4)) {
        case 0: std::snprintf(buf, sizeof buf, "%.17g", x); break;
        case 1: std::snprintf(buf, sizeof buf, "%.25E", x); break;
        // to_chars adds no terminator, so one byte of the buffer is held back for the zero written
        // at r.ptr.
        case 2: {
            auto r = std::to_chars(buf, buf + sizeof buf - 1, x);  // shortest form
            *r.ptr = 0;
            break;
        }
        default: std::snprintf(buf, sizeof buf, "%.17e", x); break;
    }
    std::string s = buf;
    // A plus sign goes only before text without a minus. Minus zero prints with its sign and is
    // therefore left alone.
    if (s[0] != '-' && g.below(4) == 0) s = "+" + s;
    return s;
}

std::string format_timestamp(Gen& g, std::int64_t t) {
    if (g.coin()) {
        std::string s = std::to_string(t);
        if (t >= 0 && g.below(4) == 0) s = "+" + s;
        return s;
    }
    // 0x, a sign, hexadecimal digits in either case
    const bool neg = t < 0;
    // The magnitude is taken in unsigned arithmetic because negating the smallest int64 would
    // overflow: 0 - 2^63 wraps to 2^63, which is the right magnitude.
    std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(t) : static_cast<std::uint64_t>(t);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, 16);
    std::string digits(buf, r.ptr);
    if (g.coin())
        for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The sign stands after the prefix, so -60000 becomes 0x-ea60 or 0x-EA60.
    return std::string("0x") + (neg ? "-" : (g.below(4) == 0 ? "+" : "")) + digits;
}

std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// A field as written: maybe quoted, maybe padded inside the quotes or after
// them (whitespace before a quote would make the quote ordinary data).
std::string dress(Gen& g, const std::string& s, bool must_quote) {
    std::string f = s;
    // This padding is added before quoting, so it lands inside the quotes if the field gets them.
    // The reader trims after unquoting, so the value is the same either way.
    if (g.below(4) == 0) f = SPACES[g.below(5)] + f;
    if (g.below(4) == 0) f += SPACES[g.below(5)];
    if (must_quote || g.below(4) == 0) f = quote(f);
    // After a closing quote the reader appends what follows to the field and then trims it, so
    // this padding vanishes too.
    if (g.below(6) == 0) f += SPACES[g.below(5)];
    return f;
}

std::string extra_content(Gen& g) {
    static const char* const parts[] = {"x", ",", "\"", "\n", "\r\n", " ", "note", "1e5", ""};
    std::string s;
    // Joins zero to three parts, so the content can hold delimiters, quotes and line breaks, or be
    // empty. The bound 9 is the number of entries in parts.
    for (std::size_t k = g.below(4); k > 0; --k) s += parts[g.below(9)];
    return s;
}

Candle random_candle(Gen& g) {
    std::array<double, 4> p = {g.finite(), g.finite(), g.finite(), g.finite()};
    // After sorting, p[0] can serve as the low and p[3] as the high, with the two middle values as
    // open and close, which satisfies the price rules without redrawing. The swap lets the open
    // lie above the close as well as below it.
    std::sort(p.begin(), p.end());
    if (g.coin()) std::swap(p[1], p[2]);
    double v = std::abs(g.finite());
    // Zero of either sign is forced now and then, because both are legal volumes and the sign must
    // survive the reading.
    if (g.below(8) == 0) v = g.coin() ? 0.0 : -0.0;
    return {p[1], p[3], p[0], p[2], v, static_cast<std::int64_t>(g.bits())};
}

// Writes candles as a legal text: any column order, extra columns, padding,
// quoting, any line terminator, blank lines, maybe a byte-order mark.
std::string write_text(Gen& g, const std::vector<Candle>& candles) {
    std::vector<int> cols = {0, 1, 2, 3, 4, 5};
    // The value -1 marks an extra column, whose content the reader has to ignore. Up to two are
    // added before the shuffle, so they can land anywhere.
    for (std::size_t k = g.below(3); k > 0; --k) cols.push_back(-1);
    std::shuffle(cols.begin(), cols.end(), g.rng);
    const char* const terms[] = {"\n", "\r\n", "\r"};
    const std::string term = terms[g.below(3)];
    std::string text = g.below(4) == 0 ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i) text += ',';
        text += dress(g, cols[i] < 0 ? "extra" : NAMES[cols[i]], false);
    }
    for (const Candle& c : candles) {
        text += term;
        // A doubled terminator makes an empty line, which is no record. A row itself can never
        // look empty, since at least six columns give it five commas.
        if (g.below(8) == 0) text += term;  // a blank line
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (i) text += ',';
            std::string f;
            switch (cols[i]) {
                case 0: f = format_timestamp(g, c.timestamp); break;
                case 1: f = format_double(g, c.open); break;
                case 2: f = format_double(g, c.high); break;
                case 3: f = format_double(g, c.low); break;
                case 4: f = format_double(g, c.close); break;
                case 5: f = format_double(g, c.volume); break;
                default: f = extra_content(g); break;
            }
            // A field holding one of these characters must be quoted, or it would split into more
            // fields or rows. This matters for extra_content; formatted numbers contain none of
            // them.
            const bool special = f.find_first_of(",\"\r\n") != std::string::npos;
            text += dress(g, f, special);
        }
    }
    if (g.coin()) text += term;
    return text;
}

bool starts_with(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The number after `key` in s, or -1.
long long number_after(const std::string& s, const char* key) {
    // atoll stops at the first character that is no digit, so "byte: 37): ..." gives 37. The -1
    // for a missing key fails both position checks in sane.
    const std::size_t at = s.find(key);
    if (at == std::string::npos) return -1;
    return std::atoll(s.c_str() + at + std::char_traits<char>::length(key));
}

// Whatever the text, the reader answers valid candles or one of its own errors.
bool sane(const std::string& text) {
    // The same text is parsed twice, and both the outcome and the contents or message must agree,
    // so a result that depends on leftover state shows up.
    data::DataResult<CandleReader> r = CandleReader::parse(text);
    data::DataResult<CandleReader> again = CandleReader::parse(text);
    if (r.ok() != again.ok()) return false;
    if (r) {
        const std::vector<Candle>& cs = r.value().candles();
        if (cs.size() != again.value().candles().size()) return false;
        // An upper bound on the rows: each row after the header needs at least one line break
        // before it. CRLF counts twice here, which only loosens the bound.
        const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                            std::count(text.begin(), text.end(), '\r'));
        if (cs.size() > breaks) return false;  // the header takes a line of its own
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const Candle& c = cs[i];
            if (core::candle_check(c.open, c.high, c.low, c.close, c.volume)) return false;
            if (!same(c, again.value().candles()[i])) return false;
        }
        return true;
    }
    const std::string e = data::data_error_text(r.error());
    if (e != data::data_error_text(again.error())) return false;
    if (starts_with(e, "CSV error: CSV error: record ") || starts_with(e, "CSV error: CSV deserialize error: record ")) {
        const long long byte = number_after(e, "byte: ");
        const long long line = number_after(e, "(line: ");
        return byte >= 0 && static_cast<unsigned long long>(byte) < text.size() && line >= 2;
    }
    return starts_with(e, "malformed payload: CSV header is missing required column(s) [") ||
           starts_with(e, "indicator-core error: invalid candle: ");
}

}  // namespace

TEST(candle_reader_property_written_candles_read_back_exactly) {
    Gen g(0xC5A11E);
    int failures = 0;
    for (int iter = 0; iter < 4000; ++iter) {
        // Zero to eleven candles; with none, the text is a header alone and must read as an empty
        // list.
        std::vector<Candle> candles(g.below(12));
        for (Candle& c : candles) c = random_candle(g);
        const std::string text = write_text(g, candles);
        data::DataResult<CandleReader> r = CandleReader::parse(text);
        // The sizes are compared first, which keeps the indexing in the loop below within both
        // lists.
        bool ok = r.ok() && r.value().candles().size() == candles.size();
        for (std::size_t i = 0; ok && i < candles.size(); ++i) ok = same(r.value().candles()[i], candles[i]);
        // The increment runs for every failure, but only the first three are printed, so the final
        // count stays complete while the output stays short.
        if (!ok && failures++ < 3)
            std::fprintf(stderr, "  iteration %d: %s\n  text: %s\n", iter,
                         r ? "different candles" : data::data_error_text(r.error()).c_str(), text.c_str());
    }
    CHECK_EQ(failures, 0);
}

TEST(candle_reader_fuzz_random_and_mutated_texts) {
    Gen g(0xF022);
    static const char* const fragments[] = {
        "0", "1", "9", ".", "e", "E", "-", "+", "x", "0x", ",", ",", "\n", "\r", "\r\n", "\"", "\"\"",
        " ", "\t", "inf", "nan", "timestamp", "open", "high", "low", "close", "volume", "\xEF\xBB\xBF",
        "\xC2\xA0", "\xE2\x80", "\xFF", "1e400", "99999999999999999999",
    };
    const std::string header = "timestamp,open,high,low,close,volume\n";
    int insane = 0;
    for (int iter = 0; iter < 20000; ++iter) {
        // About one text in three starts without the good header and mostly exercises the header
        // errors; the rest get past it to the rows.
        std::string text = g.below(3) == 0 ? "" : header;
        if (iter % 2 == 0) {
            for (std::size_t k = g.below(40); k > 0; --k) {
                if (g.below(8) == 0) text += static_cast<char>(g.bits());
                else text += fragments[g.below(sizeof fragments / sizeof *fragments)];
            }
        } else {
            // rows of six fields made of number fragments reach the number readers and candle rules
            static const char* const bits[] = {"1", "2", "0", "9", ".", "e", "-", "+", "0x", "a", "inf", "nan", " "};
            for (std::size_t row = g.below(6); row > 0; --row) {
                for (int f = 0; f < 6; ++f) {
                    if (f) text += ',';
                    // A field takes up to four fragments, so it may be empty, a plain number such
                    // as "12", or nonsense such as "e-.".
                    for (std::size_t k = g.below(5); k > 0; --k) text += bits[g.below(sizeof bits / sizeof *bits)];
                }
                text += '\n';
            }
        }
        if (!sane(text) && insane++ < 3) std::fprintf(stderr, "  random text: %s\n", text.c_str());
    }
    for (int iter = 0; iter < 5000; ++iter) {
        std::vector<Candle> candles(1 + g.below(6));
        for (Candle& c : candles) c = random_candle(g);
        std::string text = write_text(g, candles);
        // The emptiness test must come before the draw of a position, because below(0) would
        // divide by zero. Erasing or cutting can empty the text between two mutations.
        for (std::size_t m = 1 + g.below(4); m > 0 && !text.empty(); --m) {
            const std::size_t at = g.below(text.size());
            switch (g.below(5)) {
                case 0: text[at] = static_cast<char>(g.bits()); break;
                case 1: text.insert(at, 1, "\",\r\n x-.e0"[g.below(10)]); break;
                case 2: text.erase(at, 1 + g.below(8)); break;
                // substr returns a copy, so inserting part of the text into itself is sound; the
                // piece may also be empty.
                case 3: text.insert(at, text.substr(at, g.below(16))); break;
                default: text.resize(at); break;
            }
        }
        if (!sane(text) && insane++ < 3) std::fprintf(stderr, "  mutated text: %s\n", text.c_str());
    }
    CHECK_EQ(insane, 0);
}
