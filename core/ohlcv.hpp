// The series model: the candle record, the core error value, window limits and
// the whole-column candle validators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace brenzo::core {

struct Candle {
    double open;
    double high;
    double low;
    double close;
    double volume;
    std::int64_t timestamp;
};

enum class ErrorKind : std::uint8_t {
    PeriodZero,
    InvalidPeriod,
    NonFiniteInput,
    InvalidCandle,
    InvalidTick,
    NonPositiveMultiplier,
    InvalidOrderBook,
    InvalidTrade,
    InvalidDerivatives,
    InvalidCrossSection,
    InvalidParameter,
};

// A core error refers to a static message; it never owns text.
struct CoreError {
    ErrorKind kind;
    const char* message = nullptr;

    static constexpr CoreError period_zero() { return {ErrorKind::PeriodZero, nullptr}; }
    static constexpr CoreError invalid_period(const char* m) { return {ErrorKind::InvalidPeriod, m}; }
    static constexpr CoreError invalid_parameter(const char* m) { return {ErrorKind::InvalidParameter, m}; }
    static constexpr CoreError non_positive_multiplier() { return {ErrorKind::NonPositiveMultiplier, nullptr}; }
    static constexpr CoreError invalid_candle(const char* m) { return {ErrorKind::InvalidCandle, m}; }
    friend bool operator==(const CoreError& a, const CoreError& b);
};

// Display text, e.g. "invalid candle: high must be >= low".
std::string core_error_text(const CoreError& e);
// Diagnostic form used in failed-assertion reports: Kind { message: "..." }.
std::string core_error_debug(const CoreError& e);

// A value or a CoreError.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(CoreError err) : v_(err) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const CoreError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, CoreError> v_;
};

// Success without a value, for checks.
using Status = std::optional<CoreError>;

inline constexpr std::size_t MAX_PERIOD = std::size_t{1} << 24;
inline constexpr const char* MAX_PERIOD_MESSAGE =
    "period exceeds the maximum supported window length (see MAX_PERIOD)";

Status check_period(std::size_t period);
Status check_multiplier(double value);

Result<Candle> candle_new(double open, double high, double low, double close, double volume,
                          std::int64_t timestamp);
// The six candle rules without building a candle; nullopt when valid.
Status candle_check(double open, double high, double low, double close, double volume);

// Whole-column validators (vectorised by CpuLevel). All columns have length n.
bool hlc_columns_valid(const double* high, const double* low, const double* close, std::size_t n);
bool ohlcv_columns_within(const double* open, const double* high, const double* low,
                          const double* close, const double* volume, std::size_t n, double bound);

}  // namespace brenzo::core
