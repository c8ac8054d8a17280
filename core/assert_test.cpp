/*
 * Checks that a failing BRZ_ASSERT throws its message and a project-relative file name, which
 * depends on how __FILE__ expands in the build.
 */
#include <string>

#include "check.hpp"
#include "core/assert.hpp"

using namespace brenzo;

TEST(assertion_names_a_file_relative_to_the_project) {
    bool caught = false;
    try {
        BRZ_ASSERT(false, "always");
    } catch (const core::AssertionFailure& a) {
        caught = true;
        const std::string file = a.file;
        CHECK(file == "core/assert_test.cpp");
        CHECK(a.message == "always");
    }
    CHECK(caught);
}
