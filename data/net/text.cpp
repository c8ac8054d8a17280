/*
 * Decodes, checks, case-maps, trims and percent-encodes UTF-8 text. The checking, lossy copying,
 * trimming and case mapping share one decoder, decode_one(), which reports how many bytes to step
 * over even for bad input, so their loops always advance. Case mapping turns the text into code
 * points, looks each up in sorted tables taken from an include file, and writes the result back
 * through append_utf8(). Percent-encoding works on raw bytes and needs no decoding.
 */
#include "data/net/text.hpp"

#include <algorithm>
#include <vector>

namespace brenzo::live {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

// The lead byte carries the length and the top bits, each following byte six more bits. U+00E9
// becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29. The range is not checked here, so cp has to be a
// Unicode scalar value, as the decoder and U+FFFD provide.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// One step of the UTF-8 decoder at `i`: the code point and the bytes it used,
// or, for an invalid sequence, `valid` false and the length of its maximal
// subpart (at least 1). `truncated` marks a sequence cut off by the end.
struct Step {
    char32_t cp;
    std::size_t used;
    bool valid;
    bool truncated;
};

// Needs i < s.size(), as the first byte is read unchecked. The lead byte fixes the number of
// continuation bytes and, through lo and hi, which values the first of them may have.
Step decode_one(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true, false};
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // E0 followed by less than A0 would be overlong, and ED followed by more than 9F would
        // encode a surrogate.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
        // pass U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {0, 1, false, false};
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= s.size()) return {0, k, false, true};
        const auto b = static_cast<unsigned char>(s[i + k]);
        // The offending byte is not counted, so decoding resumes at it: E2 82 41 gives an invalid
        // step of 2 bytes, then 'A'.
        if (b < lo || b > hi) return {0, k, false, false};
        // The narrowed bounds concern the second byte of a sequence alone; later ones take the
        // full 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true, false};
}

std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    // Each step uses at least one byte, so the byte count is an upper bound for the code points.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Step st = decode_one(s, i);
        out.push_back(st.valid ? st.cp : REPLACEMENT);
        i += st.used;
    }
    return out;
}

// A stretch of code points that map by adding the same delta. Lookup relies on runs sorted by
// first and not overlapping. With stride 2 every other code point maps, which suits alphabets that
// alternate capital and small letters.
struct CaseRun {
    char32_t first, last;
    int stride;  // 0 for a single code point, else 1 or 2
    int delta;
};
// A mapping to as many as three code points; zero slots are skipped. Tables of these must be
// sorted by cp for the binary search.
struct CaseSpecial {
    char32_t cp;
    char32_t to[3];
};
struct CodeRange {
    char32_t first, last;
};

#include "data/net/unicode_case_tables.inc"

template <std::size_t N>
std::optional<char32_t> run_lookup(const CaseRun (&runs)[N], char32_t cp) {
    // Finds the first run starting after cp, so the run just before it is the one candidate that
    // can contain cp.
    auto it = std::upper_bound(std::begin(runs), std::end(runs), cp,
                               [](char32_t c, const CaseRun& r) { return c < r.first; });
    if (it == std::begin(runs)) return std::nullopt;
    const CaseRun& r = *(it - 1);
    if (cp > r.last) return std::nullopt;
    // In a run from 0x100 with stride 2, 0x102 maps but 0x101 leaves a remainder of 1 and stays as
    // it is.
    if (r.stride > 1 && (cp - r.first) % static_cast<char32_t>(r.stride) != 0) return std::nullopt;
    // The sum is signed because delta may be negative, while char32_t is unsigned.
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + r.delta);
}

template <std::size_t N>
const CaseSpecial* special_lookup(const CaseSpecial (&table)[N], char32_t cp) {
    auto it = std::lower_bound(std::begin(table), std::end(table), cp,
                               [](const CaseSpecial& s, char32_t c) { return s.cp < c; });
    return it != std::end(table) && it->cp == cp ? it : nullptr;
}

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t cp) {
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                               [](char32_t c, const CodeRange& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= (it - 1)->last;
}

template <std::size_t R, std::size_t S>
void map_one(std::string& out, char32_t cp, const CaseRun (&runs)[R], const CaseSpecial (&special)[S]) {
    // Special mappings come first, so they win over a run that covers the same code point.
    if (const CaseSpecial* sp = special_lookup(special, cp)) {
        for (char32_t c : sp->to)
            if (c) append_utf8(out, c);
        return;
    }
    append_utf8(out, run_lookup(runs, cp).value_or(cp));
}

// A capital sigma ends a word when a cased letter precedes it and none follows
// it, case-ignorable characters skipped on both sides.
bool is_final_sigma(const std::vector<char32_t>& cps, std::size_t i) {
    std::size_t j = i;
    while (j > 0 && in_ranges(CASE_IGNORABLE, cps[j - 1])) --j;
    if (j == 0 || !in_ranges(CASED_STOP, cps[j - 1])) return false;
    std::size_t k = i + 1;
    while (k < cps.size() && in_ranges(CASE_IGNORABLE, cps[k])) ++k;
    // For sigma followed by an ignorable character and then a cased letter, k stops at the letter
    // and the sigma is not final.
    return !(k < cps.size() && in_ranges(CASED_STOP, cps[k]));
}

}  // namespace

std::optional<Utf8Fault> utf8_fault(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Step st = decode_one(bytes, i);
        // An invalid step has used at least one byte, so length 0 is free to mean a truncated end.
        if (!st.valid) return Utf8Fault{i, st.truncated ? 0 : st.used};
        i += st.used;
    }
    return std::nullopt;
}

std::string utf8_fault_text(const Utf8Fault& fault) {
    if (fault.length == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(fault.index);
    return "invalid utf-8 sequence of " + std::to_string(fault.length) + " bytes from index " +
           std::to_string(fault.index);
}

std::string utf8_lossy(std::string_view bytes) {
    if (!utf8_fault(bytes)) return std::string(bytes);
    std::string out;
    // U+FFFD takes three bytes and may replace a single one, so the output can outgrow the input;
    // the 16 spare bytes cover a few such cases.
    out.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size();) {
        const Step st = decode_one(bytes, i);
        if (st.valid)
            out.append(bytes.substr(i, st.used));
        else
            append_utf8(out, REPLACEMENT);
        i += st.used;
    }
    return out;
}

std::string to_lower(std::string_view text) {
    // The whole text is decoded first because the sigma rule looks at neighbours on both sides.
    const std::vector<char32_t> cps = code_points(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == 0x3A3)
            append_utf8(out, is_final_sigma(cps, i) ? 0x3C2 : 0x3C3);
        else
            map_one(out, cps[i], LOWER_RUNS, LOWER_SPECIAL);
    }
    return out;
}

std::string to_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : code_points(text)) map_one(out, cp, UPPER_RUNS, UPPER_SPECIAL);
    return out;
}

namespace {
bool white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const Step st = decode_one(text, 0);
        // Malformed bytes count as content and end the trimming.
        if (!st.valid || !white_space(st.cp)) break;
        text.remove_prefix(st.used);
    }
    while (!text.empty()) {
        // Step back to the start of the last character.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const Step st = decode_one(text, start);
        // The decoded character must reach exactly to the end. For a space followed by a stray
        // 0x80, the step back lands on the space, which uses 1 of 2 bytes, so nothing is cut.
        if (!st.valid || start + st.used != text.size() || !white_space(st.cp)) break;
        text.remove_suffix(st.used);
    }
    return text;
}

namespace {
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
}  // namespace

bool is_url_unreserved(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return unreserved(static_cast<unsigned char>(c)); });
}

std::string percent_encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Made unsigned because plain char may be negative, which would give a bad index into HEX.
        // The bytes C3 A9 become %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
        }
    }
    return out;
}

}  // namespace brenzo::live
