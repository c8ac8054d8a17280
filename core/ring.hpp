// A first-in first-out window with storage for `capacity` entries reserved at
// construction and never grown. Index 0 is the oldest entry. The storage is
// left uninitialised, so a large window costs address space, not memory, until
// it fills.
#pragma once
#include <cstddef>
#include <memory>

#include "core/assert.hpp"

namespace brenzo::core {

template <class T>
class Ring {
public:
    Ring() = default;
    explicit Ring(std::size_t capacity) : data_(new T[capacity]), cap_(capacity) {}

    Ring(const Ring& o) : data_(new T[o.cap_]), cap_(o.cap_), head_(0), size_(o.size_) {
        for (std::size_t i = 0; i < size_; ++i) data_[i] = o[i];
    }
    Ring& operator=(const Ring& o) {
        if (this != &o) *this = Ring(o);
        return *this;
    }
    Ring(Ring&&) noexcept = default;
    Ring& operator=(Ring&&) noexcept = default;

    std::size_t capacity() const { return cap_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == cap_; }

    const T& operator[](std::size_t i) const { return data_[wrap(head_ + i)]; }
    T& operator[](std::size_t i) { return data_[wrap(head_ + i)]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    // Appends; the caller removes the oldest first when the window is full.
    void push_back(const T& v) {
        BRZ_ASSERT(size_ < cap_, "window is full");
        data_[wrap(head_ + size_)] = v;
        ++size_;
    }
    T pop_front() {
        BRZ_ASSERT(size_ > 0, "window is non-empty");
        T v = data_[head_];
        head_ = wrap(head_ + 1);
        --size_;
        return v;
    }
    // pop_front then push_back on a full ring, in one step: answers the
    // oldest value, which v replaces.
    T replace_front(const T& v) {
        BRZ_ASSERT(size_ == cap_, "window is full");
        T old = data_[head_];
        data_[head_] = v;
        head_ = wrap(head_ + 1);
        return old;
    }
    // f(value) for every held value, oldest first: two runs of slots, with
    // no wrap test a value.
    template <class F>
    [[gnu::always_inline]] void each(F&& f) const {
        const std::size_t tail = cap_ - head_;
        const std::size_t first = size_ < tail ? size_ : tail;
        const T* d = data_.get();
#pragma GCC unroll 4
        for (std::size_t i = 0; i < first; ++i) f(d[head_ + i]);
#pragma GCC unroll 4
        for (std::size_t i = 0; i < size_ - first; ++i) f(d[i]);
    }
    // Evicts the oldest entry when full, handing it to on_evict, then appends.
    template <class F>
    void push_evict(const T& v, F&& on_evict) {
        if (size_ == cap_) on_evict(pop_front());
        push_back(v);
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }

private:
    std::size_t wrap(std::size_t i) const { return i >= cap_ ? i - cap_ : i; }

    std::unique_ptr<T[]> data_;
    std::size_t cap_ = 0;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace brenzo::core
