// The per-object borrow flag: 0 free, -1 one writer, n > 0 readers. A
// conflicting call fails at once instead of waiting. Every borrow is taken
// by a call that holds the interpreter lock (an abi3 module runs only on
// interpreters with one; a call that lets the lock go keeps its borrow until
// it has it back), so no two takings race: a writer takes the flag with a
// load and a store, with no locked instruction on every update.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/py.hpp"

namespace brenzo::py {

using BorrowFlag = std::atomic<std::int64_t>;

class WriteBorrow {
public:
    explicit WriteBorrow(BorrowFlag& f) : f_(f) {
        if (f_.load(std::memory_order_relaxed) != 0) [[unlikely]]
            refused();
        f_.store(-1, std::memory_order_relaxed);
    }
    // A release store: a plain store on x86-64, no fence.
    ~WriteBorrow() { f_.store(0, std::memory_order_release); }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;

private:
    [[noreturn, gnu::cold, gnu::noinline]] static void refused() { raise(PyExc_RuntimeError, "Already borrowed"); }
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
