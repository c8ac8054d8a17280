// The generic entry points every class's type object carries: constructor,
// deallocator, batch, reset, name, readiness, getters, repr and the tuple
// entry of update on interpreters without the vectorcall convention. Each
// reaches the class only through its record; update itself is the class's
// own method (declare.hpp), which the record names.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/batch.hpp"
#include "frame/convert.hpp"
#include "frame/errors.hpp"
#include "frame/record.hpp"
#include "frame/repr.hpp"
#include "frame/types.hpp"

namespace brenzo::py {

// ---- signatures, parsed once ----

ClassRuntime& runtime_cell(const ClassRecord& rec) {
    // The slot is raw storage inside the record, so the runtime is built in place on first
    // request. The flag is set only after the constructor returns, and a throwing constructor
    // therefore leaves the slot to be tried again.
    RuntimeSlot& slot = *rec.runtime;
    if (!slot.made) {
        ::new (slot.bytes) ClassRuntime;
        slot.made = true;
    }
    // The byte array and the object built in it have different types, so launder is needed to get
    // a usable pointer to the object.
    return *std::launder(reinterpret_cast<ClassRuntime*>(slot.bytes));
}

// Parses a record's signatures on first use and returns the cached result afterwards. The specs
// hold pointers to sibling members of the same runtime, so a ClassRuntime must stay where it was
// built and must not be copied out.
const ClassRuntime& runtime_of(const ClassRecord& rec) {
    ClassRuntime& rt = runtime_cell(rec);
    if (rt.parsed) return rt;
    rt.cls = Signature::parse(rec.signature);
    const std::string& name = rt.cls.function;
    rt.cls_spec = {name + ".__new__()", &rt.cls};
    if (rec.update_signature) {
        rt.update = Signature::parse(rec.update_signature);
        rt.update_spec = {name + ".update()", &rt.update};
    }
    if (rec.batch_signature) {
        rt.batch = Signature::parse(rec.batch_signature);
        rt.batch_spec = {name + ".batch()", &rt.batch};
        // The fast variant shares the parameters of batch and differs only in its name. The text
        // is rebuilt from the first parenthesis on, so "batch(x)" becomes "batch_fast(x)"; a text
        // without a parenthesis makes substr throw.
        rt.batch_fast = rt.batch;
        rt.batch_fast.function = "batch_fast";
        rt.batch_fast.text = "batch_fast" + rt.batch.text.substr(rt.batch.text.find('('));
        rt.batch_fast_spec = {name + ".batch_fast()", &rt.batch_fast};
    }
    // Set last, so an exception from any parse above leaves the runtime unparsed and the next call
    // starts over.
    rt.parsed = true;
    return rt;
}

// The name comes from the object's actual type, so an instance of a Python subclass is reported
// under the subclass's name.
void not_initialized(PyObject* self) {
    std::string name = type_attr(reinterpret_cast<PyObject*>(Py_TYPE(self)), "__name__");
    raise(PyExc_TypeError, name + " object is not initialized");
}

// A null record marks an object whose construction never finished, as construct stores the record
// last. The dereference at the end depends on not_initialized leaving by exception.
const ClassRecord& record_of(PyObject* self) {
    const ClassRecord* rec = head(self)->rec;
    if (!rec) [[unlikely]]
        not_initialized(self);
    return *rec;
}

// Expects a Python exception to be pending already: it adds the parameter's name to that error and
// then throws it. The index counts positions in sig.names.
void argument_failed(const Signature& sig, std::size_t index) {
    add_argument_note(sig.names[index].c_str());
    throw_pending();
}

// ---- construction and release ----

PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs, const ClassRecord& rec) {
    // CPython reads a null result as "exception set", so nullptr is the value handed to guarded
    // for the failing case, here and in the other entries.
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRuntime& rt = runtime_of(rec);
        // Uninitialized until parse_arguments fills it. A class signature may name at most 32
        // parameters.
        PyObject* slots[32];
        // Held in a named variable so that it lives past the create call, which still reads the
        // slots.
        const Ref kept = parse_arguments(rt.cls_spec, args, kwargs, slots);
        PyObject* self = alloc_instance(type);
        Ref guard(self);  // a refused argument frees the object unbuilt
        new (&head(self)->flag) BorrowFlag(0);
        rec.create(state_of(self, rec), stored_of(self), slots, rt.cls);
        // Stored only once create has succeeded. If create throws, the guard drops the object, and
        // dealloc finds a null record and does not destroy a state that was never built. This
        // needs alloc_instance to deliver the record pointer as null.
        head(self)->rec = &rec;
        return guard.release();
    });
}

// The state is reached through the instance's memory, so it has to be destroyed before that memory
// is freed.
static void dealloc(PyObject* self) {
    if (const ClassRecord* rec = head(self)->rec) rec->destroy(state_of(self, *rec));
    free_instance(self);
}

// ---- update ----

// Interpreters without the vectorcall convention: the tuple and dict parsed
// into slots, which the class's update takes as its positional arguments (an
// absent optional one as null).
static PyObject* update_tuple(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        const ClassRuntime& rt = parsed_runtime(rec);
        PyObject* slots[16];
        const Ref kept = parse_arguments(rt.update_spec, args, kwargs, slots);
        // The count is that of all declared parameters, not of those the caller gave: an update
        // with three parameters, the last optional and omitted, still passes 3. The null stands
        // for no keyword names, since parsing has already placed keywords in their slots.
        return rec.update(self, slots, static_cast<Py_ssize_t>(rt.update.names.size()), nullptr);
    });
}

// ---- batch ----

template <bool Fast>
static PyObject* batch_fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        const ClassRuntime& rt = parsed_runtime(rec);
        PyObject* slots[Columns::MAX];
        // The spec is chosen by entry so that it carries the name of the method actually called.
        // The count needs no masking, as METH_FASTCALL passes a plain number of positional
        // arguments.
        parse_fast_arguments(Fast ? rt.batch_fast_spec : rt.batch_spec, args, static_cast<std::size_t>(nargs),
                             kwnames, slots);
        // Taken after parsing, so arguments that are refused never touch the flag, and held until
        // run_batch has returned because the run works on the instance's state.
        WriteBorrow borrow(head(self)->flag);
        // Plain Fast is the template's bool, while Fast::Kernel names the enumeration, because
        // lookup before :: ignores non-types. A class whose fast value is neither None nor Kernel
        // still has batch_fast, but it runs the same path as batch.
        return run_batch(state_of(self, rec), rec, slots, Fast && rec.fast == Fast::Kernel);
    });
}

// Counterpart of batch_fastcall for the tuple-and-dict convention. The two must agree in
// everything after parsing, or results would depend on the interpreter's version.
template <bool Fast>
static PyObject* batch_tuple(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        const ClassRuntime& rt = parsed_runtime(rec);
        PyObject* slots[Columns::MAX];
        const Ref kept = parse_arguments(Fast ? rt.batch_fast_spec : rt.batch_spec, args, kwargs, slots);
        WriteBorrow borrow(head(self)->flag);
        return run_batch(state_of(self, rec), rec, slots, Fast && rec.fast == Fast::Kernel);
    });
}

// ---- the methods without arguments ----

static PyObject* reset(PyObject* self, PyObject*) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        // Reset changes the state, hence the exclusive borrow, where the query methods below take
        // a shared one.
        WriteBorrow borrow(head(self)->flag);
        rec.reset(state_of(self, rec));
        return none();
    });
}

static PyObject* name(PyObject* self, PyObject*) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        ReadBorrow borrow(head(self)->flag);
        // A name text in the record takes precedence; without one, the function name from the
        // class signature is used.
        if (rec.name_text) return to_python(rec.name_text);
        return to_python(parsed_runtime(rec).cls.function);
    });
}

static PyObject* is_ready(PyObject* self, PyObject*) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        ReadBorrow borrow(head(self)->flag);
        return to_python(rec.is_ready(state_of(self, rec)));
    });
}

static PyObject* warmup_period(PyObject* self, PyObject*) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        ReadBorrow borrow(head(self)->flag);
        return to_python(rec.warmup(state_of(self, rec)));
    });
}

// One function serves every getter of every class: describe puts the GetterRecord in the closure
// pointer, and the cast here restores the const removed there.
static PyObject* get(PyObject* self, void* closure) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        ReadBorrow borrow(head(self)->flag);
        return static_cast<const GetterRecord*>(closure)->get(state_of(self, rec));
    });
}

// ---- repr ----

static std::string stored_text(ParamKind kind, const Stored& s) {
    // Checked before the kind, so an absent value prints as None whatever its type, and the value
    // fields are read only when present.
    if (!s.present) return "None";
    switch (kind) {
        case ParamKind::F64: return repr_float(s.f);
        case ParamKind::Unsigned: return std::to_string(s.u);
        case ParamKind::Signed: return std::to_string(s.i);
        case ParamKind::Bool: return s.b ? "True" : "False";
        // Text and other kinds have no printable value here and show as a question mark, so a
        // class with such parameters needs Repr::Custom to display them.
        case ParamKind::Str:
        case ParamKind::Other: break;
    }
    return "?";
}

static PyObject* repr(PyObject* self) {
    return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        const ClassRecord& rec = record_of(self);
        ReadBorrow borrow(head(self)->flag);
        const std::string& cls = parsed_runtime(rec).cls.function;
        switch (rec.repr) {
            case Repr::Custom: return to_python(rec.repr_custom(state_of(self, rec), stored_of(self)));
            case Repr::Bare: return to_python(cls);
            case Repr::Parens: return to_python(cls + "()");
            default: break;
        }
        const Signature& sig = parsed_runtime(rec).cls;
        std::string s = cls + "(";
        const Stored* stored = stored_of(self);
        // Names, kinds and stored values are read by the same index, so the record must list its
        // kinds in signature order and param_count must not exceed the number of names. Two
        // parameters, 14 and an absent one, give "Cls(period=14, scale=None)" for names period and
        // scale.
        for (std::size_t i = 0; i < rec.param_count; ++i)
            s += (i ? ", " : "") + sig.names[i] + "=" + stored_text(rec.param_kinds[i], stored[i]);
        return to_python(s + ")");
    });
}

// ---- the type object ----

static ClassDescription describe(const ClassRecord& rec) {
    // Forces the parse, since the texts used below come from the runtime.
    const ClassRuntime& rt = runtime_of(rec);
    ClassDescription d;
    d.name = rt.cls.function;
    // CPython splits a docstring of this form at the "--" line: the part before it becomes
    // __text_signature__ and the rest __doc__.
    d.doc = rt.cls.text + "\n--\n\n" + (rec.docstring ? rec.docstring : "");
    d.basicsize = rec.basicsize;
    auto doc_of = [](const std::string& sig, const char* doc) { return sig + "\n--\n\n" + (doc ? doc : ""); };
    auto noargs = [&](const char* n, const char* doc = "") {
        return doc_of(std::string(n) + "($self)", doc);
    };
    // Going through void (*)() avoids the compiler's warning about incompatible function types.
    // The cast hides the real parameters, so the flags stored beside each pointer must match the
    // function's true convention.
    auto cast = [](auto fn) { return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)); };
    // The vectorcall convention skips building an argument tuple per call;
    // interpreters before 3.10 get the tuple-and-dict entry.
    const bool fastcall = fastcall_available();
    // Must follow the same fastcall test as the function pointers below; a mismatch would make
    // CPython call them with the wrong arguments.
    const int flags = fastcall ? METH_FASTCALL_KEYWORDS : (METH_VARARGS | METH_KEYWORDS);
    if (rec.update)
        d.methods.push_back({"update", fastcall ? cast(rec.update) : cast(&update_tuple), flags,
                             d.keep(doc_of(rt.update.text, rec.update_doc))});
    if (rec.indicator) {
        d.methods.push_back({"batch", fastcall ? cast(&batch_fastcall<false>) : cast(&batch_tuple<false>), flags,
                             d.keep(doc_of(rt.batch.text, rec.batch_doc))});
        if (rec.fast != Fast::None)
            d.methods.push_back({"batch_fast", fastcall ? cast(&batch_fastcall<true>) : cast(&batch_tuple<true>),
                                 flags, d.keep(doc_of(rt.batch_fast.text, rec.batch_fast_doc))});
        d.methods.push_back({"reset", &reset, METH_NOARGS, d.keep(noargs("reset"))});
        d.methods.push_back({"name", &name, METH_NOARGS, d.keep(noargs("name"))});
    }
    if (rec.readiness) {
        d.methods.push_back({"is_ready", &is_ready, METH_NOARGS, d.keep(noargs("is_ready"))});
        d.methods.push_back({"warmup_period", &warmup_period, METH_NOARGS, d.keep(noargs("warmup_period"))});
    }
    // The method table ends at an entry with a null name, and a null table counts as empty.
    for (const MethodRecord* m = rec.methods; m && m->name; ++m) {
        std::string doc;
        // A static method receives no instance, so its signature omits $self; the record's own
        // signature and doc are not used for it.
        if (m->flags & METH_STATIC) doc = std::string(m->name) + "()\n--\n\n";
        else if (m->signature) doc = doc_of(m->signature, m->doc);
        else doc = noargs(m->name, m->doc);
        d.methods.push_back({m->name, m->fn_with_keywords ? cast(m->fn_with_keywords) : m->fn, m->flags, d.keep(doc)});
    }
    for (std::size_t i = 0; i < rec.getter_count; ++i) {
        const GetterRecord& g = rec.getters[i];
        d.getters.push_back({g.name, &get, nullptr, g.doc, const_cast<GetterRecord*>(&g)});
    }
    // The record supplies its own tp_new because construct takes a fourth argument, the record,
    // that CPython's convention has no place for.
    d.slots.push_back({Py_tp_new, reinterpret_cast<void*>(rec.tp_new)});
    d.slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)});
    // With Repr::Object the slot stays unset and the type inherits the repr of its base.
    if (rec.repr != Repr::Object) d.slots.push_back({Py_tp_repr, reinterpret_cast<void*>(&repr)});
    return d;
}

// Uses runtime_cell rather than runtime_of, as a cached type can be returned without the
// signatures; describe parses them when the type has yet to be made.
PyObject* record_type(const ClassRecord& rec) {
    ClassRuntime& rt = runtime_cell(rec);
    if (rt.type) return rt.type;
    // The description's tables must outlive the type: it is kept for the process.
    static auto& descriptions = *new std::map<const ClassRecord*, ClassDescription>;
    // Map nodes do not move when others are inserted, so the addresses of earlier descriptions
    // stay valid as more classes are added.
    auto [it, fresh] = descriptions.try_emplace(&rec);
    if (fresh) it->second = describe(rec);
    return class_type_object(rt.type, it->second);
}

// ---- registration ----

namespace {

struct Registry {
    std::map<std::string, const ClassRecord*> classes;
    std::map<std::string, TypeGetter> getters;
    std::map<std::string, const FunctionRecord*> functions;
    std::vector<std::string> duplicates;
};
// Never destroyed, as every table the module's types point into.
Registry& registry() {
    // Created on first use, so records can register during static initialization in whatever order
    // the translation units run.
    static Registry& r = *new Registry;
    return r;
}

// Takes everything before the first parenthesis, so "f(a, b)" gives "f"; a signature without one
// is used whole.
std::string name_of(const char* signature) {
    const char* open = std::strchr(signature, '(');
    return std::string(signature, open ? static_cast<std::size_t>(open - signature) : std::strlen(signature));
}

// Classes, getters and functions share one set of names, so a function clashes with a class of the
// same name.
bool known(const std::string& name) {
    const Registry& r = registry();
    return r.classes.count(name) || r.getters.count(name) || r.functions.count(name);
}

}  // namespace

// A clash is noted rather than raised. Within one kind the later record replaces the earlier;
// across kinds both stay, and find_registered decides which is seen. The constant result lets the
// call initialize a namespace-scope variable.
bool register_record(const ClassRecord* rec) {
    std::string name = name_of(rec->signature);
    if (known(name)) registry().duplicates.push_back(name);
    registry().classes[name] = rec;
    return true;
}

bool register_function(const FunctionRecord* fn) {
    std::string name = name_of(fn->signature);
    if (known(name)) registry().duplicates.push_back(name);
    registry().functions[name] = fn;
    return true;
}

bool register_class_getter(const char* name, TypeGetter getter) {
    if (known(name)) registry().duplicates.push_back(name);
    registry().getters[name] = getter;
    return true;
}

// Looks in classes, then getters, then functions, so a class hides a function of the same name. An
// unknown name gives an empty result.
Registered find_registered(const std::string& name) {
    const Registry& r = registry();
    if (auto it = r.classes.find(name); it != r.classes.end()) return {it->second, nullptr, nullptr};
    if (auto it = r.getters.find(name); it != r.getters.end()) return {nullptr, it->second, nullptr};
    if (auto it = r.functions.find(name); it != r.functions.end()) return {nullptr, nullptr, it->second};
    return {};
}

// Sorted within each kind but not overall, and a name registered under two kinds appears twice.
std::vector<std::string> registered_names() {
    std::vector<std::string> out;
    const Registry& r = registry();
    for (const auto& [n, _] : r.classes) out.push_back(n);
    for (const auto& [n, _] : r.getters) out.push_back(n);
    for (const auto& [n, _] : r.functions) out.push_back(n);
    return out;
}

// Holds one entry per repeated registration, so a name registered three times is listed twice. The
// reference is to the live list, which later registrations can extend.
const std::vector<std::string>& duplicate_names() { return registry().duplicates; }

}  // namespace brenzo::py
