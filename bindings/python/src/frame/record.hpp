// The constant record of a class: everything the frame's generic entry points
// need to serve it. `Bind<D>` (declare.hpp) fills one per declaration; the
// entry points, argument parsing, batch orchestration, type building and repr
// are compiled once, in the frame, and reach the class only through the
// record's few function pointers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "core/ohlcv.hpp"
#include "frame/args.hpp"
#include "frame/borrow.hpp"
#include "frame/py.hpp"

namespace brenzo::py {

// How a stored constructor argument prints in a repr.
enum class ParamKind : std::uint8_t { F64, Unsigned, Signed, Bool, Str, Other };

// One constructor argument as stored in the object, for the repr.
struct Stored {
    union {
        double f;
        std::uint64_t u;
        std::int64_t i;
        bool b;
    };
    bool present;
};

// How an object prints: its class and stored arguments, the bare class name,
// the name with empty parentheses, the host's object form, or the class's own.
enum class Repr : std::uint8_t { Params, Bare, Parens, Object, Custom };
// What batch_fast runs: nothing (no batch_fast), the batch itself, or the
// state's batch_fast kernel.
enum class Fast : std::uint8_t { None, SameAsBatch, Kernel };
enum class Borrow : std::uint8_t { Read, Write };

// The object layout every class shares: the host's header, the record that
// built the object (null while no constructor has run), the borrow flag, the
// stored arguments and then the class's state at `state_offset`.
struct InstanceHead {
    PyObject ob_base;
    const struct ClassRecord* rec;
    BorrowFlag flag;
};

// The columns of one batch call, as views that stay valid until it returns.
struct Columns {
    static constexpr std::size_t MAX = 8;
    const void* data[MAX];
    std::size_t n;

    const double* f64(std::size_t i) const { return static_cast<const double*>(data[i]); }
    const std::int64_t* i64(std::size_t i) const { return static_cast<const std::int64_t*>(data[i]); }
    const bool* flags(std::size_t i) const { return static_cast<const bool*>(data[i]); }
};

// What a batch column holds; the frame reads each kind by one road:
// F64 through the column reader (in place, buffer or sequence), I64 as
// integers (timestamps), Items and Flags element by element from any
// sequence (floats; bools that must be Python or numpy booleans).
enum class ColumnKind : std::uint8_t { F64, I64, Items, Flags };

// Where a batch writes: a fixed block of n rows, or a growing list of rows
// (bar builders answer as many rows as bars they complete).
struct RowSink;

using RowsFn = core::Status (*)(void* state, const Columns& cols, double* out, bool fast);
using GrowRowsFn = core::Status (*)(void* state, const Columns& cols, RowSink& sink);
using ObjectBatchFn = PyObject* (*)(void* state, PyObject* const* slots, const struct ClassRecord& rec, bool fast);

// A method of the class's own: PyCFunction shapes by flags; `signature` for a
// method with arguments ("push($self, price, size)"), else its name.
struct MethodRecord {
    const char* name;
    const char* signature;
    const char* doc;
    int flags;
    PyCFunction fn;
    // Methods with arguments: kept in their own type, since the cast to
    // PyCFunction cannot happen in a constant expression.
    PyCFunctionWithKeywords fn_with_keywords = nullptr;
};

// A module function: its text signature, docstring and entry.
struct FunctionRecord {
    const char* signature;
    const char* doc;
    PyObject* (*entry)(PyObject* module, PyObject* args, PyObject* kwargs);
};

struct GetterRecord {
    const char* name;
    const char* doc;
    PyObject* (*get)(const void* state);
};

// The signatures and argument specs of a class, parsed on first use. Made in
// its slot and never destroyed (see `RuntimeSlot`).
struct ClassRuntime {
    bool parsed = false;
    Signature cls, update, batch, batch_fast;
    ArgumentSpec cls_spec, update_spec, batch_spec, batch_fast_spec;
    PyObject* type = nullptr;
};

// Static room for a class's runtime, made there by the first use and kept for
// the process. The slot itself has no destructor: a static object with one
// would free its memory at exit while daemon threads of the interpreter may
// still run. Calls reach the runtime at a fixed offset, with no load between.
struct RuntimeSlot {
    alignas(ClassRuntime) unsigned char bytes[sizeof(ClassRuntime)];
    bool made;
};
static_assert(std::is_trivially_destructible_v<RuntimeSlot>);

struct ClassRecord {
    // texts
    const char* signature;         // "KAMA(er_period=10, fast=2, slow=30)"
    const char* name_text;         // name() answer; nullptr: the class name
    const char* docstring;
    const char* update_signature;  // nullptr: the class has no update
    const char* update_doc;
    const char* batch_signature;   // nullptr: the class has no batch
    const char* batch_doc;
    const char* batch_fast_doc;
    const char* unequal;           // ValueError text for columns of unequal length
    const char* unequal_last;      // the text when only the last column differs; nullptr: unequal
    // shape
    std::uint8_t columns;          // batch columns
    ColumnKind column_kinds[Columns::MAX];
    std::uint16_t width;           // batch output columns
    std::size_t (*width_of)(const void* state);  // or the width the object sets
    Fast fast;
    Repr repr;
    bool readiness;                // has is_ready and warmup_period
    bool indicator;                // has update, batch, reset and name
    std::uint8_t param_count;
    ParamKind param_kinds[16];
    std::size_t state_offset;
    std::size_t basicsize;
    // the class's code
    void (*create)(void* state, Stored* stored, PyObject* const* slots, const Signature& sig);
    void (*destroy)(void* state);
    // The update method in the vectorcall shape (self, args, nargs, kwnames);
    // the tuple entry of older interpreters calls it with the parsed slots.
    PyObject* (*update)(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
    RowsFn rows;                   // fixed rows: n x width
    GrowRowsFn grow_rows;          // or rows as they come
    ObjectBatchFn object_batch;    // or a batch over columns of objects, read by the class's input kind
    void (*reset)(void* state);
    bool (*is_ready)(const void* state);
    std::size_t (*warmup)(const void* state);
    std::string (*repr_custom)(const void* state, const Stored* stored);
    const GetterRecord* getters;
    std::size_t getter_count;
    const MethodRecord* methods;   // the class's own methods, ending in a null name
    PyObject* (*tp_new)(PyTypeObject*, PyObject*, PyObject*);
    RuntimeSlot* runtime;          // the class's runtime, made by its first use
};

inline InstanceHead* head(PyObject* self) { return reinterpret_cast<InstanceHead*>(self); }
inline Stored* stored_of(PyObject* self) {
    return reinterpret_cast<Stored*>(reinterpret_cast<char*>(self) + sizeof(InstanceHead));
}
inline void* state_of(PyObject* self, const ClassRecord& rec) {
    return reinterpret_cast<char*>(self) + rec.state_offset;
}

// The runtime of a record, made on first use (its signatures maybe not parsed yet).
ClassRuntime& runtime_cell(const ClassRecord& rec);
// The parsed signatures and specs of a record (parsed on first use).
const ClassRuntime& runtime_of(const ClassRecord& rec);
// The runtime of a record that has an instance, whose construction parsed it.
inline const ClassRuntime& parsed_runtime(const ClassRecord& rec) {
    return *std::launder(reinterpret_cast<const ClassRuntime*>(rec.runtime->bytes));
}

// The record of an object, or TypeError "<Class> object is not initialized"
// for one that no constructor built.
const ClassRecord& record_of(PyObject* self);
[[noreturn, gnu::cold]] void not_initialized(PyObject* self);

// The type object of a record, built on first use.
PyObject* record_type(const ClassRecord& rec);

// The generic constructor every class's tp_new forwards to.
PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs, const ClassRecord& rec);

// Registration of every built class and module function by name.
bool register_record(const ClassRecord* rec);
bool register_function(const FunctionRecord* fn);

// Adds a note "while processing '<name>'" to the pending exception and throws.
[[noreturn]] void argument_failed(const Signature& sig, std::size_t index);

}  // namespace brenzo::py
