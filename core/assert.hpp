// Internal assertions: invariants that valid use never breaks. A failure
// unwinds as AssertionFailure so the binding layer can raise it as a Python
// exception instead of ending the process.
#pragma once
#include <string>

namespace brenzo::core {

struct AssertionFailure {
    std::string message;
    const char* file;
    int line;
};

[[noreturn]] void assertion_failed(std::string message, const char* file, int line);

}  // namespace brenzo::core

#define BRZ_ASSERT(cond, msg)                                                       \
    do {                                                                            \
        if (!(cond)) ::brenzo::core::assertion_failed((msg), __FILE__, __LINE__);   \
    } while (0)
