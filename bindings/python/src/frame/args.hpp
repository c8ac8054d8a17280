// Argument parsing by declared names, and the scalar conversions of every
// parameter kind. A parameter kind is a tag type with `value_type`,
// `convert(PyObject*)` and `parse_default(text)`.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "frame/py.hpp"

namespace brenzo::py {

// A parsed text signature such as "KAMA(er_period=10, fast=2, slow=30)" or
// "update($self, value)".
struct Signature {
    std::string function;  // "KAMA" / "update"
    std::vector<std::string> names;
    std::vector<std::string> defaults;  // "" where required
    std::size_t required = 0;
    std::string text;  // the signature line as given

    static Signature parse(std::string_view text);
};

// The number of parameters a text signature names ("$self" aside), as
// Signature::parse counts them.
consteval std::size_t signature_arity(const char* text) {
    std::size_t i = 0;
    while (text[i] && text[i] != '(') ++i;
    std::size_t count = 0;
    while (text[i] && text[i] != ')') {
        ++i;  // past '(' or ','
        while (text[i] == ' ') ++i;
        const std::size_t start = i;
        while (text[i] && text[i] != ',' && text[i] != ')') ++i;
        std::size_t end = i;
        while (end > start && text[end - 1] == ' ') --end;
        const bool self = end - start == 5 && text[start] == '$' && text[start + 1] == 's' && text[start + 2] == 'e' &&
                          text[start + 3] == 'l' && text[start + 4] == 'f';
        if (end > start && !self) ++count;
    }
    return count;
}

struct ArgumentSpec {
    std::string full_name;  // "EMA.__new__()", "EMA.update()"
    const Signature* sig;
};

// Fills `slots` (one per parameter) with borrowed references or nullptr.
// The keyword dict is reachable from Python code a conversion runs (through
// the collector's referrers) and may be emptied there, so the keyword values
// are held by the answered tuple, which the caller keeps for the whole call.
[[nodiscard]] Ref parse_arguments(const ArgumentSpec& spec, PyObject* args, PyObject* kwargs, PyObject** slots);

// The same over the vectorcall convention (positional array, keyword names),
// whose values the caller holds for the whole call.
void parse_fast_arguments(const ArgumentSpec& spec, PyObject* const* args, std::size_t nargs, PyObject* kwnames,
                          PyObject** slots);

// Method flags of the fast calling convention, part of the stable ABI from 3.10
// on; older interpreters get the tuple-and-dict convention.
inline constexpr int METH_FASTCALL_KEYWORDS = 0x0080 | 0x0002;
bool fastcall_available();

// Adds the note "while processing '<name>'" to the pending exception (3.11+).
void add_argument_note(const char* name);

// The kinds of a callable's parameters, in order.
template <class... Kinds>
struct Params {
    using values = std::tuple<typename Kinds::value_type...>;
    using kinds = std::tuple<Kinds...>;
    static constexpr std::size_t count = sizeof...(Kinds);
};

// --- parameter kinds ---
struct f64 {
    using value_type = double;
    // Inline: it is on every update of a value series. A float or an int
    // converts without running Python code; any other object runs its own
    // __float__ or __index__, which may drop the last other reference to it
    // (by emptying the dict it came from), and the interpreter still reads
    // the object afterwards: it is held for the conversion.
    static double convert(PyObject* o) {
        if (PyFloat_CheckExact(o)) [[likely]]
            return PyFloat_AsDouble(o);  // cannot fail on a float
        if (PyLong_CheckExact(o)) {
            const double v = PyFloat_AsDouble(o);
            if (v == -1.0 && PyErr_Occurred()) throw_pending();
            return v;
        }
        return held(o);
    }
    static double held(PyObject* o);
    static double parse_default(std::string_view t);
};
struct usize {
    using value_type = std::size_t;
    static std::size_t convert(PyObject* o);
    static std::size_t parse_default(std::string_view t);
};
struct u32 {
    using value_type = std::uint32_t;
    static std::uint32_t convert(PyObject* o);
    static std::uint32_t parse_default(std::string_view t);
};
struct u8 {
    using value_type = std::uint8_t;
    static std::uint8_t convert(PyObject* o);
    static std::uint8_t parse_default(std::string_view t);
};
struct i32 {
    using value_type = std::int32_t;
    static std::int32_t convert(PyObject* o);
    static std::int32_t parse_default(std::string_view t);
};
struct i64 {
    using value_type = std::int64_t;
    static std::int64_t convert(PyObject* o);
    static std::int64_t parse_default(std::string_view t);
};
struct boolean {
    using value_type = bool;
    static bool convert(PyObject* o);
    static bool parse_default(std::string_view t);
};
struct str {
    using value_type = std::string;
    static std::string convert(PyObject* o);
    static std::string parse_default(std::string_view t);
};
// A parameter whose default is None: None counts as absent.
template <class Inner>
struct optional {
    using value_type = std::optional<typename Inner::value_type>;
    static value_type convert(PyObject* o) {
        if (o == Py_None) return std::nullopt;
        return Inner::convert(o);
    }
    static value_type parse_default(std::string_view t) {
        if (t == "None") return std::nullopt;
        return Inner::parse_default(t);
    }
};

// Builds a type-mismatch TypeError: "'int' object is not an instance of 'bool'".
[[noreturn]] void raise_not_instance(PyObject* value, const char* expected, bool use_qualname);

}  // namespace brenzo::py
