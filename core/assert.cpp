/*
 * Turns a failed assertion into a thrown AssertionFailure with its place.
 */
#include "core/assert.hpp"

namespace brenzo::core {

void assertion_failed(std::string message, const char* file, int line) {
    throw AssertionFailure{std::move(message), file, line};
}

}  // namespace brenzo::core
