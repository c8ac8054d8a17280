// MACDEXT's update for each triple of average kinds, one function a triple
// (a unit of its own, so that its many steps leave the inlining of the
// class's other roads as it is).
#include <array>
#include <utility>

#include "core/blocks/settled_level.hpp"
#include "core/indicators/momentum/macdext.hpp"
#include "core/indicators/moving_averages/dema.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

namespace {

// moving_average_kind_step of a kind known here (k holds kind K).
template <int K>
[[gnu::always_inline]] inline std::optional<double> known_kind_step(MovingAverageKind& k, double x) {
    if (k.state.index() != K) __builtin_unreachable();
    auto& st = *std::get_if<K>(&k.state);
    if constexpr (K == 0) {
        return st.step(x);
    } else if constexpr (K == 1) {
        if (!is_finite(x)) return std::nullopt;
        return st.level_step(x);
    } else if constexpr (K == 2) {
        return wma_step(st, x);
    } else if constexpr (K == 3) {
        return dema_step(st.first, st.second, x);
    } else if constexpr (K == 4) {
        return tema_step(st, x);
    } else {
        return trima_step(st, x);
    }
}

constexpr bool window_code(int k) { return k == 0 || k == 2 || k == 5; }

// The update of the triple (F, S, G): the kinds' steps as
// moving_average_kind_step takes them.
template <int F, int S, int G>
std::optional<std::array<double, 3>> triple_update(MacdExt& e, double x) {
    const bool h = is_finite(x) && e.halt.take(x);
    const std::optional<double> f = known_kind_step<F>(e.fast, x);
    const std::optional<double> s = known_kind_step<S>(e.slow, x);
    if (!f || !s) return std::nullopt;
    // Two window kinds answer an equal window's value themselves.
    constexpr bool windows = window_code(F) && window_code(S);
    const bool settled = !windows && h && pair_settled(x, *f, e.fast.warmup(), *s, e.slow.warmup());
    const double m = settled ? 0.0 : *f - *s;
    const std::optional<double> g = known_kind_step<G>(e.signal, m);
    if (!g) return std::nullopt;
    e.ready = true;
    return std::array<double, 3>{m, *g, m - *g};
}

template <std::size_t... I>
constexpr std::array<MacdExt::Step, sizeof...(I)> triple_steps(std::index_sequence<I...>) {
    return {&triple_update<static_cast<int>(I / 36), static_cast<int>(I / 6 % 6), static_cast<int>(I % 6)>...};
}
constexpr std::array<MacdExt::Step, 216> TRIPLE_STEPS = triple_steps(std::make_index_sequence<216>{});

}  // namespace

MacdExt::Step macdext_triple_step(std::uint32_t fast, std::uint32_t slow, std::uint32_t signal) {
    return TRIPLE_STEPS[(fast * 6 + slow) * 6 + signal];
}

std::optional<std::array<double, 3>> MacdExt::first_kind_step(MacdExt& e, double x) {
    // A kind's code is its place in the state's variant.
    const auto code = [](const MovingAverageKind& k) { return static_cast<std::uint32_t>(k.state.index()); };
    e.kind_step = macdext_triple_step(code(e.fast), code(e.slow), code(e.signal));
    return e.kind_step(e, x);
}

}  // namespace brenzo::core
