/*
 * Checks data_error_text against the exact expected string of each error kind, then pins some of
 * the enumerators' numeric values. The errors are built through the DataError factories, so a
 * factory that sets the wrong kind fails here too.
 */
#include "data/data_error.hpp"

#include <string>

#include "check.hpp"

using namespace brenzo;
using data::DataError;

TEST(data_error_texts_every_kind) {
    struct Case {
        DataError e;
        const char* text;
    };
    // An empty detail still gives the prefix with its colon and trailing space, as the malformed
    // payload row shows.
    const Case cases[] = {
        {DataError::io("No such file"), "I/O error: No such file"},
        {DataError::csv("bad row 3"), "CSV error: bad row 3"},
        {DataError::invalid_timeframe("7m"), "invalid timeframe: 7m"},
        {DataError::indicator_core(core::CoreError::invalid_candle("volume must be finite")),
         "indicator-core error: invalid candle: volume must be finite"},
        {DataError::indicator_core(core::CoreError::period_zero()),
         "indicator-core error: period must be greater than zero"},
        {DataError::malformed_payload(""), "malformed payload: "},
        {DataError::websocket("closed"), "websocket error: closed"},
        {DataError::json("expected value"), "JSON decode error: expected value"},
        {DataError::http("status 500"), "HTTP error: status 500"},
    };
    for (const Case& c : cases) CHECK_EQ(data::data_error_text(c.e), std::string(c.text));
    // Inserting a kind ahead of Http shifts its number and fails a check below.
    CHECK_EQ(static_cast<int>(data::DataErrorKind::Io), 0);
    CHECK_EQ(static_cast<int>(data::DataErrorKind::IndicatorCore), 3);
    CHECK_EQ(static_cast<int>(data::DataErrorKind::MalformedPayload), 4);
    CHECK_EQ(static_cast<int>(data::DataErrorKind::WebSocket), 5);
    CHECK_EQ(static_cast<int>(data::DataErrorKind::Http), 7);
}
