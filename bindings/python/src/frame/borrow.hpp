// The per-object borrow flag: 0 free, -1 one writer, n > 0 readers. Changed
// only atomically; a conflicting call fails at once instead of waiting.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/py.hpp"

namespace brenzo::py {

using BorrowFlag = std::atomic<std::int64_t>;

class WriteBorrow {
public:
    explicit WriteBorrow(BorrowFlag& f) : f_(f) {
        std::int64_t expected = 0;
        if (!f_.compare_exchange_strong(expected, -1, std::memory_order_acquire, std::memory_order_relaxed))
            raise(PyExc_RuntimeError, "Already borrowed");
    }
    // A release store: a plain store on x86-64, no fence.
    ~WriteBorrow() { f_.store(0, std::memory_order_release); }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;

private:
    BorrowFlag& f_;
};

class ReadBorrow {
public:
    explicit ReadBorrow(BorrowFlag& f) : f_(f) {
        std::int64_t cur = f_.load(std::memory_order_relaxed);
        for (;;) {
            if (cur == -1) raise(PyExc_RuntimeError, "Already mutably borrowed");
            if (f_.compare_exchange_weak(cur, cur + 1, std::memory_order_acquire, std::memory_order_relaxed)) break;
        }
    }
    ~ReadBorrow() { f_.fetch_sub(1, std::memory_order_release); }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;

private:
    BorrowFlag& f_;
};

}  // namespace brenzo::py
