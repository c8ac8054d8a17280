// KAMA(m, fast, slow): the chain sq (x - v) + v, a subtraction, a multiply
// and an add a row. Its smoothing factor sq needs no chain: the m absolute
// changes summed in order from -0.0, the efficiency ratio's division and
// the square run a vector at a time LAG rows ahead of it (of at most four
// lanes: a 512-bit one beside the scalar chain would take a port from it).
#include "floors.hpp"

using namespace floors;

namespace {
constexpr size_t Q = W < 4 ? W : 4;
typedef double vq __attribute__((vector_size(Q * 8)));
inline vq loadq(const double* p) {
    vq v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline vq absq(vq a) {
    typedef std::int64_t mq __attribute__((vector_size(Q * 8)));
    return (vq)((mq)a & (mq{} + INT64_C(0x7FFFFFFFFFFFFFFF)));
}
}  // namespace

FLOOR_ENTRY(floor_kama) {
    const double* x = cols[0];
    const size_t m = static_cast<size_t>(par[0]);
    const double fs = 2.0 / (par[1] + 1.0), ss = 2.0 / (par[2] + 1.0), span = fs - ss;
    for (size_t i = 0; i < m && i < n; ++i) out[i] = NaN;
    if (n <= m) return;
    Stage<> SQ;
    SQ.base = m;
    auto one = [&](size_t t) {
        double vol = -0.0;
        for (size_t k = t + 1 - m; k <= t; ++k) vol = vol + std::fabs(x[k] - x[k - 1]);
        const double er = vol == 0.0 ? 0.0 : std::fabs(x[t] - x[t - m]) / vol;
        const double sc = span * er + ss;
        SQ[t] = sc * sc;
    };
    const vq zero = vq{} + 0.0, vspan = zero + span, vss = zero + ss;
    auto vec = [&](size_t t) {
        vq prev = loadq(x + t - m), vol = -zero;
        for (size_t k = 1; k <= m; ++k) {
            const vq cur = loadq(x + t - m + k);
            vol = vol + absq(cur - prev);
            prev = cur;
        }
        const vq er = vol == zero ? zero : absq(prev - loadq(x + t - m)) / vol;
        const vq sc = vspan * er + vss, sq = sc * sc;
        std::memcpy(&SQ[t], &sq, sizeof sq);
    };
    // The factors run LAG rows ahead of the chain.
    size_t ahead = m;
    auto fill_to = [&](size_t to) {
        for (; ahead + Q <= to; ahead += Q) vec(ahead);
        if (to == n)
            for (; ahead < n; ++ahead) one(ahead);
    };
    double v = x[0];
    fill_to(m + LAG < n ? m + LAG : n);
    size_t i = m;
    for (; i + W <= n; i += W) {
        fill_to(i + W + LAG < n ? i + W + LAG : n);
        for (size_t k = i; k < i + W; ++k) out[k] = v = SQ[k] * (x[k] - v) + v;
    }
    fill_to(n);
    for (; i < n; ++i) out[i] = v = SQ[i] * (x[i] - v) + v;
}
