// Strict readers for numbers written as text: no surrounding whitespace, the
// whole text must be the number. Each answers nullptr on success or the
// reader's own message.
#pragma once
#include <cstdint>
#include <string_view>

namespace brenzo::data {

// An optional sign and digits of the radix (10 or 16; hexadecimal digits in
// either case). Messages: "cannot parse integer from empty string", "invalid
// digit found in string", "number too large to fit in target type", "number
// too small to fit in target type" -- the first problem met from the left wins.
const char* parse_i64_radix(std::string_view text, int radix, std::int64_t& out);

// A decimal integer, or "0x" (lower-case x) followed by a hexadecimal one.
const char* parse_timestamp_text(std::string_view text, std::int64_t& out);

// Decimal floating point: an optional sign, digits with an optional fraction
// (at least one digit on either side of the point), an optional exponent
// ([eE], optional sign, digits); or, after the optional sign, one of the words
// inf, infinity or nan in any case. The value is the correctly rounded double;
// magnitudes beyond the finite range give infinity, those below the smallest
// subnormal give zero, each with the text's sign. Messages: "cannot parse
// float from empty string", "invalid float literal".
const char* parse_f64_text(std::string_view text, double& out);

}  // namespace brenzo::data
