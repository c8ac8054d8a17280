// The error value of the market-data layer: CSV input, tick aggregation,
// resampling, the live feed and the history request.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/ohlcv.hpp"

namespace brenzo::data {

enum class DataErrorKind : std::uint8_t {
    Io,                // an I/O failure
    Csv,               // an error of the CSV reader
    InvalidTimeframe,  // a text
    IndicatorCore,     // a CoreError
    MalformedPayload,  // a text
    ReadTimeout,       // nothing
    WebSocket,         // an error of the WebSocket client
    Json,              // an error of the JSON reader
    Http,              // an error of the HTTP client
};

struct DataError {
    DataErrorKind kind;
    std::string detail;      // the carried error's own text (text-carrying kinds)
    core::CoreError core{};  // IndicatorCore only

    static DataError io(std::string text) { return {DataErrorKind::Io, std::move(text)}; }
    static DataError csv(std::string text) { return {DataErrorKind::Csv, std::move(text)}; }
    static DataError invalid_timeframe(std::string text) {
        return {DataErrorKind::InvalidTimeframe, std::move(text)};
    }
    static DataError indicator_core(core::CoreError e) { return {DataErrorKind::IndicatorCore, {}, e}; }
    static DataError malformed_payload(std::string text) {
        return {DataErrorKind::MalformedPayload, std::move(text)};
    }
    static DataError read_timeout() { return {DataErrorKind::ReadTimeout, {}}; }
    static DataError websocket(std::string text) { return {DataErrorKind::WebSocket, std::move(text)}; }
    static DataError json(std::string text) { return {DataErrorKind::Json, std::move(text)}; }
    static DataError http(std::string text) { return {DataErrorKind::Http, std::move(text)}; }
};

// Display text: the kind's prefix followed directly by the carried text, e.g.
// "indicator-core error: invalid candle: volume must be finite".
std::string data_error_text(const DataError& e);

}  // namespace brenzo::data
