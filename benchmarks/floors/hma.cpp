// HMA(p): three weighted windows, each a chain of its own (two dependent
// adds a row): half and full over the input, the root window over
// (h + h) - f. The divisions by the denominators run a vector at a time
// beside the chains; the root chain follows the others LAG rows behind.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_hma) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const size_t hp = p / 2 == 0 ? 1 : p / 2;
    size_t r = static_cast<size_t>(std::round(std::sqrt(static_cast<double>(p))));
    r = r == 0 ? 1 : r;
    WmaChain half(hp), full(p), root(r);
    const size_t first = p - 1, start = p + r - 1;  // first raw value; first steady row
    Stage<> H, F, RAW;
    H.base = F.base = RAW.base = start;
    auto from_x = [&](size_t end, size_t q) { return [=](size_t k) { return x[end + 1 - q + k]; }; };
    // Warm-up rows, as the steps take them (p >= 2: the half window is full
    // before the first raw value).
    for (size_t i = 0; i < start && i < n; ++i) out[i] = NaN;
    half.fill(from_x(hp - 1, hp));
    for (size_t i = hp; i < first; ++i) half.step(x[i], x[i - hp], from_x(i, hp));
    for (size_t i = first; i < start; ++i) {
        const double hv = half.step(x[i], x[i - hp], from_x(i, hp)) / half.den;
        double fw;
        if (i == first) {
            full.fill(from_x(first, p));
            fw = full.ws;
        } else {
            fw = full.step(x[i], x[i - p], from_x(i, p));
        }
        const double fv = fw / full.den;
        RAW[i] = (hv + hv) - fv;
    }
    root.fill([&](size_t k) { return RAW[first + k]; });
    out[start - 1] = root.ws / root.den;
    const vd dh = splat(half.den), df = splat(full.den), dr = splat(root.den);
    lagged2(
        start, n,
        [&](size_t i) {
            H[i] = half.step(x[i], x[i - hp], from_x(i, hp));
            F[i] = full.step(x[i], x[i - p], from_x(i, p));
        },
        [&](size_t j) {
            const vd hv = H.at(j) / dh, fv = F.at(j) / df;
            store(&RAW[j], (hv + hv) - fv);
        },
        [&](size_t j) {
            const double hv = H[j] / half.den, fv = F[j] / full.den;
            RAW[j] = (hv + hv) - fv;
        },
        [&](size_t i) { out[i] = root.step(RAW[i], RAW[i - r], [&](size_t k) { return RAW[i + 1 - r + k]; }); },
        [&](size_t j) { store(out + j, load(out + j) / dr); }, [&](size_t j) { out[j] = out[j] / root.den; });
}
