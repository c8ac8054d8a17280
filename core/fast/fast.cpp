#include "core/fast/fast.hpp"

#include "core/assert.hpp"
#include "core/fast/dispatch.hpp"

namespace brenzo::core {

bool fast_input_bounded(const double* x, std::size_t n) {
    for (std::size_t i = 0; i < n; i += FAST_BOUND_BLOCK) {
        const std::size_t len = (n - i) < FAST_BOUND_BLOCK ? (n - i) : FAST_BOUND_BLOCK;
        if (!fast::bounded(x + i, len, FAST_INPUT_BOUND)) return false;
    }
    return true;
}

namespace {

struct ScratchStore {
    std::vector<double> data;
    bool in_use = false;
    ~ScratchStore();
};

// Trivially destructible, so it stays readable while and after the store is
// torn down at thread exit.
thread_local bool t_store_gone = false;
thread_local ScratchStore t_store;

ScratchStore::~ScratchStore() { t_store_gone = true; }

}  // namespace

FastScratch::Lease::Lease(std::size_t n) : data_(nullptr) {
    BRZ_ASSERT(!t_store_gone, "FastScratch used after this thread's storage was torn down");
    ScratchStore& s = t_store;
    BRZ_ASSERT(!s.in_use, "FastScratch is already in use on this thread (nested kernel call)");
    // Grow before taking the flag, so a failed allocation leaves it clear.
    if (s.data.size() < n) s.data.resize(n, 0.0);
    s.in_use = true;
    data_ = s.data.data();
}

FastScratch::Lease::~Lease() {
    if (!t_store_gone) t_store.in_use = false;
}

std::size_t FastScratch::size() { return t_store_gone ? 0 : t_store.data.size(); }

}  // namespace brenzo::core
