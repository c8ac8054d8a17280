/*
 * Pins the candle reader to exact results on hand-written texts: which candles come out, and the
 * full wording of each error. Good texts go through CandleReader::parse and are compared with a
 * list of expected candles, or are checked field by field. Bad ones go through error_of, which
 * turns the result into a string that has to match completely, record, line and byte numbers
 * included. Those positions follow from the lengths of the header and the rows in front, so
 * editing a shared text means recomputing them. The last test feeds very long fields through the
 * same path.
 */
#include "data/candle_reader.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "check.hpp"
#include "same_candles.hpp"

using namespace brenzo;
using core::Candle;
using testing::same;
using data::CandleReader;

namespace {

const std::string HEADER = "timestamp,open,high,low,close,volume\n";
// Begins with the bracket that closes the list of found columns; the three escaped bytes are a
// dash in UTF-8.
const std::string MISSING_TAIL =
    "] \xE2\x80\x94 the first line must be a header naming timestamp,open,high,low,close,volume";

// Success becomes "ok", so a bad text that is accepted by mistake shows up as a plain mismatch
// against the expected message.
std::string error_of(const std::string& text) {
    data::DataResult<CandleReader> r = CandleReader::parse(text);
    return r ? std::string("ok") : data::data_error_text(r.error());
}

}  // namespace

TEST(candle_reader_reads_rows_in_order) {
    // The values stand in the order of the Candle fields: open, high, low, close, volume and then
    // timestamp, whereas the header puts the timestamp first.
    const std::vector<Candle> expect = {
        {100.5, 101.25, 99.75, 101.0, 12.5, 1700000000000},
        {101.0, 102.0, 100.0, 100.25, 0.0, 1700000060000},
        {-3.0, 0.0, -4.5, -1e-3, 7e3, -60000},  // negative prices and timestamps are taken
        {1.0, 1.0, 1.0, 1.0, 1.0, -60000},      // repeated and out-of-order timestamps too
    };
    // The last row writes its timestamp in hexadecimal: EA60 is 60000, and the minus follows the
    // 0x, so it equals the -60000 of the row before.
    const std::string plain = HEADER +
                              "1700000000000,100.5,101.25,99.75,101.0,12.5\n"
                              "1700000060000,101,102,100,100.25,0\n"
                              "-60000,-3,0,-4.5,-1e-3,7e3\n"
                              "0x-EA60,1,1,1,1,1\n";
    data::DataResult<CandleReader> r = CandleReader::parse(plain);
    CHECK(r.ok());
    if (r) CHECK(same(r.value().candles(), expect));

    // The same candles in other clothes: each text must read exactly as the plain one.
    const std::string variants[] = {
        // columns in another order, spaces around names and fields, an extra column
        " volume , close,low,high ,open,timestamp,trades\n"
        "12.5,101.0,99.75,101.25,100.5,1700000000000,7\n"
        "0,  100.25,100,102,101,1700000060000,x\n"
        "7e3,-1e-3,-4.5,0,-3,-60000,\n"
        "1,1,1,1,1,\t-60000\t,\"a,b\"\n",
        // BOM, CRLF, quoting, blank lines, no final line break, minus zero volume
        "\xEF\xBB\xBF" "timestamp,\"open\",high,low,close,volume\r\n\r\n"
        "1700000000000,\"100.5\",101.25,99.75,101.0,12.5\r\n"
        "\"1700000060000\",101,102,100,100.25,+0\r\n\r\n"
        "-60000,-3,0,-4.5,-0.001,7000\r"
        "-60000,1,1,1,1,1",
    };
    // Different spellings of one number must give the same candle, for example -1e-3 and -0.001,
    // or 7e3 and 7000. The second text also mixes CRLF with a lone CR as row ends.
    for (const std::string& text : variants) {
        data::DataResult<CandleReader> v = CandleReader::parse(text);
        CHECK(v.ok());
        if (!v) std::fprintf(stderr, "  %s\n", data::data_error_text(v.error()).c_str());
        if (v) CHECK(same(v.value().candles(), expect));
    }
}

TEST(candle_reader_header_only_and_hex_timestamps) {
    // The third text names open and timestamp twice and still succeeds, because a repeated name is
    // reported only when a data row is read, and here there is none.
    for (const std::string& text : {HEADER, std::string("timestamp,open,high,low,close,volume"),
                                    std::string("open,open,timestamp,high,low,close,volume,timestamp\n\n")}) {
        data::DataResult<CandleReader> r = CandleReader::parse(text);
        CHECK(r.ok());
        if (r) CHECK(r.value().candles().empty());
    }
    // 0x1A is 16 + 10 = 26. The second row is there for its volume of minus zero.
    data::DataResult<CandleReader> r = CandleReader::parse(HEADER + "0x1A,1,2,0.5,1.5,3\n0,1,1,1,1,-0\n");
    CHECK(r.ok());
    if (r) {
        CHECK_EQ(r.value().candles().size(), std::size_t{2});
        CHECK_EQ(r.value().candles()[0].timestamp, std::int64_t{26});
        // Compared by bits because -0.0 == 0.0 holds, so an ordinary comparison would not notice a
        // lost sign.
        CHECK_BITS(r.value().candles()[1].volume, -0.0);  // minus zero passes the volume rule
    }
}

TEST(candle_reader_header_errors_name_missing_and_found_columns) {
    struct Case {
        std::string text;
        std::string missing, found;
    };
    // Missing names are listed in the fixed order of the required columns, found names in the
    // order of the text and already trimmed. Matching is case-sensitive, so "Timestamp" does not
    // count as timestamp. Empty texts and texts of blank lines have no header record, so their
    // found list is empty.
    const std::vector<Case> cases = {
        {"", "timestamp, open, high, low, close, volume", ""},
        {"\n\n", "timestamp, open, high, low, close, volume", ""},
        {"Timestamp,open,high,low,close,volume\n1,1,1,1,1,1\n", "timestamp",
         "Timestamp, open, high, low, close, volume"},
        {"timestamp,open,high,low,close\n", "volume", "timestamp, open, high, low, close"},
        {"time, open ,x,open,close\n", "timestamp, high, low, volume", "time, open, x, open, close"},
        // a second byte-order mark sticks to the first name
        {"\xEF\xBB\xBF\xEF\xBB\xBFtimestamp,open,high,low,close,volume\n", "timestamp",
         "\xEF\xBB\xBFtimestamp, open, high, low, close, volume"},
        // the header is the first record, even when it looks like data
        {"1,2,3,4,5,6\n", "timestamp, open, high, low, close, volume", "1, 2, 3, 4, 5, 6"},
    };
    for (const Case& c : cases)
        CHECK_EQ(error_of(c.text), "malformed payload: CSV header is missing required column(s) [" + c.missing +
                                       "]; found [" + c.found + MISSING_TAIL);
}

TEST(candle_reader_row_errors) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string row = "1,1,2,0.5,1.5,3\n";  // 16 bytes
    const std::vector<Case> cases = {
        {HEADER + "1,2,3,4,5\n", "CSV error: CSV error: record 1 (line: 2, byte: 37): found record with 5 fields, "
                                 "but the previous record has 6 fields"},
        // the rows before are not kept and the rows after are not read
        {HEADER + row + "\n1,2,3,4,5,6,7\n1,x,1,1,1,1\n",
         "CSV error: CSV error: record 2 (line: 4, byte: 54): found record with 7 fields, but the previous "
         "record has 6 fields"},
        {HEADER + "1,abc,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 1: invalid float literal"},
        {HEADER + row + "2,1,2,0.5,1.5,\n",
         "CSV error: CSV deserialize error: record 2 (line: 3, byte: 53): field 5: cannot parse float from "
         "empty string"},
        {HEADER + "1.5e12,1,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 0: invalid digit found in string"},
        {HEADER + "0X1A,1,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 0: invalid digit found in string"},
        {HEADER + " ,1,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 0: cannot parse integer from "
         "empty string"},
        {HEADER + "9223372036854775808,1,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 0: number too large to fit in "
         "target type"},
        {HEADER + "-9223372036854775809,1,2,0.5,1.5,3\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 0: number too small to fit in "
         "target type"},
        // the first bad field from the left wins; the candle rules come after parsing
        {HEADER + "1,inf,2,x,y,-1\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 37): field 3: invalid float literal"},
        // a required name twice: reported at the first data row, where the repeat is met
        {"open,high,low,close,volume,timestamp,open\n1,2,0.5,1.5,3,1,x\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 42): duplicate field `open`"},
        {"open,high,low,x,close,volume,timestamp,low\n1,2,bad,1,1.5,3,1,1\n",
         "CSV error: CSV deserialize error: record 1 (line: 2, byte: 43): field 2: invalid float literal"},
        {"open,high,low,close,volume,timestamp,open\n1,2,0.5,1.5,3,1,x,9\n",
         "CSV error: CSV error: record 1 (line: 2, byte: 42): found record with 8 fields, but the previous "
         "record has 7 fields"},
        // byte offsets count from after a byte-order mark
        {"\xEF\xBB\xBF" + HEADER + "1,2,3\n",
         "CSV error: CSV error: record 1 (line: 2, byte: 37): found record with 3 fields, but the previous "
         "record has 6 fields"},
        // candle rules, in their order
        {HEADER + "1,inf,2,0.5,1.5,3\n", "indicator-core error: invalid candle: open, high, low, close must all be finite"},
        {HEADER + "1,NaN,2,0.5,1.5,-1\n", "indicator-core error: invalid candle: open, high, low, close must all be finite"},
        {HEADER + "1,1,2,0.5,1.5,1e400\n", "indicator-core error: invalid candle: volume must be finite"},
        {HEADER + "1,1,2,0.5,1.5,-1e-300\n", "indicator-core error: invalid candle: volume must be non-negative"},
        {HEADER + row + "1,1,0.5,2,1.5,3\n", "indicator-core error: invalid candle: high must be >= low"},
        {HEADER + "1,3,2,0.5,1.5,3\n", "indicator-core error: invalid candle: high must be >= open and >= close"},
        {HEADER + "1,1,2,0.5,0.25,3\n", "indicator-core error: invalid candle: low must be <= open and <= close"},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(c.text);
        // Printed in full before the check, so a mismatch in a long message can be read in the
        // output.
        if (got != c.error) std::fprintf(stderr, "  got: %s\n", got.c_str());
        CHECK_EQ(got, c.error);
    }
}

TEST(candle_reader_takes_rows_of_ten_megabytes) {
    // 10 * 2^20 = 10485760 characters for each long piece.
    const std::size_t big = std::size_t{10} << 20;
    // an extra column of 10 MB, a quoted one full of doubled quotes, and a
    // price of 10 MB of digits that rounds to exactly 1
    std::string text = "timestamp,open,high,low,close,volume,note,quoted\n";
    // The price is 1 plus a single digit more than ten million places after the point. That is far
    // below half the gap to the next double, so it must round to 1, and the reader may neither cut
    // the field short nor reject it for its length.
    text += "5,1." + std::string(big, '0') + "1,2,0.5,1,3," + std::string(big, 'x') + ",\"";
    // Each pair of quotes stands for one quote, so the field takes 10 MB in the text and half of
    // that once unquoted.
    for (std::size_t i = 0; i < big / 2; ++i) text += "\"\"";
    // Closes the quoted field and adds a short row, which proves that reading goes on correctly
    // after the huge one. Its two extra columns are empty.
    text += "\"\n6,1,1,1,1,1,,\n";
    data::DataResult<CandleReader> r = CandleReader::parse(text);
    CHECK(r.ok());
    if (r) {
        const std::vector<Candle> expect = {{1.0, 2.0, 0.5, 1.0, 3.0, 5}, {1.0, 1.0, 1.0, 1.0, 1.0, 6}};
        CHECK(same(r.value().candles(), expect));
    }
    // the same long price one digit further from 1 is no longer exactly 1
    std::string above = HEADER + "5,1.0000000000000002220446049250313080847263336181640625" +
                        std::string(big, '0') + "1,2,0.5,1,3\n";
    data::DataResult<CandleReader> a = CandleReader::parse(above);
    CHECK(a.ok());
    // The leading digits spell out 1 + 2^-52, the first double above 1, and the far last digit
    // adds too little to reach the next one. The bits must therefore be exactly that neighbour.
    if (a) CHECK_BITS(a.value().candles()[0].open, 0x1.0000000000001p+0);
}
