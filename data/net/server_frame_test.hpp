// The tests' WebSocket server frames, written out by hand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A server frame written out by hand: unmasked unless a mask is given.
inline std::string server_frame(int opcode, std::string_view payload, bool fin = true, int len_form = 0,
                                const std::uint8_t* mask = nullptr, int rsv = 0) {
    // Bytes are appended in wire order: flags and opcode, length, optional mask, payload.
    std::string f;
    f.push_back(static_cast<char>((fin ? 0x80 : 0) | (rsv << 4) | opcode));
    const std::uint64_t n = payload.size();
    // A nonzero len_form overrides the shortest form, so a 5-byte payload can be written with a
    // 16-bit or 64-bit length. Left at 0, 125 bytes still fit the first byte, while 126 move to
    // the 16-bit form.
    const int form = len_form ? len_form : (n <= 125 ? 7 : n <= 0xFFFF ? 16 : 64);
    const char mbit = mask ? static_cast<char>(0x80) : 0;
    if (form == 7) {
        f.push_back(static_cast<char>(mbit | n));
    } else if (form == 16) {
        f.push_back(static_cast<char>(mbit | 126));
        f.push_back(static_cast<char>(n >> 8));
        f.push_back(static_cast<char>(n));
    } else {
        f.push_back(static_cast<char>(mbit | 127));
        // The length goes out in network byte order, highest byte first.
        for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>(n >> (8 * i)));
    }
    if (mask) f.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < payload.size(); ++i) f.push_back(static_cast<char>(mask ? payload[i] ^ mask[i % 4] : payload[i]));
    return f;
}
