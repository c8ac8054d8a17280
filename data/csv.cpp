/*
 * Splits text into records and fields in one forward pass, with a single cursor and line counter
 * shared by all steps. A caller first calls begin_record, then next_field until it sets last, and
 * then begin_record again; starting a record earlier would take the rest of the current one for a
 * new record. Unquoted fields are views into the text itself, while quoted ones are assembled in a
 * scratch buffer, and both are trimmed at the end.
 */
#include "data/csv.hpp"

namespace brenzo::data::csv {

namespace {

bool is_record_end(char c) { return c == '\n' || c == '\r'; }

// Bytes that end an unquoted field: the comma, CR and LF.
struct FieldEnds {
    bool table[256] = {};
    constexpr FieldEnds() { table[','] = table['\r'] = table['\n'] = true; }
};
constexpr FieldEnds FIELD_ENDS;
// The cast is needed because char may be signed, and a byte above 0x7F would then be a negative
// index.
bool is_field_end(char c) { return FIELD_ENDS.table[static_cast<unsigned char>(c)]; }

// A byte that is surely no part of a whitespace character at either end.
bool plainly_not_space(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x80;
}

// Length of the White_Space character starting at s[i], or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const std::size_t left = s.size() - i;
    const unsigned char c = b(0);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
    if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    // From here on the checks read two more bytes, so a sequence cut off by the end of the text
    // has to leave first.
    if (left < 3) return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b(1) == 0x80) {  // U+2000..200A, 2028, 2029, 202F
        const unsigned char t = b(2);
        return ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) ? 3 : 0;
    }
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Length of the White_Space character ending at s[end - 1], or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        const std::size_t start = end - len;
        const unsigned char lead = static_cast<unsigned char>(s[start]);
        if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // The lengths must agree, so that the character found fills the bytes up to end exactly. A
        // space followed by a stray continuation byte gives 1 against 2, and nothing is trimmed.
        return space_at(s, start) == len ? len : 0;
    }
    return 0;
}

}  // namespace

std::string_view strip_bom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

std::string_view trim_unicode_whitespace(std::string_view s) {
    // A shortcut for ordinary fields such as "101.25", which need no scan at all.
    if (!s.empty() && plainly_not_space(s.front()) && plainly_not_space(s.back())) return s;
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t k = space_at(s, begin);
        if (k == 0) break;
        begin += k;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t k = space_before(s, end);
        if (k == 0 || end - k < begin) break;
        end -= k;
    }
    return s.substr(begin, end - begin);
}

void RecordReader::end_of_line() {
    // The LF of a CRLF is stepped over here, so the pair counts as one line. Callers make sure
    // that pos_ is inside the text.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
}

bool RecordReader::begin_record() {
    while (pos_ < text_.size() && is_record_end(text_[pos_])) end_of_line();
    if (pos_ >= text_.size()) return false;
    // Taken after empty lines are skipped and before any field is read, since a quoted field can
    // move line_ on.
    record_pos_ = Position{next_record_++, line_, pos_};
    return true;
}

std::string_view RecordReader::next_field(bool& last) {
    const std::size_t n = text_.size();
    std::string_view field;
    if (pos_ < n && text_[pos_] == '"') {
        scratch_.clear();
        std::size_t p = pos_ + 1;
        for (;;) {
            std::size_t q = p;
            while (q < n && text_[q] != '"') {
                // In a CRLF only the LF is counted, so a pair inside quotes is one line as well.
                if (text_[q] == '\n' || (text_[q] == '\r' && !(q + 1 < n && text_[q + 1] == '\n'))) ++line_;
                ++q;
            }
            scratch_.append(text_, p, q - p);
            if (q >= n) {  // unterminated: the field runs to the end
                p = n;
                break;
            }
            if (q + 1 < n && text_[q + 1] == '"') {  // doubled quote
                scratch_.push_back('"');
                p = q + 2;
                continue;
            }
            p = q + 1;  // closing quote; what follows up to the delimiter is kept as is
            std::size_t r = p;
            while (r < n && !is_field_end(text_[r])) ++r;
            scratch_.append(text_, p, r - p);
            p = r;
            break;
        }
        pos_ = p;
        field = scratch_;
    } else {
        std::size_t p = pos_;
        while (p < n && !is_field_end(text_[p])) ++p;
        field = text_.substr(pos_, p - pos_);
        pos_ = p;
    }
    if (pos_ < n && text_[pos_] == ',') {
        // After a comma another field always follows, even at the end of the text: "a," gives "a"
        // and then an empty field.
        ++pos_;
        last = false;
    } else {
        if (pos_ < n) end_of_line();
        last = true;
    }
    return trim_unicode_whitespace(field);
}

}  // namespace brenzo::data::csv
