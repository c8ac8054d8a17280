// One rounding a row on the loop-carried chain (v = x + v): the least any
// recursion over a column can cost here, set beside the chain floors of
// recursions that round twice a row.
#include "floors.hpp"

FLOOR_ENTRY(floor_one_rounding) {
    const double* x = cols[0];
    double v = 0.0;
    for (size_t i = 0; i < n; ++i) {
        v = x[i] + v;
        out[i] = v;
    }
}
