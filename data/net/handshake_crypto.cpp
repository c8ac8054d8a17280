/*
 * Computes SHA-1 and Base64 and fetches random bytes from the operating system. The two encoders
 * depend on their input alone and share no state, so sha1's 20 bytes can be handed straight to
 * base64_encode. On Linux the random source is tried in two stages, and the second carries on
 * where the first stopped.
 */
#include "data/net/handshake_crypto.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace brenzo::live {

namespace {
// Valid for s from 1 to 31: at 0 the right shift would be by 32, which is undefined. The callers
// pass 1, 5 and 30.
std::uint32_t rotl(std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }
}  // namespace

std::array<std::uint8_t, 20> sha1(std::string_view data) {
    std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string msg(data);
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    // Padding: one 0x80 byte, zeros up to 8 bytes short of a block, then the bit length, high byte
    // first. Three bytes of input fit one block, while 56 leave no room for the length and need
    // two.
    msg.push_back(static_cast<char>(0x80));
    while (msg.size() % 64 != 56) msg.push_back(0);
    for (int i = 7; i >= 0; --i) msg.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    for (std::size_t block = 0; block < msg.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Unsigned, so a byte above 0x7F doesn't sign-extend into the rest of the word.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + block + 4 * i);
            w[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three: 20 bytes give 22 / 3 * 4 = 28, the last
    // being '='.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t b0 = data[i];
        const std::uint32_t b1 = i + 1 < size ? data[i + 1] : 0;
        const std::uint32_t b2 = i + 2 < size ? data[i + 2] : 0;
        const std::uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(i + 1 < size ? ALPHABET[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? ALPHABET[v & 63] : '=');
    }
    return out;
}

bool secure_random(void* out, std::size_t size) {
    auto* p = static_cast<unsigned char*>(out);
#if defined(__linux__)
    while (size > 0) {
        const ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Any other failure falls through to the device file, which fills only what is still
            // missing, as p and size have moved on.
            break;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    if (size == 0) return true;
#endif
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        // Zero means end of file; treating it as a failure keeps the loop from spinning. The
        // buffer may be partly filled by then.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace brenzo::live
