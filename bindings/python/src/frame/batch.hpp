// Batch orchestration, compiled once for every class: the columns are read,
// the collector paused, the result allocated and the views taken (in that
// order, so that no Python code runs between a view and its last use), then
// the class's row loop runs and its result is answered.
#pragma once
#include "frame/record.hpp"

namespace brenzo::py {

PyObject* run_batch(void* state, const ClassRecord& rec, PyObject* const* slots, bool fast);

}  // namespace brenzo::py
