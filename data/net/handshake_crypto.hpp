// What the WebSocket handshake needs of cryptography: SHA-1 and Base64 for the
// accept key, and the operating system's secure random source for the
// handshake key and the frame masks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brenzo::live {

std::array<std::uint8_t, 20> sha1(std::string_view data);
std::string base64_encode(const std::uint8_t* data, std::size_t size);

// Fills `out` from getrandom(2), or /dev/urandom where that is missing; false
// when neither gives bytes.
bool secure_random(void* out, std::size_t size);

}  // namespace brenzo::live
