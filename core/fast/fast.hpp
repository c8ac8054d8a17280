// The fast-kernel contract: when a vectorised kernel may stand in for the exact
// path, the input bound, and the per-thread scratch series.
#pragma once
#include <cstddef>
#include <vector>

namespace brenzo::core {

inline constexpr double FAST_INPUT_BOUND = 1e100;
inline constexpr std::size_t FAST_BOUND_BLOCK = 512;

// True when every value satisfies |x| <= FAST_INPUT_BOUND (NaN fails). Tests
// whole blocks of 512 and stops at the first failing block.
bool fast_input_bounded(const double* x, std::size_t n);

// The calling thread's grow-only intermediate series. Borrowing it while it is
// borrowed on the same thread is a failed internal assertion.
class FastScratch {
public:
    class Lease {
    public:
        explicit Lease(std::size_t n);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        double* data() const { return data_; }

    private:
        double* data_;
    };

    // For tests: the current length of this thread's scratch.
    static std::size_t size();
};

}  // namespace brenzo::core
