#include "data/csv.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "check.hpp"

using namespace brenzo::data;

namespace {

using Records = std::vector<std::vector<std::string>>;

Records read_all(std::string_view text, std::vector<csv::Position>* positions = nullptr) {
    csv::RecordReader r(text);
    Records out;
    while (r.begin_record()) {
        if (positions) positions->push_back(r.position());
        out.emplace_back();
        bool last = false;
        do out.back().emplace_back(r.next_field(last));
        while (!last);
    }
    return out;
}

}  // namespace

TEST(csv_records_quotes_terminators_and_trimming) {
    struct Case {
        std::string text;
        Records records;
    };
    const std::vector<Case> cases = {
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"\n\r\n\ra\n\n\nb\n\n", {{"a"}, {"b"}}},  // empty lines are skipped
        {"", {}},
        {"\r\n", {}},
        {"a,", {{"a", ""}}},
        {",", {{"", ""}}},
        {"\"a,b\",\"c\"\"d\"", {{"a,b", "c\"d"}}},
        {"\"x\r\ny\",z\n", {{"x\r\ny", "z"}}},
        {"\"\"", {{""}}},
        {"\"\"\"\"", {{"\""}}},
        {"a\"b,c", {{"a\"b", "c"}}},    // a quote inside an unquoted field is data
        {"\"ab\"cd,e", {{"abcd", "e"}}},  // text after the closing quote is kept
        {"\"ab\"c\"d\",e", {{"abc\"d\"", "e"}}},
        {"\"abc", {{"abc"}}},             // unterminated quote ends with the text
        {"\"abc\n,d", {{"abc\n,d"}}},
        {"  a  ,\tb\t", {{"a", "b"}}},
        {"\" a \"", {{"a"}}},             // trimmed after unquoting
        {" \"a\"", {{"\"a\""}}},          // a quote after a space is data
        {"   \n", {{""}}},                // a line of spaces is one empty field
        {"\xC2\xA0" "a\xE3\x80\x80,\xE2\x80\xA8" "b\xC2\x85", {{"a", "b"}}},
        {"\xE2\x80\x8Bx", {{"\xE2\x80\x8Bx"}}},  // U+200B is no White_Space
        {"\xEF\xBB\xBFx", {{"\xEF\xBB\xBFx"}}},  // nor is U+FEFF
    };
    for (const Case& c : cases) {
        const Records got = read_all(c.text);
        if (got != c.records) std::fprintf(stderr, "  text: '%s'\n", c.text.c_str());
        CHECK(got == c.records);
    }
}

TEST(csv_record_positions_count_records_lines_and_bytes) {
    std::vector<csv::Position> pos;
    const Records got = read_all("h1,h2\nx,y\r\n\r\nz,w\r\"q\nr\",s\n\nt,u", &pos);
    CHECK_EQ(got.size(), std::size_t{5});
    struct P {
        std::uint64_t record, line, byte;
    };
    const P expect[] = {{0, 1, 0}, {1, 2, 6}, {2, 4, 13}, {3, 5, 17}, {4, 8, 26}};
    for (std::size_t i = 0; i < 5 && i < pos.size(); ++i) {
        CHECK_EQ(pos[i].record, expect[i].record);
        CHECK_EQ(pos[i].line, expect[i].line);
        CHECK_EQ(pos[i].byte, expect[i].byte);
    }
}

TEST(csv_bom_and_unicode_trim) {
    CHECK(csv::strip_bom("\xEF\xBB\xBFtimestamp") == "timestamp");
    CHECK(csv::strip_bom("\xEF\xBB\xBF\xEF\xBB\xBFx") == "\xEF\xBB\xBFx");  // only the first
    CHECK(csv::strip_bom("\xEF\xBB") == "\xEF\xBB");
    CHECK(csv::strip_bom("x\xEF\xBB\xBF") == "x\xEF\xBB\xBF");
    CHECK(csv::strip_bom("") == "");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {" \t\n\v\f\rx \t\n\v\f\r", "x"},
        {"\xE1\x9A\x80x\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F", "x"},
        {"\xE2\x80\x8B", "\xE2\x80\x8B"},  // U+200B stays
        {"\x1Fx\x1F", "\x1Fx\x1F"},        // unit separator is no White_Space
        {"\xA0x\xA0", "\xA0x\xA0"},        // stray continuation bytes stay
        {"x\xC2", "x\xC2"},                // a cut sequence stays
        {"\xC2\xA0", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) CHECK(csv::trim_unicode_whitespace(c.in) == std::string_view(c.out));
}
