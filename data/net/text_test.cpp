/*
 * Checks the text helpers against byte strings written as hex escapes, so the expected results do
 * not depend on the source file's encoding. The cases cover lossy decoding, fault positions and
 * their messages, and case mappings that change length or depend on neighbouring letters.
 */
#include "data/net/text.hpp"

#include <string>

#include "check.hpp"

using namespace brenzo::live;

// The number of replacements shows where the decoder resumes. After ED the byte A0 is refused, so
// ED fails alone, then A0 and 80 each fail as lead bytes: three in all.
TEST(text_lossy_utf8_replaces_maximal_subparts) {
    const std::string rep = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\xFF" "b", "a" + rep + "b"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82", rep},                           // truncated 3-byte sequence: one replacement
        {"\xE2\x82" "A", rep + "A"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98", rep},
        {"\xED\xA0\x80", rep + rep + rep},           // a surrogate is never valid
        {"\xC0\xAF", rep + rep},                     // overlong
        {"\xF4\x90\x80\x80", rep + rep + rep + rep}, // above U+10FFFF
        {"\x80\x80", rep + rep},
    };
    for (const Case& c : cases) CHECK_EQ(utf8_lossy(c.in), c.out);
}

TEST(text_utf8_fault_positions) {
    CHECK(!utf8_fault("abc\xC3\xA9").has_value());
    auto f = utf8_fault("abc\xFFz");
    CHECK(f && f->index == 3 && f->length == 1);
    CHECK_EQ(utf8_fault_text(*f), std::string("invalid utf-8 sequence of 1 bytes from index 3"));
    f = utf8_fault("ab\xE2\x82");
    // The index is that of the lead byte E2, not of the end of the input.
    CHECK(f && f->index == 2 && f->length == 0);
    CHECK_EQ(utf8_fault_text(*f), std::string("incomplete utf-8 byte sequence from index 2"));
}

TEST(text_full_case_mappings) {
    CHECK_EQ(to_upper("btcUsdt"), std::string("BTCUSDT"));
    CHECK_EQ(to_lower("BTCUSDT"), std::string("btcusdt"));
    CHECK_EQ(to_upper("stra\xC3\x9F" "e"), std::string("STRASSE"));        // sharp s becomes two letters
    CHECK_EQ(to_upper("\xEF\xAC\x81"), std::string("FI"));                  // the fi ligature
    CHECK_EQ(to_lower("\xC4\xB0"), std::string("i\xCC\x87"));               // dotted capital I
    CHECK_EQ(to_lower("\xC3\x89T\xC3\x89"), std::string("\xC3\xA9t\xC3\xA9"));
    CHECK_EQ(to_lower("\xE2\x84\xAA"), std::string("k"));                   // Kelvin sign
    // Capital sigma: final form at the end of a word only.
    CHECK_EQ(to_lower("\xCE\x9F\xCE\xA3"), std::string("\xCE\xBF\xCF\x82"));
    CHECK_EQ(to_lower("\xCE\xA3\xCE\x9F"), std::string("\xCF\x83\xCE\xBF"));
    // With no cased letter before it, a lone sigma keeps the ordinary small form.
    CHECK_EQ(to_lower("\xCE\xA3"), std::string("\xCF\x83"));
    // The space is not case-ignorable, so the forward scan stops there and never sees the x.
    CHECK_EQ(to_lower("\xCE\x9F\xCE\xA3 x"), std::string("\xCE\xBF\xCF\x82 x"));
    CHECK_EQ(to_upper("\xCE\x90"), std::string("\xCE\x99\xCC\x88\xCC\x81"));  // three code points
    CHECK_EQ(to_upper("123-_."), std::string("123-_."));
}
