// The extension module: its definition and the single initialisation step,
// which adds every class in the registration order (frame/registration.hpp).
#include <deque>
#include <string>
#include <vector>

#include "frame/args.hpp"
#include "frame/errors.hpp"
#include "frame/py.hpp"
#include "frame/record.hpp"
#include "frame/registration.hpp"
#include "frame/types.hpp"

namespace brenzo::py {
namespace {

PyObject* attr_all() {
    // Created once and kept for the process; callers borrow the reference.
    static PyObject* s = PyUnicode_InternFromString("__all__");
    return s;
}

void add_to_module(PyObject* module, PyObject* name, PyObject* value) {
    PyObject* all = PyObject_GetAttr(module, attr_all());
    if (!all) {
        // Only a missing __all__ is answered with a new list, as on the first addition; another
        // error is passed on.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
        PyErr_Clear();
        all = PyList_New(0);
        if (!all) core::assertion_failed("could not create __all__", __FILE__, __LINE__);
        if (PyObject_SetAttr(module, attr_all(), all) < 0) {
            Py_DECREF(all);
            throw_pending();
        }
    }
    // PyObject_SetAttr took a reference of its own, so both paths arrive here holding one on the
    // list.
    Ref list(all);
    if (PyList_Append(all, name) < 0) {
        PyErr_Clear();
        core::assertion_failed("could not append __name__ to __all__", __FILE__, __LINE__);
    }
    if (PyObject_SetAttr(module, name, value) < 0) throw_pending();
}

// A module function from its record: a built-in bound to the module.
void add_module_function(PyObject* module, const FunctionRecord& fn) {
    // The host keeps pointing at them: kept for the process, never destroyed.
    static auto& defs = *new std::deque<PyMethodDef>;
    // A deque leaves its elements in place as it grows at the end, so pointers into earlier
    // entries stay valid; a vector would move them.
    static auto& docs = *new std::deque<std::string>;
    const Signature sig = Signature::parse(fn.signature);
    // The "--" line lets the interpreter split the signature off as __text_signature__, provided
    // the text starts with the function's own name.
    docs.push_back(std::string(fn.signature) + "\n--\n\n" + fn.doc);
    // With METH_STATIC the entry receives null as self, although the function object itself holds
    // the module.
    defs.push_back({nullptr, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn.entry)),
                    METH_VARARGS | METH_KEYWORDS | METH_STATIC, docs.back().c_str()});
    static auto& names = *new std::deque<std::string>;
    names.push_back(sig.function);
    // The parsed signature is local to this call, so ml_name points at the stored copy instead.
    defs.back().ml_name = names.back().c_str();
    Ref module_name = check(PyModule_GetNameObject(module));
    Ref f = check(PyCMethod_New(&defs.back(), module, module_name.get(), nullptr));
    Ref name = check(PyObject_GetAttrString(f.get(), "__name__"));
    add_to_module(module, name.get(), f.get());
}

// Every built class and function must stand in the registration order once:
// a class left out or registered twice is a build fault, reported loudly.
void check_registration() {
    const std::vector<std::string> faults = registration_faults(registered_names(), duplicate_names());
    if (faults.empty()) return;
    std::string text = "the registration does not match the registration order:";
    for (const std::string& f : faults) text += " " + f;
    core::assertion_failed(text, __FILE__, __LINE__);
}

void module_body(PyObject* module) {
    // Must come first: the loop below calls found.getter without a null test when an entry has
    // neither function nor record.
    check_registration();
    {
        Ref name(PyUnicode_FromString("__version__"));
        Ref value(PyUnicode_FromString(BRENZO_VERSION));
        if (!name || !value) core::assertion_failed("could not create the version strings", __FILE__, __LINE__);
        add_to_module(module, name.get(), value.get());
    }
    for (const char* entry : REGISTRATION_ORDER) {
        const Registered found = find_registered(entry);  // each one built (check_registration)
        // A function is added under the __name__ taken from its signature, a class under its entry
        // in the order.
        if (found.function) {
            add_module_function(module, *found.function);
            continue;
        }
        PyObject* type = found.record ? record_type(*found.record) : found.getter();
        Ref name(PyUnicode_FromString(entry));
        if (!name) core::assertion_failed("could not create a class name", __FILE__, __LINE__);
        add_to_module(module, name.get(), type);
    }
}

int module_exec(PyObject* module) {
    // Exceptions must not unwind into the interpreter's C code; -1 with an error set is how an
    // exec slot reports failure.
    return guarded<int>(-1, [&] {
        module_body(module);
        return 0;
    });
}

PyModuleDef_Slot MODULE_SLOTS[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&module_exec)},
    {0, nullptr},
};

// Multi-phase initialisation refuses a negative state size; 0 says the module keeps no per-module
// state.
PyModuleDef MODULE_DEF = {
    PyModuleDef_HEAD_INIT, "_brenzo", "", 0, nullptr, MODULE_SLOTS, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace brenzo::py

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__brenzo() {
    // Only the definition is answered here. The import machinery then creates the module and runs
    // module_exec from the slots, so an initialisation error appears at that later step.
    return PyModuleDef_Init(&brenzo::py::MODULE_DEF);
}
