/*
 * Binds a Python call's arguments to one slot per name of a parsed text signature, and converts
 * single Python objects and default texts to C++ scalars. The tuple-and-dict entry and the
 * vectorcall entry both clear the slots, place the positionals and then share the same helpers for
 * keywords and missing names, so their errors read alike. Slots hold borrowed references, and
 * nullptr marks a parameter the call did not give. A conversion that fails leaves through raise or
 * throw_pending, never with a half-valid value.
 */
#include "frame/args.hpp"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "frame/errors.hpp"

namespace brenzo::py {

// Every comma between the parentheses ends an item, so a default may not contain one.
// "update($self, value)" gives function "update", names {"value"}, one empty default and required
// 1.
Signature Signature::parse(std::string_view text) {
    Signature s;
    s.text = std::string(text);
    const std::size_t open = text.find('(');
    // Searching from the right keeps a ')' inside a default as part of the inner text.
    const std::size_t close = text.rfind(')');
    s.function = std::string(text.substr(0, open));
    std::string_view inner = text.substr(open + 1, close - open - 1);
    while (!inner.empty()) {
        std::size_t comma = inner.find(',');
        std::string_view item = inner.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        // "$self" gets no entry, so index i in names, defaults and the callers' slots means the
        // same parameter.
        if (!item.empty() && item != "$self") {
            std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                s.names.emplace_back(item);
                s.defaults.emplace_back();
                // check_missing looks at the first `required` names only, so parameters without a
                // default must come before those with one.
                ++s.required;
            } else {
                // Spaces are trimmed at the ends of an item but not around '=', so a signature has
                // to write "fast=2" for the name to match a keyword.
                s.names.emplace_back(item.substr(0, eq));
                s.defaults.emplace_back(item.substr(eq + 1));
            }
        }
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return s;
}

namespace {

// One name gives 'a', two give 'a' and 'b', three give 'a', 'b', and 'c'.
std::string quoted_list(const std::vector<const std::string*>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            if (names.size() == 2) out += " and ";
            else if (i + 1 == names.size()) out += ", and ";
            else out += ", ";
        }
        out += "'" + *names[i] + "'";
    }
    return out;
}

}  // namespace

namespace {

// Here n counts positional arguments only. With 1 required of 3 names and 4 given, the text ends
// "takes from 1 to 3 positional arguments but 4 were given".
[[noreturn]] void too_many(const ArgumentSpec& spec, std::size_t n) {
    const Signature& sig = *spec.sig;
    const std::size_t count = sig.names.size();
    const char* verb = n == 1 ? "was" : "were";
    if (sig.required == count)
        raise(PyExc_TypeError, format("{} takes {} positional arguments but {} {} given",
                                      {spec.full_name, std::to_string(count), std::to_string(n), verb}));
    raise(PyExc_TypeError,
          format("{} takes from {} to {} positional arguments but {} {} given",
                 {spec.full_name, std::to_string(sig.required), std::to_string(count), std::to_string(n), verb}));
}

// Stores the value without taking a reference; the callers see to it that the value outlives the
// slots.
void put_keyword(const ArgumentSpec& spec, PyObject* key, PyObject* value, PyObject** slots) {
    const Signature& sig = *spec.sig;
    const std::size_t count = sig.names.size();
    // An index equal to count means "no such name"; a key that is not a str keeps it and is
    // reported as unexpected.
    std::size_t index = count;
    if (PyUnicode_Check(key)) {
        for (std::size_t i = 0; i < count; ++i) {
            int cmp = PyUnicode_CompareWithASCIIString(key, sig.names[i].c_str());
            // A comparison that leaves an error set counts as a mismatch, and the error is cleared
            // before the next name is tried.
            if (cmp == 0 && !PyErr_Occurred()) {
                index = i;
                break;
            }
            PyErr_Clear();
        }
    }
    if (index == count)
        raise(PyExc_TypeError, format("{} got an unexpected keyword argument '{}'", {spec.full_name, str_of(key)}));
    // A slot is already filled when a positional took it: for f(a), the call f(1, a=2) finds slot
    // 0 set and fails here.
    if (slots[index])
        raise(PyExc_TypeError, format("{} got multiple values for argument '{}'", {spec.full_name, sig.names[index]}));
    slots[index] = value;
}

void check_missing(const ArgumentSpec& spec, std::size_t n, PyObject** slots) {
    const Signature& sig = *spec.sig;
    // Positionals fill the slots from the left, so n >= required proves every required slot is set
    // and the common call skips the scan.
    if (n >= sig.required) return;
    std::vector<const std::string*> missing;
    // Keywords may have filled some of the gaps. With 3 required, 1 positional and the third given
    // by keyword, only the second name is reported.
    for (std::size_t i = 0; i < sig.required; ++i)
        if (!slots[i]) missing.push_back(&sig.names[i]);
    if (!missing.empty())
        raise(PyExc_TypeError, format("{} missing {} required {} {}: ",
                                      {spec.full_name, std::to_string(missing.size()), "positional",
                                       missing.size() == 1 ? "argument" : "arguments"}) +
                                   quoted_list(missing));
}

}  // namespace

Ref parse_arguments(const ArgumentSpec& spec, PyObject* args, PyObject* kwargs, PyObject** slots) {
    const std::size_t count = spec.sig->names.size();
    // The slots are cleared before anything is placed, because put_keyword and check_missing read
    // nullptr as "not given".
    for (std::size_t i = 0; i < count; ++i) slots[i] = nullptr;
    const std::size_t n = args ? static_cast<std::size_t>(PyTuple_Size(args)) : 0;
    // This check must precede the loop below, which would otherwise write past the end of slots.
    if (n > count) too_many(spec, n);
    for (std::size_t i = 0; i < n; ++i) slots[i] = PyTuple_GetItem(args, static_cast<Py_ssize_t>(i));
    // Stays empty when the call has no keywords; the positionals are borrowed from args, which the
    // caller owns.
    Ref held;
    if (kwargs && PyDict_Size(kwargs) > 0) {
        held = Ref(PyTuple_New(PyDict_Size(kwargs)));
        if (!held) throw_pending();
        Py_ssize_t pos = 0, k = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            put_keyword(spec, key, value, slots);
            // PyTuple_SetItem takes over one reference and PyDict_Next only lends the value, so
            // the tuple needs a reference of its own.
            Py_INCREF(value);
            PyTuple_SetItem(held.get(), k++, value);
        }
    }
    check_missing(spec, n, slots);
    return held;
}

void parse_fast_arguments(const ArgumentSpec& spec, PyObject* const* args, std::size_t nargs, PyObject* kwnames,
                          PyObject** slots) {
    const std::size_t count = spec.sig->names.size();
    for (std::size_t i = 0; i < count; ++i) slots[i] = nullptr;
    if (nargs > count) too_many(spec, nargs);
    for (std::size_t i = 0; i < nargs; ++i) slots[i] = args[i];
    if (kwnames) {
        const Py_ssize_t nk = PyTuple_Size(kwnames);
        // Keyword values follow the positionals in the same array. For f(1, b=2), nargs is 1,
        // kwnames is ("b",) and the value 2 sits at args[1].
        for (Py_ssize_t k = 0; k < nk; ++k) put_keyword(spec, PyTuple_GetItem(kwnames, k), args[nargs + k], slots);
    }
    check_missing(spec, nargs, slots);
}

bool fastcall_available() { return python_at_least(3, 10); }

void add_argument_note(const char* name) {
    if (!PyErr_Occurred()) return;
    PyObject *type, *value, *tb;
    // Takes the exception out of the interpreter, which leaves no error pending while add_note is
    // called below; each path then puts it back.
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (value && tb) PyException_SetTraceback(value, tb);
    PyObject* internal = internal_error_type();
    if (internal && type && PyErr_GivenExceptionMatches(type, internal)) {
        // A failed internal check raised by Python code we ran: keep it
        // propagating as such, after a notice.
        std::fprintf(stderr, "brenzo: internal error raised while converting '%s'\n", name);
        // PyErr_Restore consumes its references and PyErr_Print clears the error after showing it.
        // The second restore therefore needs a second set of references.
        Py_XINCREF(type);
        Py_XINCREF(value);
        Py_XINCREF(tb);
        PyErr_Restore(type, value, tb);
        PyErr_Print();
        PyErr_Restore(type, value, tb);
        return;
    }
    if (python_at_least_3_11() && value) {
        std::string note = format("while processing '{}'", {name});
        // A failure to attach the note is dropped, so that it cannot replace the exception being
        // annotated.
        PyObject* r = PyObject_CallMethod(value, "add_note", "s", note.c_str());
        if (r) Py_DECREF(r);
        else PyErr_Clear();
    }
    PyErr_Restore(type, value, tb);
}

void raise_not_instance(PyObject* value, const char* expected, bool use_qualname) {
    // None is named by itself, not by its type, so the text differs from that for other objects.
    if (value == Py_None) raise(PyExc_TypeError, format("'None' is not an instance of '{}'", {expected}));
    std::string tname = type_attr(reinterpret_cast<PyObject*>(Py_TYPE(value)), use_qualname ? "__qualname__" : "__name__");
    raise(PyExc_TypeError, format("'{}' object is not an instance of '{}'", {tname, expected}));
}

// --- conversions ---

double f64::held(PyObject* o) {
    const Ref hold = Ref::borrow(o);
    const double v = PyFloat_AsDouble(o);
    // -1.0 is both the failure mark and a valid value; only a pending error tells them apart.
    if (v == -1.0 && PyErr_Occurred()) throw_pending();
    return v;
}
double f64::parse_default(std::string_view t) { return std::strtod(std::string(t).c_str(), nullptr); }

namespace {

// The value of an int, or of any other object through its __index__ alone,
// with the interpreter's TypeError for anything else: before 3.10 the
// interpreter's long conversions also took __int__, so a float was truncated
// with only a warning. The object is held while its __index__ runs.
template <class T>
T integer(PyObject* o, T (*as)(PyObject*)) {
    T v;
    // The exact check first: a type compare, where PyLong_Check is a call.
    if (PyLong_CheckExact(o) || PyLong_Check(o)) [[likely]] {
        v = as(o);
    } else {
        const Ref hold = Ref::borrow(o);
        const Ref index = check(PyNumber_Index(o));
        v = as(index.get());
    }
    // On failure `as` answers -1 cast to T, which for an unsigned T is its largest value. That can
    // also be a genuine result, hence the look at the pending error.
    if (v == static_cast<T>(-1) && PyErr_Occurred()) throw_pending();
    return v;
}

}  // namespace

// A negative int, or one too large for 64 bits, already fails inside the interpreter's conversion
// with OverflowError.
std::size_t usize::convert(PyObject* o) {
    return static_cast<std::size_t>(integer<unsigned long long>(o, PyLong_AsUnsignedLongLong));
}
std::size_t usize::parse_default(std::string_view t) {
    return static_cast<std::size_t>(std::strtoull(std::string(t).c_str(), nullptr, 10));
}

std::uint32_t u32::convert(PyObject* o) {
    std::size_t v = usize::convert(o);
    // Checked before narrowing: 4294967296 would otherwise become 0.
    if (v > 0xFFFFFFFFull) raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return static_cast<std::uint32_t>(v);
}
std::uint32_t u32::parse_default(std::string_view t) { return static_cast<std::uint32_t>(usize::parse_default(t)); }

std::uint8_t u8::convert(PyObject* o) {
    // Read as signed, so that -1 and 256 both reach the range check and get the same message.
    const long v = integer<long>(o, PyLong_AsLong);
    if (v < 0 || v > 255) raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return static_cast<std::uint8_t>(v);
}
std::uint8_t u8::parse_default(std::string_view t) { return static_cast<std::uint8_t>(usize::parse_default(t)); }

std::int32_t i32::convert(PyObject* o) {
    const long v = integer<long>(o, PyLong_AsLong);
    // Where long has 32 bits this test cannot fire, and PyLong_AsLong itself refuses larger
    // values.
    if (v < INT32_MIN || v > INT32_MAX) raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return static_cast<std::int32_t>(v);
}
std::int32_t i32::parse_default(std::string_view t) {
    return static_cast<std::int32_t>(std::strtol(std::string(t).c_str(), nullptr, 10));
}

std::int64_t i64::convert(PyObject* o) { return static_cast<std::int64_t>(integer<long long>(o, PyLong_AsLongLong)); }
std::int64_t i64::parse_default(std::string_view t) {
    return static_cast<std::int64_t>(std::strtoll(std::string(t).c_str(), nullptr, 10));
}

namespace {
// numpy's boolean scalar type and its __bool__, kept once seen: a column of
// numpy booleans then costs one call per element instead of two attribute
// lookups of the type's names. Only a static (non-heap) type is kept, whose
// __bool__ cannot be replaced afterwards.
PyObject* g_numpy_bool_type = nullptr;
// Set together with the type above, and both references are kept for the life of the process.
PyObject* g_numpy_bool_method = nullptr;

// The method comes from the type, so it is unbound and takes the object as its argument. An answer
// other than True or False itself is refused.
bool numpy_truth(PyObject* method, PyObject* o) {
    Ref r = check(PyObject_CallFunctionObjArgs(method, o, nullptr));
    if (r.get() == Py_True) return true;
    if (r.get() == Py_False) return false;
    raise_not_instance(r.get(), "bool", false);
}
}  // namespace

bool boolean::convert(PyObject* o) {
    if (o == Py_True) return true;
    if (o == Py_False) return false;
    const Ref hold = Ref::borrow(o);  // its __bool__ is Python code that may drop it
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(o));
    // A pointer compare is enough: the kept reference stops the type from being freed and its
    // address reused.
    if (type == g_numpy_bool_type) return numpy_truth(g_numpy_bool_method, o);
    const std::string module = type_attr(type, "__module__");
    const std::string name = type_attr(type, "__name__");
    if (module == "numpy" && (name == "bool_" || name == "bool")) {
        PyObject* method = PyObject_GetAttrString(type, "__bool__");
        if (!method) {
            PyErr_Clear();
            raise(PyExc_TypeError, format("object of type '{}' does not define a '__bool__' conversion", {name}));
        }
        Ref m(method);
        // Runs before the cache is filled, so a __bool__ that fails leaves nothing kept.
        const bool truth = numpy_truth(method, o);
        if (!g_numpy_bool_type && !(PyType_GetFlags(Py_TYPE(o)) & Py_TPFLAGS_HEAPTYPE)) {
            Py_INCREF(type);
            g_numpy_bool_type = type;
            g_numpy_bool_method = m.release();
        }
        return truth;
    }
    // General truthiness is not accepted: the int 1 ends here with a TypeError.
    raise_not_instance(o, "bool", false);
}
// Any text other than exactly "True" reads as false.
bool boolean::parse_default(std::string_view t) { return t == "True"; }

std::string str::convert(PyObject* o) {
    if (!PyUnicode_Check(o)) raise_not_instance(o, "str", false);
    return utf8(o);
}
std::string str::parse_default(std::string_view t) {
    // Drops the first and last character when the text opens with a quote, without decoding
    // escapes. The size test leaves a lone quote character as it is.
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'')) return std::string(t.substr(1, t.size() - 2));
    return std::string(t);
}

}  // namespace brenzo::py
