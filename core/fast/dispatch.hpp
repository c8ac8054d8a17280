// The kernels of the process's instruction set (core/fast/kernels.hpp says
// what each one computes): fast::sma(...) calls the entry `sma` of the table
// that active_kernels() chose by CpuLevel. Each entry point also converts to
// a plain function pointer, for the callers that take a kernel as one.
#pragma once
#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

template <auto Entry>
struct Dispatched;

template <class R, class... A, R (*Kernels::*Entry)(A...)>
struct Dispatched<Entry> {
    static R call(A... a) { return (active_kernels().*Entry)(a...); }
    R operator()(A... a) const { return call(a...); }
    using Function = R (*)(A...);
    constexpr operator Function() const { return &call; }
};

inline constexpr Dispatched<&Kernels::sma> sma{};
inline constexpr Dispatched<&Kernels::bounded> bounded{};
inline constexpr Dispatched<&Kernels::hlc_valid> hlc_valid{};
inline constexpr Dispatched<&Kernels::ohlcv_within> ohlcv_within{};
inline constexpr Dispatched<&Kernels::wma> wma{};
inline constexpr Dispatched<&Kernels::bollinger> bollinger{};
inline constexpr Dispatched<&Kernels::bollinger_rows> bollinger_rows{};
inline constexpr Dispatched<&Kernels::atr> atr{};
inline constexpr Dispatched<&Kernels::atr_judged> atr_judged{};
inline constexpr Dispatched<&Kernels::atr_exact> atr_exact{};
inline constexpr Dispatched<&Kernels::atr_exact_judged> atr_exact_judged{};
inline constexpr Dispatched<&Kernels::skewness> skewness{};
inline constexpr Dispatched<&Kernels::pearson> pearson{};
inline constexpr Dispatched<&Kernels::chaikin_exact> chaikin_exact{};
inline constexpr Dispatched<&Kernels::window_extremes> window_extremes{};
inline constexpr Dispatched<&Kernels::window_extreme_places> window_extreme_places{};
inline constexpr Dispatched<&Kernels::williams_r_windows> williams_r_windows{};
inline constexpr Dispatched<&Kernels::stochastic_k_windows> stochastic_k_windows{};
inline constexpr Dispatched<&Kernels::donchian_windows> donchian_windows{};
inline constexpr Dispatched<&Kernels::sma_exact> sma_exact{};
inline constexpr Dispatched<&Kernels::ema_exact> ema_exact{};
inline constexpr Dispatched<&Kernels::rate_of_change> rate_of_change{};
inline constexpr Dispatched<&Kernels::cmo_exact> cmo_exact{};
inline constexpr Dispatched<&Kernels::trix_exact> trix_exact{};
inline constexpr Dispatched<&Kernels::sma_bounded> sma_bounded{};
inline constexpr Dispatched<&Kernels::ema_bounded> ema_bounded{};
inline constexpr Dispatched<&Kernels::stop_windows> stop_windows{};
inline constexpr Dispatched<&Kernels::donchian_stop_windows> donchian_stop_windows{};
inline constexpr Dispatched<&Kernels::murrey_windows> murrey_windows{};
inline constexpr Dispatched<&Kernels::midpoint_windows> midpoint_windows{};
inline constexpr Dispatched<&Kernels::min_max_windows> min_max_windows{};
inline constexpr Dispatched<&Kernels::dema_judged> dema_judged{};
inline constexpr Dispatched<&Kernels::tema_judged> tema_judged{};
inline constexpr Dispatched<&Kernels::t3_judged> t3_judged{};
inline constexpr Dispatched<&Kernels::rsi_judged> rsi_judged{};
inline constexpr Dispatched<&Kernels::kama_judged> kama_judged{};
inline constexpr Dispatched<&Kernels::dema_bounded> dema_bounded{};
inline constexpr Dispatched<&Kernels::tema_bounded> tema_bounded{};
inline constexpr Dispatched<&Kernels::rsi_bounded> rsi_bounded{};
inline constexpr Dispatched<&Kernels::moment_laps> moment_laps{};
inline constexpr Dispatched<&Kernels::regression_laps> regression_laps{};
inline constexpr Dispatched<&Kernels::co_moment_laps> co_moment_laps{};
inline constexpr Dispatched<&Kernels::chaikin_exact_judged> chaikin_exact_judged{};
inline constexpr Dispatched<&Kernels::chaikin_tail_judged> chaikin_tail_judged{};
inline constexpr Dispatched<&Kernels::hma_rows> hma_rows{};
inline constexpr Dispatched<&Kernels::trima_rows> trima_rows{};
inline constexpr Dispatched<&Kernels::stddev_rows> stddev_rows{};
inline constexpr Dispatched<&Kernels::adx_rows> adx_rows{};
inline constexpr Dispatched<&Kernels::dx_rows> dx_rows{};
inline constexpr Dispatched<&Kernels::di_rows> di_rows{};
inline constexpr Dispatched<&Kernels::natr_rows> natr_rows{};
inline constexpr Dispatched<&Kernels::hma_fast_rows> hma_fast_rows{};
inline constexpr Dispatched<&Kernels::trima_fast> trima_fast{};
inline constexpr Dispatched<&Kernels::ema_pair_exact> ema_pair_exact{};
inline constexpr Dispatched<&Kernels::macd_lookahead_bounded> macd_lookahead_bounded{};
inline constexpr Dispatched<&Kernels::balance_of_power_rows> balance_of_power_rows{};
inline constexpr Dispatched<&Kernels::ultimate_oscillator_rows> ultimate_oscillator_rows{};
inline constexpr Dispatched<&Kernels::macd_line_rows> macd_line_rows{};
inline constexpr Dispatched<&Kernels::macdext_means> macdext_means{};

}  // namespace brenzo::core::fast
