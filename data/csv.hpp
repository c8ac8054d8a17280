// A CSV record reader over text held in memory: comma delimiter, double-quote
// quoting (a doubled quote inside a quoted field is one quote), no escape or
// comment character, records ended by CR, LF or CRLF, empty lines skipped, and
// every field trimmed of leading and trailing Unicode whitespace.
//
// Details of its own: a quote is special only at the very start of a field;
// text after a closing quote is appended to the field as it stands; a quoted
// field still open at the end of the text ends there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace brenzo::data::csv {

// Where a record starts: its index (the first record is 0), its line (from 1,
// each CR, LF or CRLF ending one line) and its byte offset (from 0).
struct Position {
    std::uint64_t record = 0;
    std::uint64_t line = 1;
    std::uint64_t byte = 0;
};

// Drops a leading UTF-8 byte-order mark (only the first three bytes are
// looked at; a second mark is ordinary data).
std::string_view strip_bom(std::string_view text);

// Removes Unicode White_Space characters from both ends; bytes that are no
// well-formed whitespace character are kept.
std::string_view trim_unicode_whitespace(std::string_view s);

class RecordReader {
public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    // Moves to the start of the next record, skipping empty lines; false when
    // the text has no further record.
    bool begin_record();
    // Reads the next field of the current record, trimmed. The view stays
    // valid until the next call. `last` is set when the field ended the record.
    std::string_view next_field(bool& last);
    // The position of the current record (after begin_record).
    const Position& position() const { return record_pos_; }

private:
    void end_of_line();  // consumes CR, LF or CRLF at pos_

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 1;
    std::uint64_t next_record_ = 0;
    Position record_pos_;
    std::string scratch_;  // the unquoted text of a quoted field
};

}  // namespace brenzo::data::csv
