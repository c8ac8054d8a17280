// The error value of the market-data layer: CSV input, tick aggregation,
// resampling, the live feed and the history request.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/ohlcv.hpp"

namespace brenzo::data {

enum class DataErrorKind : std::uint8_t {
    Io,                // an I/O failure
    Csv,               // an error of the CSV reader
    InvalidTimeframe,  // a text
    IndicatorCore,     // a CoreError
    MalformedPayload,  // a text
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
    static DataError websocket(std::string text) { return {DataErrorKind::WebSocket, std::move(text)}; }
    static DataError json(std::string text) { return {DataErrorKind::Json, std::move(text)}; }
    static DataError http(std::string text) { return {DataErrorKind::Http, std::move(text)}; }
};

// Display text: the kind's prefix followed directly by the carried text, e.g.
// "indicator-core error: invalid candle: volume must be finite".
std::string data_error_text(const DataError& e);

// A value or a DataError.
template <class T>
class DataResult {
public:
    DataResult(T value) : v_(std::move(value)) {}
    DataResult(DataError err) : v_(std::move(err)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const DataError& error() const& { return std::get<1>(v_); }
    DataError&& error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, DataError> v_;
};

// Success without a value.
using DataStatus = std::optional<DataError>;

}  // namespace brenzo::data
