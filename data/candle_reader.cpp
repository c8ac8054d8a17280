/*
 * Turns CSV text into validated candles, all or nothing: the first error ends the parse and no
 * candles are returned. The header record is read first and maps each position to a candle column,
 * so columns may come in any order and extra ones are ignored. Each later record is read through
 * that map, checked for its field count, then for field problems, and last against the candle
 * rules.
 */
#include "data/candle_reader.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "data/csv.hpp"
#include "data/number_text.hpp"

namespace brenzo::data {

namespace {

// The values index REQUIRED and the per-column arrays, so both lists must keep the same order. The
// Timestamp slot of value stays unused, as a double cannot hold every 64-bit integer exactly.
enum Column : int { Timestamp, Open, High, Low, Close, Volume, ColumnCount };

constexpr std::array<std::string_view, ColumnCount> REQUIRED = {"timestamp", "open", "high",
                                                                 "low",       "close", "volume"};

std::string join(const std::vector<std::string_view>& parts, std::string_view sep) {
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) s += sep;
        s += parts[i];
    }
    return s;
}

std::string where(const csv::Position& p) {
    return "record " + std::to_string(p.record) + " (line: " + std::to_string(p.line) +
           ", byte: " + std::to_string(p.byte) + ")";
}

DataError missing_columns(const std::vector<std::string>& names, const std::array<bool, ColumnCount>& present) {
    std::vector<std::string_view> missing, found(names.begin(), names.end());
    for (int c = 0; c < ColumnCount; ++c)
        if (!present[c]) missing.push_back(REQUIRED[c]);
    const std::vector<std::string_view> required(REQUIRED.begin(), REQUIRED.end());
    return DataError::malformed_payload("CSV header is missing required column(s) [" + join(missing, ", ") +
                                        "]; found [" + join(found, ", ") +
                                        "] \xE2\x80\x94 the first line must be a header naming " +
                                        join(required, ","));
}

}  // namespace

DataResult<CandleReader> CandleReader::parse(std::string_view text) {
    csv::RecordReader reader(csv::strip_bom(text));

    std::vector<std::string> names;
    if (reader.begin_record()) {
        bool last = false;
        do names.emplace_back(reader.next_field(last));
        while (!last);
    }
    // The column each header position feeds, or -1 for an extra column.
    std::vector<int> role(names.size(), -1);
    std::array<bool, ColumnCount> present{};
    // Names must match exactly, case included. A name given twice gets the same role at both
    // positions; seen catches that in the records below.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (int c = 0; c < ColumnCount; ++c)
            if (names[i] == REQUIRED[c]) {
                role[i] = c;
                present[c] = true;
            }
    for (bool p : present)
        if (!p) return missing_columns(names, present);

    CandleReader out;
    while (reader.begin_record()) {
        std::array<double, ColumnCount> value{};
        std::int64_t timestamp = 0;
        std::array<bool, ColumnCount> seen{};
        // The first problem met from the left, reported once the field count is known good.
        std::string problem;
        std::size_t count = 0;
        bool last = false;
        do {
            const std::string_view field = reader.next_field(last);
            const std::size_t i = count++;
            // In a do-while, continue still evaluates the loop condition, so the rest of the
            // record is read and counted after a problem. The size test guards role against
            // records longer than the header.
            if (!problem.empty() || i >= role.size() || role[i] < 0) continue;
            const int c = role[i];
            if (seen[c]) {
                problem = "duplicate field `" + std::string(REQUIRED[c]) + "`";
                continue;
            }
            seen[c] = true;
            const char* error = c == Timestamp ? parse_timestamp_text(field, timestamp)
                                               : parse_f64_text(field, value[c]);
            if (error) problem = "field " + std::to_string(i) + ": " + error;
        } while (!last);

        const csv::Position& pos = reader.position();
        // The header's count also serves as the previous record's: an earlier record that differed
        // would have ended the parse.
        if (count != names.size())
            return DataError::csv("CSV error: " + where(pos) + ": found record with " + std::to_string(count) +
                                  " fields, but the previous record has " + std::to_string(names.size()) +
                                  " fields");
        if (!problem.empty()) return DataError::csv("CSV deserialize error: " + where(pos) + ": " + problem);
        // With the count matched and no problem found, every required column has been parsed, so
        // no initial zero reaches the candle.
        core::Result<core::Candle> candle =
            core::candle_new(value[Open], value[High], value[Low], value[Close], value[Volume], timestamp);
        if (!candle) return DataError::indicator_core(candle.error());
        out.candles_.push_back(candle.value());
    }
    // A header with no records after it gives an empty reader, not an error.
    return out;
}

}  // namespace brenzo::data
