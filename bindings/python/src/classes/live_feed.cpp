// The live exchange feed BinanceFeed and the REST history function
// fetch_binance_klines. Both wait on the network with the interpreter lock
// released; the network code itself (data/net) touches no Python object.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "classes/interval_kind.hpp"
#include "data/net/kline_stream.hpp"
#include "data/net/rest_klines.hpp"
#include "frame/declare.hpp"

namespace brenzo::py {

namespace {

// One call with the interpreter lock released. As the network code's stop
// check it takes the lock at least every STOP_CHECK_INTERVAL and runs the
// pending signal handlers; the exception one raises ends the call.
//
// Once the runtime finalises, taking the lock back ends the thread (a daemon
// thread at the interpreter's exit) by a forced unwind. It passes through the
// network code and the frame like any unwind, and nothing destroyed on its
// way touches a Python object; until then every wait goes on as usual, so
// exit handlers can still stop and join a thread that waits here.
class UnlockedCall final : public live::StopCheck {
public:
    UnlockedCall() { unlock(); }
    // Drops what a signal handler raised on the way when the call ends through
    // a C++ exception; without the lock (a thread being ended) it is left.
    ~UnlockedCall() {
        if (!raised_ || !locked_) return;
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(traceback_);
    }
    UnlockedCall(const UnlockedCall&) = delete;
    UnlockedCall& operator=(const UnlockedCall&) = delete;

    bool stop_requested() override {
        relock();
        if (PyErr_CheckSignals() != 0) {
            PyErr_Fetch(&type_, &value_, &traceback_);
            raised_ = true;
        }
        unlock();
        return raised_;
    }

    void relock() {
        PyEval_RestoreThread(state_);
        locked_ = true;
    }

    // With the lock back: raises what a signal handler raised.
    void raise_pending() {
        if (!raised_) return;
        raised_ = false;
        PyErr_Restore(type_, value_, traceback_);
        throw PythonError{};
    }

private:
    void unlock() {
        locked_ = false;
        state_ = PyEval_SaveThread();
    }
    PyThreadState* state_ = nullptr;
    bool locked_ = true;
    bool raised_ = false;
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};

// Runs f(stop check) with the lock released and takes it back however f ends.
template <class F>
auto unlocked(F&& f) {
    UnlockedCall call;
    std::optional<decltype(f(call))> result;
    try {
        result.emplace(f(call));
    } catch (ForcedUnwind&) {
        throw;  // the thread is being ended: the lock is not ours to take
    } catch (...) {
        call.relock();
        throw;
    }
    call.relock();
    call.raise_pending();
    return std::move(*result);
}

struct LiveFeed {
    std::unique_ptr<live::KlineStream> stream;
};

using KlineTuple = std::tuple<std::string, double, double, double, double, double, std::int64_t, bool>;

}  // namespace

struct BinanceFeedClass {
    using State = LiveFeed;
    using Params = py::Params<str, u8, optional<str>>;

    static core::Result<State> create(const std::string& symbols, std::uint8_t interval,
                                      const std::optional<std::string>& base_url) {
        interval_argument(interval);
        std::vector<std::string> parts = live::split_feed_symbols(symbols);
        if (parts.empty()) raise(PyExc_ValueError, "at least one symbol is required");
        live::BinanceConfig config = live::feed_config(base_url);
        auto opened = unlocked([&](UnlockedCall& call) {
            return live::KlineStream::connect_with_config(std::move(config), parts, interval, &call);
        });
        if (auto* e = std::get_if<data::DataError>(&opened)) raise_data_error(*e);
        return State{std::get<std::unique_ptr<live::KlineStream>>(std::move(opened))};
    }

    static std::optional<KlineTuple> next(State& s, double timeout_ms) {
        const std::uint64_t ms = live::feed_timeout_ms(timeout_ms);
        live::KlineStream::Next got =
            unlocked([&](UnlockedCall& call) { return s.stream->next_event(live::feed_deadline(ms), &call); });
        if (std::holds_alternative<live::KlineStream::TimedOut>(got)) return std::nullopt;
        auto* ev = std::get_if<live::KlineEvent>(&got);
        if (!ev) raise(PyExc_RuntimeError, "binance feed closed");  // the stream's error is not reported
        return KlineTuple{std::move(ev->symbol), ev->open, ev->high, ev->low, ev->close, ev->volume, ev->open_time,
                          ev->is_closed};
    }

    // A Close frame that cannot be sent is not reported: the feed is closed either way.
    static void close(State& s) { (void)s.stream->close_stream(); }
    static constexpr Options options{
        .signature = "BinanceFeed(symbols, interval, base_url=None)",
        .docstring = "Live Binance kline feed with a blocking poll. `BinanceKlineStream` is the connect,\n"
            "read and reconnect pipeline, driven on a single-thread event loop that runs only\n"
            "inside the feed's calls; `next` releases the GIL while it waits.",
        .repr_style = Repr::Object,
        .indicator = false,
        .methods = std::tuple{
            writer_with("next", "next($self, timeout_ms=1000.0)", py::Params<f64>{}, &next,
                        "Poll for the next kline event, waiting up to `timeout_ms`. Returns a\n"
                        "`(symbol, open, high, low, close, volume, open_time, is_closed)` tuple, or\n"
                        "`None` on timeout (call again). Raises once the stream is closed."),
            writer("close", &close, "Close the stream; subsequent `next` calls raise."),
        },
        .create = &create,
    };
};
BRENZO_CLASS(BinanceFeedClass)

struct FetchBinanceKlinesFunction {
    static constexpr const char* signature =
        "fetch_binance_klines(symbol, interval, limit, start_ms=None, end_ms=None, base_url=None)";
    static constexpr const char* doc =
        "Fetch historical klines from Binance's REST endpoint. `symbol` is the trading\n"
        "pair (case-insensitive, e.g. `\"BTCUSDT\"`), `interval` the code `0..=15` (the\n"
        "`Interval` declaration order), and `limit` the number of candles to request\n"
        "(`1..=1000`). `start_ms`/`end_ms` are optional inclusive Unix-millisecond\n"
        "bounds; `base_url` overrides the host (omit for production). Returns a list of\n"
        "`(open, high, low, close, volume, timestamp)` tuples. This blocks until the\n"
        "HTTP response arrives, releasing the GIL while it waits.";
    using Params = py::Params<str, u8, u32, optional<i64>, optional<i64>, optional<str>>;
    using Row = std::tuple<double, double, double, double, double, std::int64_t>;

    static std::vector<Row> call(const std::string& symbol, std::uint8_t interval, std::uint32_t limit,
                                 std::optional<std::int64_t> start_ms, std::optional<std::int64_t> end_ms,
                                 const std::optional<std::string>& base_url) {
        interval_argument(interval);
        if (limit > 0xFFFF) raise(PyExc_ValueError, "limit must be in 1..=1000");
        const std::string base = base_url ? *base_url : std::string(live::DEFAULT_REST_BASE);
        auto got = unlocked([&](UnlockedCall& call) {
            return live::fetch_klines(symbol, interval, static_cast<std::uint16_t>(limit), start_ms, end_ms, base,
                                      &call);
        });
        if (auto* e = std::get_if<data::DataError>(&got)) raise_data_error(*e);
        std::vector<Row> rows;
        const auto& candles = std::get<std::vector<core::Candle>>(got);
        rows.reserve(candles.size());
        for (const core::Candle& c : candles) rows.emplace_back(c.open, c.high, c.low, c.close, c.volume, c.timestamp);
        return rows;
    }
};
BRENZO_FUNCTION(FetchBinanceKlinesFunction)

}  // namespace brenzo::py
