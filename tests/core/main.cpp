/*
 * Runs the registered cases in registry order and turns the tally into the exit code. A case fails
 * by calling fail() or by letting an AssertionFailure or standard exception escape; fail()
 * returns, so one case can report several failures.
 */
#include <cstring>
#include <exception>

#include "check.hpp"
#include "core/assert.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::testing {

// Built on the first call, so a caller running during another file's static initialisation still
// gets a constructed vector.
std::vector<Case>& registry() {
    static std::vector<Case> cases;
    return cases;
}

static int failures_in_case = 0;

void fail(const char* file, int line, const std::string& what) {
    ++failures_in_case;
    std::fprintf(stderr, "  %s:%d: CHECK failed: %s\n", file, line, what.c_str());
}

}  // namespace brenzo::testing

int main(int argc, char** argv) {
    using namespace brenzo::testing;
    int passed = 0, failed = 0;
    // The kernel set the library's calls run on (BRENZO_KERNELS=scalar takes the scalar one).
    std::printf("kernel set: %s\n", brenzo::core::fast::active_kernels().name);
    for (const Case& c : registry()) {
        // Substring match on the first argument: "twice" selects
        // registration_refuses_a_class_registered_twice. Skipped cases enter neither tally.
        if (argc > 1 && std::strstr(c.name, argv[1]) == nullptr) continue;
        failures_in_case = 0;
        try {
            c.fn();
        } catch (const brenzo::core::AssertionFailure& a) {
            fail(a.file, a.line, "unexpected assertion: " + a.message);
        } catch (const std::exception& e) {
            fail(__FILE__, __LINE__, std::string("unexpected exception: ") + e.what());
        }
        if (failures_in_case) {
            ++failed;
            std::fprintf(stderr, "FAILED %s\n", c.name);
        } else {
            ++passed;
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
