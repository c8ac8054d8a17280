/*
 * Turns URL text into a Url value and back to text. parse_url trims the input, looks for a scheme,
 * then takes one of three paths: opaque text for an unknown scheme, resolve_relative when the base
 * supplies the missing parts, or parse_authority_and_path for a full URL. Both hierarchical paths
 * cut off the query and fragment first and gather the path as a list of segments joined at the
 * end. The scheme has to be stored in the Url before these helpers run, since the query encoding
 * and the default port depend on it. Failures come back as UrlError values.
 */
#include "data/net/url.hpp"

#include <array>
#include <vector>

namespace brenzo::live {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    // Setting bit 0x20 folds upper case to lower, so 'F' and 'f' both give 15. The caller must
    // have checked is_hex first.
    return (c | 0x20) - 'a' + 10;
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

// Doubles as the list of special schemes: is_special tests for a nonzero result, so a scheme added
// here also becomes hierarchical. The argument must already be lower case.
std::uint16_t default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return 0;
}
bool is_special(std::string_view scheme) { return default_port(scheme) != 0; }

// Percent-encode sets, as predicates on one byte.
bool c0_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
// The sets build on each other: path_set extends this one and userinfo_set extends path_set, so a
// byte added here is also encoded in paths and credentials. The query sets are separate and leave
// '`' alone.
bool fragment_set(unsigned char c) { return c0_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`'; }
bool query_set(unsigned char c) { return c0_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; }
bool special_query_set(unsigned char c) { return query_set(c) || c == '\''; }
bool path_set(unsigned char c) { return fragment_set(c) || c == '#' || c == '?' || c == '{' || c == '}'; }
// Covers the delimiters of the authority, so that a password such as "p@q:r" is stored as
// "p%40q%3Ar" and still parses the same way after serialize().
bool userinfo_set(unsigned char c) {
    return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' ||
           c == '\\' || c == ']' || c == '^' || c == '|';
}

// Appends to `out` without clearing it. No set above contains '%', so escapes already in the input
// pass through unchanged and "%20" does not become "%2520".
template <class Set>
void encode_into(std::string& out, std::string_view s, Set in_set) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (in_set(c)) {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it is copied as it stands; parse_host then rejects it
        // as an invalid domain character.
        if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
            out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// One IPv4 part: decimal, 0x-hex or 0-octal. nullopt when not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        // "0x" alone leaves an empty part here, which the loop below turns into 0 rather than an
        // error.
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    std::uint64_t v = 0;
    for (char c : part) {
        int d;
        // A digit outside the radix makes the whole part invalid: "08" is taken as octal and fails
        // on the 8.
        if (radix == 16 && is_hex(c))
            d = hex_value(c);
        else if (is_digit(c) && c - '0' < radix)
            d = c - '0';
        else
            return std::nullopt;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // saturate: too large either way
    }
    return v;
}

// Yields one part more than there are separators, empty ones included, so the result has at least
// one element and back() is valid even for empty input. The views point into `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool ends_in_number(std::string_view host) {
    std::vector<std::string_view> parts = split(host, '.');
    // One trailing dot is allowed, as in "127.0.0.1."; parse_ipv4 drops it the same way, and the
    // two must agree.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    std::string_view last = parts.back();
    if (last.empty()) return false;
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
    return ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' && (last[1] | 0x20) == 'x';
}

std::optional<std::string> parse_ipv4(std::string_view host) {
    std::vector<std::string_view> parts = split(host, '.');
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> nums;
    for (std::string_view p : parts) {
        auto n = ipv4_number(p);
        if (!n) return std::nullopt;
        nums.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < nums.size(); ++i)
        if (nums[i] > 255) return std::nullopt;
    const std::size_t n = nums.size();
    // The last number fills all the bytes the earlier ones leave over: with one part it may be up
    // to 2^32 - 1, with two up to 2^24 - 1, with four up to 255.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - n));
    if (nums.back() >= limit) return std::nullopt;
    std::uint64_t addr = nums.back();
    // For "127.1" the sum starts at 1 and adds 127 << 24, which prints as 127.0.0.1.
    for (std::size_t i = 0; i + 1 < n; ++i) addr += nums[i] << (8 * (3 - i));
    std::string out;
    for (int i = 3; i >= 0; --i) {
        out += std::to_string((addr >> (8 * i)) & 0xFF);
        if (i) out.push_back('.');
    }
    return out;
}

// Parses the inside of "[...]" and gives its canonical text with brackets.
std::optional<std::string> parse_ipv6(std::string_view s) {
    std::array<std::uint16_t, 8> a{};
    // `piece` is the index of the next 16-bit piece to fill; `compress` is the index just after
    // the "::", or -1 while none has been seen.
    int piece = 0, compress = -1;
    std::size_t i = 0;
    if (i < s.size() && s[i] == ':') {
        if (s.size() < 2 || s[1] != ':') return std::nullopt;
        i += 2;
        // The "::" itself takes up one piece, which stays zero. It therefore stands for at least
        // one zero piece.
        compress = ++piece;
    }
    while (i < s.size()) {
        // Also keeps the index into `a` in range, as more text after eight pieces is refused
        // before anything is written.
        if (piece == 8) return std::nullopt;
        if (s[i] == ':') {
            // A second "::" would leave the number of zeros in each gap undefined.
            if (compress != -1) return std::nullopt;
            ++i;
            compress = ++piece;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t len = 0;
        while (len < 4 && i < s.size() && is_hex(s[i])) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(s[i]));
            ++i;
            ++len;
        }
        if (i < s.size() && s[i] == '.') {
            // An IPv4 address in the last two pieces.
            if (len == 0 || piece > 6) return std::nullopt;
            // The digits before the dot were read as hex, so step back and read them again as
            // decimal: "192" had given 0x192.
            i -= len;
            int seen = 0;
            while (i < s.size()) {
                int v = -1;
                if (seen > 0) {
                    if (s[i] != '.' || seen >= 4) return std::nullopt;
                    ++i;
                }
                if (i >= s.size() || !is_digit(s[i])) return std::nullopt;
                while (i < s.size() && is_digit(s[i])) {
                    const int d = s[i] - '0';
                    // -1 marks that no digit has been read yet, which tells a plain "0" from a
                    // leading zero: "0" is accepted, "01" is refused.
                    if (v == -1)
                        v = d;
                    else if (v == 0)
                        return std::nullopt;
                    else
                        v = v * 10 + d;
                    if (v > 255) return std::nullopt;
                    ++i;
                }
                // Two decimal numbers share one piece: 192 and then 168 give 192 * 256 + 168 =
                // 0xc0a8. The index moves on after the second and the fourth.
                a[piece] = static_cast<std::uint16_t>(a[piece] * 0x100 + v);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return std::nullopt;
            break;
        }
        if (i < s.size()) {
            if (s[i] != ':') return std::nullopt;
            ++i;
            // A single ':' at the end is refused here. In "1::" another ':' follows the first, so
            // that form gets through.
            if (i >= s.size()) return std::nullopt;
        }
        if (len == 0) return std::nullopt;
        a[piece++] = static_cast<std::uint16_t>(value);
    }
    // Moves the pieces read after the "::" to the end of the array, last one first. For "1::2",
    // compress is 2 and piece is 3, so a[2] is swapped with a[7] and the gap is left as zeros.
    // Without a "::", all eight pieces must have been given.
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(a[piece], a[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    // Canonical text: the first longest run of two or more zero pieces is "::".
    int best = -1, best_len = 1;
    for (int k = 0; k < 8;) {
        if (a[k] != 0) {
            ++k;
            continue;
        }
        int e = k;
        while (e < 8 && a[e] == 0) ++e;
        // best_len starts at 1 and the comparison is strict, so a lone zero piece is not shortened
        // and the earlier of two equal runs wins.
        if (e - k > best_len) {
            best = k;
            best_len = e - k;
        }
        k = e;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "[";
    for (int k = 0; k < 8; ++k) {
        if (k == best) {
            // After a printed piece one colon is already in place, so a second completes the "::";
            // at the very start both are needed.
            out += k == 0 ? "::" : ":";
            k += best_len - 1;
            continue;
        }
        std::string h;
        std::uint16_t v = a[k];
        // Runs at least once, so a zero piece prints as "0" and not as nothing.
        do {
            h.insert(h.begin(), HEX[v & 0xF]);
            v = static_cast<std::uint16_t>(v >> 4);
        } while (v);
        out += h;
        if (k != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

std::variant<std::string, UrlError> parse_host(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']') return UrlError{"invalid IPv6 address"};
        auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
        if (!v6) return UrlError{"invalid IPv6 address"};
        return *v6;
    }
    // Decoding comes before the character check, so an escaped delimiter such as "%2F" is refused
    // just like a bare '/', and an escaped letter compares equal to the plain one.
    const std::string decoded = percent_decode(input);
    std::string host;
    for (char ch : decoded) {
        const auto c = static_cast<unsigned char>(ch);
        // Non-ASCII names are refused, not converted to their ASCII form; a caller has to pass
        // such a host already in "xn--" form.
        if (c >= 0x80) return UrlError{"invalid international domain name"};
        if (c <= 0x20 || c == 0x7F || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
            c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|')
            return UrlError{"invalid domain character"};
        host.push_back(lower(ch));
    }
    if (host.empty()) return UrlError{"empty host"};
    if (ends_in_number(host)) {
        auto v4 = parse_ipv4(host);
        if (!v4) return UrlError{"invalid IPv4 address"};
        return *v4;
    }
    return host;
}

bool is_single_dot(std::string_view seg) {
    return seg == "." || seg == "%2e" || seg == "%2E";
}
// The escaped spellings of a dot count too, so "%2e%2E" climbs one level just like "..".
bool is_double_dot(std::string_view seg) {
    if (seg == "..") return true;
    std::string low;
    for (char c : seg) low.push_back(lower(c));
    return low == ".%2e" || low == "%2e." || low == "%2e%2e";
}

// Appends the segments of `input` (a path without its leading slash) to
// `segments`, resolving dot segments.
void push_path(std::vector<std::string>& segments, std::string_view input) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i != input.size() && input[i] != '/' && input[i] != '\\') continue;
        const std::string_view seg = input.substr(start, i - start);
        const bool last = i == input.size();
        if (is_double_dot(seg)) {
            // At the root there is nothing left to remove, so surplus ".." segments are dropped
            // without an error.
            if (!segments.empty()) segments.pop_back();
            // A dot segment at the end names a directory; the empty segment keeps the closing
            // slash, so "a/b/.." becomes "/a/" and not "/a".
            if (last) segments.emplace_back();
        } else if (is_single_dot(seg)) {
            if (last) segments.emplace_back();
        } else {
            std::string enc;
            encode_into(enc, seg, path_set);
            segments.push_back(std::move(enc));
        }
        start = i + 1;
    }
}

std::string join_path(const std::vector<std::string>& segments) {
    std::string out;
    for (const std::string& s : segments) {
        out.push_back('/');
        out += s;
    }
    return out.empty() ? "/" : out;
}

// Inverse of join_path. The segments are already encoded and free of dot segments, so they skip
// push_path; "/" gives one empty segment.
std::vector<std::string> base_segments(const std::string& path) {
    std::vector<std::string> segs;
    std::string_view p = path;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    for (std::string_view s : split(p, '/')) segs.emplace_back(s);
    return segs;
}

// Splits "rest" into the part before '?'/'#', the query and the fragment and
// stores the last two.
std::string_view take_query_fragment(Url& url, std::string_view rest) {
    // The fragment goes first because a '?' after the '#' belongs to it: "a#b?c" has the fragment
    // "b?c" and no query. A bare '#' or '?' sets an empty value, which serialize() still writes
    // out.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        std::string frag;
        encode_into(frag, rest.substr(hash + 1), fragment_set);
        url.fragment = std::move(frag);
        rest = rest.substr(0, hash);
    }
    const std::size_t q = rest.find('?');
    if (q != std::string_view::npos) {
        std::string query;
        if (url.special())
            encode_into(query, rest.substr(q + 1), special_query_set);
        else
            encode_into(query, rest.substr(q + 1), query_set);
        url.query = std::move(query);
        rest = rest.substr(0, q);
    }
    return rest;
}

bool is_slash(char c) { return c == '/' || c == '\\'; }

// Parses the authority and path after the slashes of a special URL.
std::optional<UrlError> parse_authority_and_path(Url& url, std::string_view rest) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
    std::string_view authority = rest.substr(0, end);
    std::string_view after = take_query_fragment(url, rest.substr(end));

    // The last '@' ends the credentials; earlier ones become "%40" in the user name or password.
    // The first ':' separates the two.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const std::size_t colon = userinfo.find(':');
        encode_into(url.username, userinfo.substr(0, colon), userinfo_set);
        if (colon != std::string_view::npos) encode_into(url.password, userinfo.substr(colon + 1), userinfo_set);
        authority = authority.substr(at + 1);
    }
    std::string_view host_text = authority, port_text;
    bool has_port = false;
    bool in_brackets = false;
    // Colons inside "[...]" belong to the IPv6 address, so the port starts at the first colon
    // outside brackets.
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) {
            host_text = authority.substr(0, i);
            port_text = authority.substr(i + 1);
            has_port = true;
            break;
        }
    }
    if (host_text.empty()) return UrlError{"empty host"};
    auto host = parse_host(host_text);
    if (auto* e = std::get_if<UrlError>(&host)) return *e;
    url.host = std::get<std::string>(std::move(host));
    // "h:" with nothing after the colon counts as having no port.
    if (has_port && !port_text.empty()) {
        std::uint32_t port = 0;
        for (char c : port_text) {
            if (!is_digit(c)) return UrlError{"invalid port number"};
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after every digit, so a long run of digits cannot overflow the 32-bit value.
            if (port > 65535) return UrlError{"invalid port number"};
        }
        if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
    }
    std::vector<std::string> segments;
    // `after` is empty or starts with a slash, which is dropped because join_path puts one before
    // each segment. An empty list becomes "/".
    if (!after.empty()) push_path(segments, after.substr(1));
    url.path = join_path(segments);
    return std::nullopt;
}

// Besides trimming spaces and control characters at both ends, this drops tabs and line breaks
// from the middle, so a URL wrapped over two lines is joined up again.
std::string strip_input(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    std::string out;
    for (char c : text.substr(b, e - b))
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    return out;
}

// Resolves a reference without a scheme of its own (or with the base's
// special scheme) against `base`.
std::variant<Url, UrlError> resolve_relative(std::string_view rest, const Url& base) {
    Url url;
    url.scheme = base.scheme;
    // With two leading slashes the reference names its own host, so just the scheme is inherited:
    // credentials and port of the base do not reach the new host.
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
        std::size_t i = 0;
        while (i < rest.size() && is_slash(rest[i])) ++i;
        if (auto e = parse_authority_and_path(url, rest.substr(i))) return *e;
        return url;
    }
    url.username = base.username;
    url.password = base.password;
    url.host = base.host;
    url.port = base.port;
    // An empty reference means the base document itself, without its fragment.
    if (rest.empty()) {
        url.path = base.path;
        url.query = base.query;
        return url;
    }
    if (rest[0] == '#') {
        url.path = base.path;
        url.query = base.query;
        take_query_fragment(url, rest);
        return url;
    }
    if (rest[0] == '?') {
        url.path = base.path;
        take_query_fragment(url, rest);
        return url;
    }
    const std::string_view path = take_query_fragment(url, rest);
    std::vector<std::string> segments;
    // `path` cannot be empty here: the reference has at least one character and starts with
    // neither '?' nor '#'.
    if (is_slash(path[0])) {
        push_path(segments, path.substr(1));
    } else {
        segments = base_segments(base.path);
        // The last segment of the base is the document, not a directory: "d" against "/a/b/c"
        // gives "/a/b/d".
        if (!segments.empty()) segments.pop_back();
        push_path(segments, path);
    }
    url.path = join_path(segments);
    return url;
}

}  // namespace

bool Url::special() const { return is_special(scheme); }

bool has_query_or_fragment(std::string_view text) { return text.find_first_of("?#") != std::string_view::npos; }

std::uint16_t Url::port_or_default() const { return port ? *port : default_port(scheme); }

std::string Url::host_for_connect() const {
    // The brackets are URL syntax and not part of the address, so "[::1]" is handed over as "::1".
    if (host.size() >= 2 && host.front() == '[') return host.substr(1, host.size() - 2);
    return host;
}

// Credentials are left out, and an IPv6 host keeps its brackets so that its colons stay apart from
// the port.
std::string Url::authority() const {
    return port ? host + ":" + std::to_string(*port) : host;
}

// The fragment is left out, as it is not sent to a server.
std::string Url::target() const { return query ? path + "?" + *query : path; }

std::string Url::serialize() const {
    std::string out = scheme + ":";
    if (special()) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += authority();
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::variant<Url, UrlError> parse_url(std::string_view text, const Url* base) {
    const std::string input = strip_input(text);
    std::string_view in = input;

    std::size_t colon = std::string_view::npos;
    // Any name of the right form before a ':' counts as a scheme, so "example.com:8080" parses as
    // the scheme "example.com" with the opaque path "8080", not as a host and port.
    if (!in.empty() && is_alpha(in[0])) {
        std::size_t i = 1;
        while (i < in.size() && (is_alpha(in[i]) || is_digit(in[i]) || in[i] == '+' || in[i] == '-' || in[i] == '.'))
            ++i;
        if (i < in.size() && in[i] == ':') colon = i;
    }
    if (colon == std::string_view::npos) {
        if (!base) return UrlError{"relative URL without a base"};
        // An opaque base has no path segments or host to resolve against; resolve_relative relies
        // on a special base.
        if (!base->special()) return UrlError{"relative URL with a cannot-be-a-base base"};
        return resolve_relative(in, *base);
    }

    Url url;
    for (char c : in.substr(0, colon)) url.scheme.push_back(lower(c));
    std::string_view rest = in.substr(colon + 1);
    if (!url.special()) {
        url.path = std::string(take_query_fragment(url, rest));
        return url;
    }
    const bool two_slashes = rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]);
    // "https:rel" against an https base is a relative reference despite its scheme. With another
    // scheme, or without a base, the text after the colon is read as an authority instead.
    if (base && base->scheme == url.scheme && !two_slashes) return resolve_relative(rest, *base);
    std::size_t i = 0;
    while (i < rest.size() && is_slash(rest[i])) ++i;
    if (auto e = parse_authority_and_path(url, rest.substr(i))) return *e;
    return url;
}

}  // namespace brenzo::live
