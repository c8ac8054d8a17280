// Class type objects: one heap type per class, built once per process from a
// ClassDescription, and the registry that maps class names to their builders.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

inline constexpr const char* MODULE_PATH = "brenzo._brenzo";

struct ClassDescription {
    std::string name;
    std::string doc;  // "SMA(period)\n--\n\n" + docstring
    std::size_t basicsize = 0;
    std::vector<PyMethodDef> methods;    // without the terminator
    std::vector<PyGetSetDef> getters;    // without the terminator
    std::vector<PyType_Slot> slots;      // the class's own slots
    std::deque<std::string> texts;       // storage for the tables' texts

    const char* keep(std::string text) {
        texts.push_back(std::move(text));
        return texts.back().c_str();
    }
};

// Builds a type object from a description (answers a new reference or throws).
PyObject* build_type_object(ClassDescription& desc);

// The cached type object of a class, building it on first use. On failure the
// RuntimeError "An error occurred while initializing class <name>" is raised.
PyObject* class_type_object(PyObject*& cell, ClassDescription& desc);
PyObject* class_type_object(PyObject*& cell, ClassDescription& (*describe)());

// The registry of what is built, by name: class records, classes with a type
// getter of their own (Matrix) and module functions.
using TypeGetter = PyObject* (*)();
bool register_class_getter(const char* name, TypeGetter getter);
struct Registered {
    const struct ClassRecord* record = nullptr;
    TypeGetter getter = nullptr;
    const struct FunctionRecord* function = nullptr;
    explicit operator bool() const { return record || getter || function; }
};
Registered find_registered(const std::string& name);
std::vector<std::string> registered_names();
// Names registered twice (a build fault the module's initialisation reports).
const std::vector<std::string>& duplicate_names();

// Instance creation for a class's own type (used by tp_new bodies).
PyObject* alloc_instance(PyTypeObject* type);
void free_instance(PyObject* self);

}  // namespace brenzo::py
