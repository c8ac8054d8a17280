// A URL parser after the WHATWG URL rules for the schemes the network layer
// speaks (http, https, ws, wss): scheme and host lower-cased, default ports
// dropped, dot segments removed, unsafe characters percent-encoded. Other
// schemes are kept as opaque text after the colon. Relative references are
// resolved against a base (for redirects).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brenzo::live {

struct Url {
    std::string scheme;                // lower case, without ':'
    std::string username;              // percent-encoded
    std::string password;              // percent-encoded
    std::string host;                  // domain, dotted IPv4, or "[...]" IPv6; empty for opaque URLs
    std::optional<std::uint16_t> port; // absent when not given or the scheme's default
    std::string path;                  // "/..." for hierarchical URLs; the opaque rest otherwise
    std::optional<std::string> query;  // without '?'
    std::optional<std::string> fragment;  // without '#'

    bool special() const;  // http, https, ws, wss
    // The port to connect to: the URL's own, else the scheme's default (0 when none).
    std::uint16_t port_or_default() const;
    // Host as a resolver takes it (IPv6 without brackets).
    std::string host_for_connect() const;
    // "host" or "host:port" when the URL names a port: the Host header.
    std::string authority() const;
    // Path and query: the request target.
    std::string target() const;
    std::string serialize() const;
};

struct UrlError {
    std::string message;  // "relative URL without a base", "invalid port number", "empty host", ...
};

std::variant<Url, UrlError> parse_url(std::string_view text, const Url* base = nullptr);

// Whether a URL text holds a query or a fragment: a '?' or '#' anywhere, since
// in the schemes spoken here each ends the authority or path it stands in. A
// base URL that request paths are appended to as text must hold neither: the
// path would land in the query or fragment and never reach the server.
bool has_query_or_fragment(std::string_view text);

}  // namespace brenzo::live
