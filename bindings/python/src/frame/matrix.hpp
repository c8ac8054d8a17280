// Matrix: the row-major 2-D result of multi-output batches.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

// Leaves new doubles uninitialised: batch bodies write every slot of their
// result, so the block is not written twice.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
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
