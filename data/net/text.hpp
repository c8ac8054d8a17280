// Text helpers of the network layer: UTF-8 checks and lossy decoding, the full
// Unicode case mappings, and percent-encoding of URL values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenzo::live {

// Position of the first invalid UTF-8 sequence: its start and, when the input
// did not simply end inside it, its length in bytes.
struct Utf8Fault {
    std::size_t index;
    std::size_t length;  // 0: the input ends inside an unfinished sequence
};
std::optional<Utf8Fault> utf8_fault(std::string_view bytes);
// "invalid utf-8 sequence of 1 bytes from index 3" / "incomplete utf-8 byte sequence from index 7".
std::string utf8_fault_text(const Utf8Fault& fault);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Every maximal invalid subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Full Unicode case mappings of UTF-8 text (one character may become several,
// and lower-casing applies the final-sigma rule). Invalid input bytes are
// passed through lossily as U+FFFD.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Without leading and trailing characters of the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);

// True when every byte is an unreserved URL character: A-Z a-z 0-9 - . _ ~
bool is_url_unreserved(std::string_view text);
// Every byte outside the unreserved set as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

}  // namespace brenzo::live
