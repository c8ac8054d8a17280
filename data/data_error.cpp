/*
 * Builds the display text of a DataError by its kind: a fixed prefix plus detail, except that
 * IndicatorCore takes its text from the core error and leaves detail unread.
 */
#include "data/data_error.hpp"

namespace brenzo::data {

std::string data_error_text(const DataError& e) {
    switch (e.kind) {
        case DataErrorKind::Io: return "I/O error: " + e.detail;
        case DataErrorKind::Csv: return "CSV error: " + e.detail;
        case DataErrorKind::InvalidTimeframe: return "invalid timeframe: " + e.detail;
        case DataErrorKind::IndicatorCore: return "indicator-core error: " + core::core_error_text(e.core);
        case DataErrorKind::MalformedPayload: return "malformed payload: " + e.detail;
        case DataErrorKind::WebSocket: return "websocket error: " + e.detail;
        case DataErrorKind::Json: return "JSON decode error: " + e.detail;
        case DataErrorKind::Http: return "HTTP error: " + e.detail;
    }
    // Reached only when kind holds a value outside the enumerators.
    return {};
}

}  // namespace brenzo::data
