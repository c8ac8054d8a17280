// Matrix: the row-major 2-D result of multi-output batches.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <utility>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

// Leaves new doubles uninitialised: batch bodies write every slot of their
// result, so the block is not written twice. A block too large for the C
// library to hand back from freed memory (it maps every block above 32 MiB
// afresh) is aligned to 2 MiB and offered huge pages where the system grants
// them on request: its first touch then costs one fault per 2 MiB instead of
// one per 4 KiB, which on a fresh block of a million rows of seven values is
// half the batch's time.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    static constexpr std::size_t HUGE = std::size_t{1} << 21;
    static constexpr std::size_t LARGE = std::size_t{32} << 20;
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n <= LARGE / sizeof(T)) return std::allocator<T>::allocate(n);
        if (n > static_cast<std::size_t>(-1) / sizeof(T) - HUGE) throw std::bad_alloc();
        const std::size_t bytes = (n * sizeof(T) + HUGE - 1) & ~(HUGE - 1);
        void* p = ::operator new(bytes, std::align_val_t(HUGE));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, bytes, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n <= LARGE / sizeof(T)) return std::allocator<T>::deallocate(p, n);
        ::operator delete(p, std::align_val_t(HUGE));
    }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using MatrixData = std::vector<double, UninitAllocator<double>>;

// A new Matrix owning `data` (rows * cols values, row after row).
PyObject* matrix_new(MatrixData data, std::size_t rows, std::size_t cols);
PyObject* matrix_new(const std::vector<double>& data, std::size_t rows, std::size_t cols);

// The Matrix type object (built on first use).
PyObject* matrix_type_object();

}  // namespace brenzo::py
