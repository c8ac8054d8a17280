// The kernels of the process's instruction set (core/fast/kernel_list.inc
// says what each one computes): fast::sma(...) calls the entry `sma` of the
// table that active_kernels() chose by CpuLevel. Each entry point also converts to
// a plain function pointer, for the callers that take a kernel as one.
#pragma once
#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

template <auto Entry>
struct Dispatched;

template <class R, class... A, R (*Kernels::*Entry)(A...)>
struct Dispatched<Entry> {
    static R call(A... a) { return (active_kernels().*Entry)(a...); }
    R operator()(A... a) const { return call(a...); }
    using Function = R (*)(A...);
    constexpr operator Function() const { return &call; }
};

#define BRZ_KERNEL(name, result, parameters) inline constexpr Dispatched<&Kernels::name> name{};
#include "core/fast/kernel_list.inc"
#undef BRZ_KERNEL

}  // namespace brenzo::core::fast
