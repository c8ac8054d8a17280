/*
 * Turns a ClassDescription into a Python heap type and caches it in a cell passed by the caller,
 * so later requests get the same object. While the cell is empty, class_type_object calls
 * build_type_object, and it wraps a failure in a RuntimeError that carries the original error as
 * its cause. Instances come from alloc_instance and go back through free_instance, which together
 * balance the reference an instance holds on its type.
 */
#include "frame/types.hpp"

#include <map>

#include "frame/errors.hpp"

namespace brenzo::py {

namespace {

PyObject* default_new(PyTypeObject* type, PyObject*, PyObject*) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        PyObject* t = reinterpret_cast<PyObject*>(type);
        std::string module = type_attr(t, "__module__");
        std::string qual = type_attr(t, "__qualname__");
        if (module.empty()) module = "<unknown>";
        if (qual.empty()) qual = "<unknown>";
        raise(PyExc_TypeError, format("cannot create '{}.{}' instances", {module, qual}));
    });
}

// Boxes the index and goes through the class's own subscript, so the sequence protocol, and iter()
// on a type without tp_iter, work from Py_mp_subscript alone.
PyObject* sequence_item(PyObject* self, Py_ssize_t i) {
    PyObject* key = PyLong_FromSsize_t(i);
    if (!key) return nullptr;
    PyObject* r = PyObject_GetItem(self, key);
    Py_DECREF(key);
    return r;
}

}  // namespace

PyObject* build_type_object(ClassDescription& d) {
    std::vector<PyType_Slot> slots;
    if (!d.doc.empty()) slots.push_back({Py_tp_doc, const_cast<char*>(d.doc.c_str())});
    bool has_new = false, has_subscript = false;
    for (const PyType_Slot& s : d.slots) {
        slots.push_back(s);
        has_new |= s.slot == Py_tp_new;
        has_subscript |= s.slot == Py_mp_subscript;
    }
    // The tables must outlive the type: keep them in the description.
    d.methods.push_back({nullptr, nullptr, 0, nullptr});
    // Both terminators go in before data() is taken below, since push_back may move a table and
    // leave its slot pointing at freed memory.
    d.getters.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
    slots.push_back({Py_tp_methods, d.methods.data()});
    slots.push_back({Py_tp_getset, d.getters.data()});
    if (has_subscript) slots.push_back({Py_sq_item, reinterpret_cast<void*>(&sequence_item)});
    slots.push_back({Py_tp_base, reinterpret_cast<void*>(&PyBaseObject_Type)});
    // Without this slot the type would inherit object's tp_new, and Python code could create
    // instances whose fields were never set up.
    if (!has_new) slots.push_back({Py_tp_new, reinterpret_cast<void*>(&default_new)});
    slots.push_back({0, nullptr});
    // Kept for the process: some interpreters keep pointing at the name.
    std::string* full = new std::string(std::string(MODULE_PATH) + "." + d.name);
    PyType_Spec spec{full->c_str(), static_cast<int>(d.basicsize), 0, Py_TPFLAGS_DEFAULT, slots.data()};
    PyObject* type = PyType_FromSpec(&spec);
    if (!type) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        throw_pending();
    }
    return type;
}

PyObject* class_type_object(PyObject*& cell, ClassDescription& (*describe)()) {
    if (cell) return cell;
    return class_type_object(cell, describe());
}

PyObject* class_type_object(PyObject*& cell, ClassDescription& d) {
    if (cell) return cell;
    PyObject* type = nullptr;
    try {
        type = build_type_object(d);
    } catch (const PythonError&) {
        PyObject *t, *v, *tb;
        PyErr_Fetch(&t, &v, &tb);
        // The fetched value may not be an exception instance yet, and PyException_SetCause needs
        // one.
        PyErr_NormalizeException(&t, &v, &tb);
        if (v && tb) PyException_SetTraceback(v, tb);
        std::string text = "An error occurred while initializing class " + d.name;
        PyObject* err = PyObject_CallFunction(PyExc_RuntimeError, "s", text.c_str());
        if (err && v) PyException_SetCause(err, v);  // steals v
        else Py_XDECREF(v);
        Py_XDECREF(t);
        Py_XDECREF(tb);
        if (err) {
            PyErr_SetObject(PyExc_RuntimeError, err);
            Py_DECREF(err);
        }
        throw_pending();
    }
    // The build calls into the interpreter, so the cell may have been filled meanwhile. The first
    // type stays and this one is dropped.
    if (cell) {
        Py_DECREF(type);
    } else {
        cell = type;
    }
    // The cell keeps the reference; callers borrow it.
    return cell;
}

PyObject* alloc_instance(PyTypeObject* type) {
    PyObject* self = PyType_GenericAlloc(type, 0);
    if (!self && !PyErr_Occurred())
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
    if (!self) throw_pending();
    return self;
}

void free_instance(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_fn(self);
    // Dropped last, because this may be the reference that keeps the type alive.
    Py_DECREF(reinterpret_cast<PyObject*>(type));
}

}  // namespace brenzo::py
