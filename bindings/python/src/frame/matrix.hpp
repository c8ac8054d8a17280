// Matrix: the row-major 2-D result of multi-output batches.
#pragma once
#include <cstddef>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

// A new Matrix owning `data` (rows * cols values, row after row).
PyObject* matrix_new(std::vector<double> data, std::size_t rows, std::size_t cols);

// The Matrix type object (built on first use).
PyObject* matrix_type_object();

}  // namespace brenzo::py
