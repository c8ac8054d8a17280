// Input presets: what a class takes, named once. A preset derives the batch
// signature, the unequal-length text, the kinds of `update`'s arguments and
// its signature, and the frame's row loop over the batch columns.
//
//   Values<"prices">                 update(value)       batch(prices)
//   Zip<"a", "b">                    update(a, b)        batch(a, b)
//   Candles<"high", "low", "close">  update(candle)      batch(high, low, close)   (the preset Hlc)
//
// A candle preset's columns are candle fields (open, high, low, close,
// volume, timestamp); a bar built from them takes an absent open as the close
// (and the reverse), absent high and low as the extremes of what is there
// and an absent volume as 0, so only the rules a column can break are tested.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "frame/args.hpp"
#include "frame/candles.hpp"
#include "frame/record.hpp"

namespace brenzo::py {

// A text usable as a template argument: Values<"prices">.
template <std::size_t N>
struct Name {
    char text[N];
    constexpr Name(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    static constexpr std::size_t size = N - 1;
};

namespace detail {

// Texts joined at compile time: prefix, names separated by ", " (or " and "
// for exactly two when `pair_and`), suffix.
template <std::size_t L>
struct Text {
    char s[L]{};
    constexpr const char* c_str() const { return s; }
};

constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

template <Name... C>
constexpr std::size_t joined_length(const char* prefix, const char* suffix, bool pair_and) {
    std::size_t n = length(prefix) + length(suffix) + (C.size + ... + 0);
    const std::size_t k = sizeof...(C);
    if (k > 1) n += (pair_and && k == 2) ? 5 : 2 * (k - 1);
    return n + 1;
}

template <std::size_t L, Name... C>
constexpr Text<L> joined(const char* prefix, const char* suffix, bool pair_and) {
    Text<L> t;
    std::size_t at = 0;
    auto put = [&](const char* s) {
        for (std::size_t i = 0; s[i]; ++i) t.s[at++] = s[i];
    };
    put(prefix);
    const std::size_t k = sizeof...(C);
    std::size_t i = 0;
    (
        [&] {
            if (i > 0) put((pair_and && k == 2) ? " and " : ", ");
            put(C.text);
            ++i;
        }(),
        ...);
    put(suffix);
    t.s[at] = 0;
    return t;
}

template <Name... C>
struct Names {
    static constexpr std::size_t count = sizeof...(C);
    static_assert(count >= 1 && count <= Columns::MAX);
    static constexpr auto batch_signature =
        joined<joined_length<C...>("batch($self, ", ")", false), C...>("batch($self, ", ")", false);
    static constexpr auto unequal =
        joined<joined_length<C...>("", " must be equal length", true), C...>("", " must be equal length", true);
    static constexpr auto zip_update =
        joined<joined_length<C...>("update($self, ", ")", false), C...>("update($self, ", ")", false);
};

constexpr bool same(const char* a, const char* b) { return std::string_view(a) == std::string_view(b); }

// Params<K, K, ..., K> with N kinds.
template <class K, class Seq>
struct RepeatOf;
template <class K, std::size_t... I>
struct RepeatOf<K, std::index_sequence<I...>> {
    template <std::size_t>
    using same = K;
    using type = Params<same<I>...>;
};
template <class K, std::size_t N>
using Repeat = RepeatOf<K, std::make_index_sequence<N>>;

}  // namespace detail

enum class Loop : std::uint8_t { Values, Zip, Candles };

// One value series.
template <Name C = "prices">
struct Values : detail::Names<C> {
    static constexpr Loop loop = Loop::Values;
    using Update = Params<f64>;
    static constexpr const char* update_signature = "update($self, value)";
    static constexpr ColumnKind kind(std::size_t) { return ColumnKind::F64; }
};

// K series of equal length, one value of each per step.
template <Name... C>
struct Zip : detail::Names<C...> {
    static constexpr Loop loop = Loop::Zip;
    using Update = typename detail::Repeat<f64, sizeof...(C)>::type;
    static constexpr const char* update_signature = detail::Names<C...>::zip_update.c_str();
    static constexpr ColumnKind kind(std::size_t) { return ColumnKind::F64; }
};

// K sequences read element by element, one element of each per step, each
// by the kind of the update parameter at its place (f64: any float, boolean:
// Python or numpy booleans only, i64: integers).
template <class P, Name... C>
struct Elements : detail::Names<C...> {
    static_assert(P::count == sizeof...(C));
    static constexpr Loop loop = Loop::Zip;
    using Update = P;
    static constexpr const char* update_signature = detail::Names<C...>::zip_update.c_str();
    template <std::size_t... I>
    static constexpr ColumnKind kind_at(std::size_t i, std::index_sequence<I...>) {
        ColumnKind k = ColumnKind::Items;
        ((i == I ? (k = kind_of<std::tuple_element_t<I, typename P::kinds>>()) : k), ...);
        return k;
    }
    template <class K>
    static constexpr ColumnKind kind_of() {
        if constexpr (std::is_same_v<K, boolean>) return ColumnKind::Flags;
        else if constexpr (std::is_same_v<K, i64>) return ColumnKind::I64;
        else return ColumnKind::Items;
    }
    static constexpr ColumnKind kind(std::size_t i) { return kind_at(i, std::make_index_sequence<P::count>{}); }
};

// Candle fields, one column each.
template <Name... C>
struct Candles : detail::Names<C...> {
    static constexpr Loop loop = Loop::Candles;
    using Update = Params<candle>;
    static constexpr const char* update_signature = "update($self, candle)";
    static constexpr const char* names[sizeof...(C)] = {C.text...};
    // The column of each candle field, or -1 when there is none.
    static constexpr int column(const char* field) {
        for (std::size_t i = 0; i < sizeof...(C); ++i)
            if (detail::same(names[i], field)) return static_cast<int>(i);
        return -1;
    }
    static constexpr int open = column("open"), high = column("high"), low = column("low"),
                         close = column("close"), volume = column("volume"), timestamp = column("timestamp");
    static_assert(high >= 0 || low >= 0 || close >= 0 || open >= 0, "a candle preset needs a price column");
    static constexpr ColumnKind kind(std::size_t i) {
        return static_cast<int>(i) == timestamp ? ColumnKind::I64 : ColumnKind::F64;
    }

    [[gnu::always_inline]] static core::Candle row(const Columns& cols, std::size_t i) {
        auto at = [&](int c) { return cols.f64(static_cast<std::size_t>(c))[i]; };
        double c, o, h, l;
        if constexpr (close >= 0) c = at(close);
        else if constexpr (open >= 0) c = at(open);
        else if constexpr (low >= 0) c = at(low);
        else c = at(high);
        if constexpr (open >= 0) o = at(open);
        else o = c;
        if constexpr (high >= 0) h = at(high);
        else h = o < c ? c : o;
        if constexpr (low >= 0) l = at(low);
        else l = c < o ? c : o;
        double v = 0.0;
        if constexpr (volume >= 0) v = at(volume);
        std::int64_t ts = 0;
        if constexpr (timestamp >= 0) ts = cols.i64(static_cast<std::size_t>(timestamp))[i];
        return core::Candle{o, h, l, c, v, ts};
    }
};

// The candle columns most classes take.
using Hlc = Candles<"high", "low", "close">;

}  // namespace brenzo::py
