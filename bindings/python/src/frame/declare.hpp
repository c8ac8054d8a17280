// The declarative class frame. A class is one declaration struct:
//
//   struct SmaClass {
//       using State = core::Sma;                       // the core indicator
//       static constexpr const char* signature = "SMA(period)";
//       using Params = py::Params<usize>;              // constructor kinds
//       static constexpr auto getters = std::tuple{Getter{"period", &State::period}};
//   };
//   BRENZO_CLASS(SmaClass)
//
// and everything else (entry points, argument specs, docs, the type spec)
// comes from it. Optional members of a declaration, with their defaults:
//
//   create(values...)           -> core::Result<State>   State::create(values...)
//   name_text                   class name               text answered by name()
//   docstring                   ""                       class docstring
//   repr_style                  Repr::Params             Bare, Parens, Default, Custom (repr(inst))
//   update_signature            "update($self, value)"   ("update($self, candle)" for Params<candle>)
//   using Update = Params<...>  Params<f64>              kinds of update's arguments
//   update(State&, values...)   State::update(values...)
//   batch_signature             "batch($self, prices)"   every batch argument is a column
//   batch_width                 1                        >1 answers a Matrix (n, width)
//   batch_unequal               (none)                   ValueError text for unequal columns
//   batch(State&, cols, out)    State::batch(...)        see run_batch below
//   candle_batch                (absent)                 true: batch joins its named columns
//                                                        into validated candles fed to update
//   fast                        Fast::None               Fast::Batch runs batch; Fast::Kernel State::batch_fast
//   batch_doc / batch_fast_doc / update_doc   ""          method docstrings
//   readiness                   true                     false: no is_ready / warmup_period
//   getters                     std::tuple{}             Getter{"name", callable(const State&)}
//   methods                     std::tuple{}             Method<...>/StaticFactory entries
#pragma once
#include <array>
#include <concepts>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/candle_batch.hpp"
#include "core/traits.hpp"
#include "frame/args.hpp"
#include "frame/arrays.hpp"
#include "frame/borrow.hpp"
#include "frame/candles.hpp"
#include "frame/columns.hpp"
#include "frame/convert.hpp"
#include "frame/errors.hpp"
#include "frame/matrix.hpp"
#include "frame/repr.hpp"
#include "frame/types.hpp"

namespace brenzo::py {

template <class... Kinds>
struct Params {
    using values = std::tuple<typename Kinds::value_type...>;
    using kinds = std::tuple<Kinds...>;
    static constexpr std::size_t count = sizeof...(Kinds);
};

enum class Repr { Params, Bare, Parens, Default, Custom };
enum class Fast { None, Batch, Kernel };
enum class Borrow { Read, Write };

template <class F>
struct Getter {
    const char* name;
    F fn;
};
template <class F>
Getter(const char*, F) -> Getter<F>;

// A method without arguments: fn(State&) for writers, fn(const State&) for readers.
template <Borrow B, class F>
struct Method {
    static constexpr Borrow borrow_mode = B;
    const char* name;
    F fn;
    const char* doc = "";
};
template <class F>
constexpr Method<Borrow::Write, F> writer(const char* name, F fn, const char* doc = "") {
    return {name, fn, doc};
}
template <class F>
constexpr Method<Borrow::Read, F> reader(const char* name, F fn, const char* doc = "") {
    return {name, fn, doc};
}

// A static constructor with fixed parameters: fn() -> the Params values tuple.
template <class F>
struct StaticFactory {
    const char* name;
    F fn;
};
template <class F>
StaticFactory(const char*, F) -> StaticFactory<F>;

// Writes one answer of `update` as a row of a column result (NaN for none).
inline void write_row(double* row, double v) { row[0] = v; }
inline void write_row(double* row, const std::optional<double>& v) { row[0] = v ? *v : core::NO_VALUE; }
template <std::size_t W>
void write_row(double* row, const std::optional<std::array<double, W>>& v) {
    for (std::size_t j = 0; j < W; ++j) row[j] = v ? (*v)[j] : core::NO_VALUE;
}
template <std::size_t W>
void write_row(double* row, const std::array<std::optional<double>, W>& v) {
    for (std::size_t j = 0; j < W; ++j) row[j] = v[j] ? *v[j] : core::NO_VALUE;
}
template <std::size_t W>
void write_row(double* row, const std::array<double, W>& v) {
    for (std::size_t j = 0; j < W; ++j) row[j] = v[j];
}

namespace detail {

template <class K>
constexpr bool adds_note() {
    if constexpr (requires { K::adds_note; }) return K::adds_note;
    else return true;
}

// Converts the parsed slots by kind, taking the signature's defaults for
// absent optional parameters.
template <class P, std::size_t... I>
typename P::values convert_slots(PyObject** slots, const Signature& sig, std::index_sequence<I...>) {
    using Kinds = typename P::kinds;
    [[maybe_unused]] auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        using K = std::tuple_element_t<J, Kinds>;
        if (!slots[J]) return K::parse_default(sig.defaults[J]);
        try {
            return K::convert(slots[J]);
        } catch (const PythonError&) {
            if constexpr (adds_note<K>()) add_argument_note(sig.names[J].c_str());
            throw;
        }
    };
    // Braced init keeps the conversions in parameter order.
    return typename P::values{one(std::integral_constant<std::size_t, I>{})...};
}

template <class P>
typename P::values convert_slots(PyObject** slots, const Signature& sig) {
    return convert_slots<P>(slots, sig, std::make_index_sequence<P::count>{});
}

template <class T>
struct is_tuple : std::false_type {};
template <class... T>
struct is_tuple<std::tuple<T...>> : std::true_type {};

}  // namespace detail

template <class D>
struct Bind {
    using State = typename D::State;
    using P = typename D::Params;
    using Values = typename P::values;

    struct Instance {
        PyObject ob_base;
        State state;
        Values params;
        BorrowFlag flag;
    };
    static Instance* inst(PyObject* self) { return reinterpret_cast<Instance*>(self); }

    // ---- declaration defaults ----
    static const Signature& class_sig() {
        static const Signature s = Signature::parse(D::signature);
        return s;
    }
    static const std::string& class_name() { return class_sig().function; }
    static constexpr Repr repr_style() {
        if constexpr (requires { D::repr_style; }) return D::repr_style;
        else return Repr::Params;
    }
    static constexpr Fast fast_mode() {
        if constexpr (requires { D::fast; }) return D::fast;
        else return Fast::None;
    }
    static constexpr bool readiness() {
        if constexpr (requires { D::readiness; }) return D::readiness;
        else return true;
    }
    static constexpr std::size_t batch_width() {
        if constexpr (requires { D::batch_width; }) return D::batch_width;
        else return 1;
    }
    static const Signature& update_sig() {
        static const Signature s = [] {
            if constexpr (requires { D::update_signature; }) return Signature::parse(D::update_signature);
            else if constexpr (std::is_same_v<UpdateParams, Params<candle>>) return Signature::parse("update($self, candle)");
            else return Signature::parse("update($self, value)");
        }();
        return s;
    }
    using UpdateParams = decltype([] {
        if constexpr (requires { typename D::Update; }) return typename D::Update{};
        else return Params<f64>{};
    }());
    static const Signature& batch_sig() {
        static const Signature s = [] {
            if constexpr (requires { D::batch_signature; }) return Signature::parse(D::batch_signature);
            else return Signature::parse("batch($self, prices)");
        }();
        return s;
    }
    static const Signature& batch_fast_sig() {
        static const Signature s = [] {
            Signature b = batch_sig();
            b.function = "batch_fast";
            b.text = "batch_fast" + b.text.substr(b.text.find('('));
            return b;
        }();
        return s;
    }
    static constexpr std::size_t getter_count() {
        if constexpr (requires { D::getters; }) return std::tuple_size_v<std::remove_cvref_t<decltype(D::getters)>>;
        else return 0;
    }
    static constexpr std::size_t method_count() {
        if constexpr (requires { D::methods; }) return std::tuple_size_v<std::remove_cvref_t<decltype(D::methods)>>;
        else return 0;
    }

    // ---- construction ----
    static core::Result<State> create(const Values& v) {
        return std::apply(
            [](const auto&... a) {
                if constexpr (requires { D::create(a...); }) return D::create(a...);
                else return State::create(a...);
            },
            v);
    }

    static PyObject* make_instance(PyTypeObject* type, Values values) {
        State state = unwrap(create(values));
        PyObject* self = alloc_instance(type);
        Instance* o = inst(self);
        new (&o->state) State(std::move(state));
        new (&o->params) Values(std::move(values));
        new (&o->flag) BorrowFlag(0);
        return self;
    }

    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
        return guarded<PyObject*>(nullptr, [&] {
            static const ArgumentSpec spec{class_name() + ".__new__()", &class_sig()};
            PyObject* slots[P::count + 1];
            parse_arguments(spec, args, kwargs, slots);
            return make_instance(type, detail::convert_slots<P>(slots, class_sig()));
        });
    }

    static void tp_dealloc(PyObject* self) {
        Instance* o = inst(self);
        o->state.~State();
        o->params.~Values();
        o->flag.~BorrowFlag();
        free_instance(self);
    }

    // ---- methods ----
    static const ArgumentSpec& update_spec() {
        static const ArgumentSpec spec{class_name() + ".update()", &update_sig()};
        return spec;
    }
    static PyObject* update_body(PyObject* self, PyObject** slots) {
        Instance* o = inst(self);
        WriteBorrow borrow(o->flag);
        auto values = detail::convert_slots<UpdateParams>(slots, update_sig());
        return std::apply(
            [&](auto&... a) -> PyObject* {
                if constexpr (requires { D::update(o->state, a...); }) {
                    using R = decltype(D::update(o->state, a...));
                    if constexpr (std::is_void_v<R>) {
                        D::update(o->state, a...);
                        return none();
                    } else {
                        return to_python(D::update(o->state, a...));
                    }
                } else {
                    return to_python(o->state.update(a...));
                }
            },
            values);
    }
    static PyObject* m_update(PyObject* self, PyObject* args, PyObject* kwargs) {
        return guarded<PyObject*>(nullptr, [&] {
            PyObject* slots[UpdateParams::count + 1];
            parse_arguments(update_spec(), args, kwargs, slots);
            return update_body(self, slots);
        });
    }
    static PyObject* m_update_fast(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded<PyObject*>(nullptr, [&] {
            PyObject* slots[UpdateParams::count + 1];
            parse_fast_arguments(update_spec(), args, static_cast<std::size_t>(nargs), kwnames, slots);
            return update_body(self, slots);
        });
    }

    // Candle classes: the batch columns, named open/high/low/close/volume in
    // the batch signature, are joined row by row into candles that pass the
    // candle rules just before `update` takes them.
    template <std::size_t K>
    static core::Status candle_batch(State& s, const std::array<std::span<const double>, K>& cols, double* out) {
        static const std::array<int, K> fields = [] {
            std::array<int, K> f{};
            static constexpr const char* names[] = {"open", "high", "low", "close", "volume"};
            for (std::size_t i = 0; i < K; ++i) {
                f[i] = -1;
                for (int j = 0; j < 5; ++j)
                    if (batch_sig().names[i] == names[j]) f[i] = j;
            }
            return f;
        }();
        core::CandleColumns cc;
        cc.n = cols[0].size();
        const double** slot[] = {&cc.open, &cc.high, &cc.low, &cc.close, &cc.volume};
        for (std::size_t i = 0; i < K; ++i)
            if (fields[i] >= 0) *slot[fields[i]] = cols[i].data();
        constexpr std::size_t W = batch_width();
        return core::candle_batch_rows(cc, [&](const core::Candle& c, std::size_t i) {
            write_row(out + i * W, s.update(c));
        });
    }

    template <std::size_t K>
    static auto run_batch(State& s, const std::array<std::span<const double>, K>& cols, double* out,
                          std::size_t out_len, bool fast) {
        if constexpr (requires { D::batch(s, cols, out, out_len, fast); }) {
            return D::batch(s, cols, out, out_len, fast);
        } else if constexpr (requires { D::candle_batch; }) {
            return candle_batch<K>(s, cols, out);
        } else if constexpr (K == 1) {
            if constexpr (fast_mode() == Fast::Kernel) {
                if (fast) return s.batch_fast(cols[0].data(), cols[0].size(), out, out_len);
            }
            return s.batch(cols[0].data(), cols[0].size(), out, out_len);
        } else {
            if constexpr (fast_mode() == Fast::Kernel) {
                if (fast) return s.batch_fast(cols, out, out_len);
            }
            return s.batch(cols, out, out_len);
        }
    }

    static const ArgumentSpec& batch_spec(bool fast_method) {
        static const ArgumentSpec spec_b{class_name() + ".batch()", &batch_sig()};
        static const ArgumentSpec spec_f{class_name() + ".batch_fast()", &batch_fast_sig()};
        return fast_method ? spec_f : spec_b;
    }

    template <std::size_t... I>
    static PyObject* batch_impl(PyObject* self, PyObject** slots, bool fast, std::index_sequence<I...>) {
        constexpr std::size_t K = sizeof...(I);
        const Signature& sig = batch_sig();
        Instance* o = inst(self);
        WriteBorrow borrow(o->flag);
        std::array<F64Series, K> series;
        ((series[I] = extract_f64_series(slots[I], sig.names[I].c_str())), ...);
        std::array<F64Series*, K> ptrs{&series[I]...};
        for (;;) {
            auto views = take_views<K>(ptrs);
            const std::size_t n = views[0].size();
            if constexpr (K > 1) {
                for (std::size_t i = 1; i < K; ++i)
                    if (views[i].size() != n) raise(PyExc_ValueError, D::batch_unequal);
            }
            constexpr std::size_t W = batch_width();
            if constexpr (W == 1) {
                bool moved = false;
                using R = decltype(run_batch<K>(o->state, views, nullptr, 0, fast));
                [[maybe_unused]] core::Status status;
                Ref result = fill_f64_array(n, [&](double* out) {
                    // Python ran since the first views (the allocation): take them again.
                    auto fresh = take_views<K>(ptrs);
                    for (std::size_t i = 0; i < K; ++i) moved |= fresh[i].size() != n;
                    if (moved) return;
                    if constexpr (std::is_void_v<R>) run_batch<K>(o->state, fresh, out, n, fast);
                    else status = run_batch<K>(o->state, fresh, out, n, fast);
                });
                if (moved) continue;
                if constexpr (!std::is_void_v<R>) unwrap(status);
                return result.release();
            } else {
                if (n > SIZE_MAX / W) throw std::bad_alloc();
                MatrixData out(n * W);
                auto fresh = take_views<K>(ptrs);
                bool moved = false;
                for (std::size_t i = 0; i < K; ++i) moved |= fresh[i].size() != n;
                if (moved) continue;
                using R = decltype(run_batch<K>(o->state, fresh, out.data(), out.size(), fast));
                if constexpr (std::is_void_v<R>) run_batch<K>(o->state, fresh, out.data(), out.size(), fast);
                else unwrap(run_batch<K>(o->state, fresh, out.data(), out.size(), fast));
                return matrix_new(std::move(out), n, W);
            }
        }
    }

    static std::size_t batch_columns() { return batch_sig().names.size(); }

    // Entry points of batch (Method = false) and batch_fast (Method = true), in
    // the tuple-and-dict and in the vectorcall convention.
    template <std::size_t K, bool Method>
    static PyObject* m_batch_k(PyObject* self, PyObject* args, PyObject* kwargs) {
        return guarded<PyObject*>(nullptr, [&] {
            PyObject* slots[K];
            parse_arguments(batch_spec(Method), args, kwargs, slots);
            return batch_impl(self, slots, Method && fast_mode() == Fast::Kernel, std::make_index_sequence<K>{});
        });
    }
    template <std::size_t K, bool Method>
    static PyObject* m_batch_fast_k(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded<PyObject*>(nullptr, [&] {
            PyObject* slots[K];
            parse_fast_arguments(batch_spec(Method), args, static_cast<std::size_t>(nargs), kwnames, slots);
            return batch_impl(self, slots, Method && fast_mode() == Fast::Kernel, std::make_index_sequence<K>{});
        });
    }

    static PyObject* m_reset(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            WriteBorrow borrow(o->flag);
            o->state.reset();
            return none();
        });
    }
    static PyObject* m_name(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            ReadBorrow borrow(o->flag);
            if constexpr (requires { D::name_text; }) return to_python(D::name_text);
            else return to_python(class_name());
        });
    }
    static PyObject* m_is_ready(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            ReadBorrow borrow(o->flag);
            return to_python(static_cast<bool>(o->state.is_ready()));
        });
    }
    static PyObject* m_warmup_period(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            ReadBorrow borrow(o->flag);
            return to_python(static_cast<std::size_t>(o->state.warmup_period()));
        });
    }

    template <std::size_t I>
    static PyObject* g_get(PyObject* self, void*) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            ReadBorrow borrow(o->flag);
            const auto& g = std::get<I>(D::getters);
            return to_python(std::invoke(g.fn, std::as_const(o->state)));
        });
    }

    template <std::size_t I>
    static PyObject* m_extra(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
            const auto& m = std::get<I>(D::methods);
            using M = std::remove_cvref_t<decltype(m)>;
            if constexpr (requires { m.fn(); }) {  // static factory
                PyTypeObject* type = reinterpret_cast<PyTypeObject*>(type_object_or_fail());
                return make_instance(type, m.fn());
            } else {
                Instance* o = inst(self);
                auto call = [&](auto& state) -> PyObject* {
                    using R = decltype(std::invoke(m.fn, state));
                    if constexpr (std::is_void_v<R>) {
                        std::invoke(m.fn, state);
                        return none();
                    } else {
                        return to_python(std::invoke(m.fn, state));
                    }
                };
                if constexpr (is_write<M>()) {
                    WriteBorrow borrow(o->flag);
                    return call(o->state);
                } else {
                    ReadBorrow borrow(o->flag);
                    return call(std::as_const(o->state));
                }
            }
        });
    }
    template <class M>
    static constexpr bool is_write() {
        if constexpr (requires { M::borrow_mode; }) return M::borrow_mode == Borrow::Write;
        else return false;
    }

    // ---- repr ----
    static PyObject* tp_repr(PyObject* self) {
        return guarded<PyObject*>(nullptr, [&] {
            Instance* o = inst(self);
            ReadBorrow borrow(o->flag);
            if constexpr (repr_style() == Repr::Custom) {
                return to_python(D::repr(o->state, o->params));
            } else if constexpr (repr_style() == Repr::Bare) {
                return to_python(class_name());
            } else if constexpr (repr_style() == Repr::Parens) {
                return to_python(class_name() + "()");
            } else {
                std::string s = class_name() + "(";
                std::size_t i = 0;
                std::apply(
                    [&](const auto&... v) {
                        ((s += (i ? ", " : "") + class_sig().names[i] + "=" + repr_value(v), ++i), ...);
                    },
                    o->params);
                return to_python(s + ")");
            }
        });
    }

    // ---- type object ----
    static ClassDescription& describe() {
        static ClassDescription d = build_description();
        return d;
    }
    static std::string method_doc(const std::string& sig_text, const char* doc) {
        return sig_text + "\n--\n\n" + (doc ? doc : "");
    }
    static std::string noargs_doc(const char* name, const char* doc = "") {
        return std::string(name) + "($self)\n--\n\n" + (doc ? doc : "");
    }

    template <std::size_t... I>
    static void add_getters(ClassDescription& d, std::index_sequence<I...>) {
        (d.getters.push_back(PyGetSetDef{const_cast<char*>(std::get<I>(D::getters).name), &g_get<I>, nullptr,
                                         nullptr, nullptr}),
         ...);
    }
    template <std::size_t... I>
    static void add_methods(ClassDescription& d, std::index_sequence<I...>) {
        (
            [&] {
                const auto& m = std::get<I>(D::methods);
                if constexpr (requires { m.fn(); }) {
                    d.methods.push_back({m.name, &m_extra<I>, METH_NOARGS | METH_STATIC,
                                         d.keep(std::string(m.name) + "()\n--\n\n")});
                } else {
                    d.methods.push_back({m.name, &m_extra<I>, METH_NOARGS, d.keep(noargs_doc(m.name, m.doc))});
                }
            }(),
            ...);
    }

    static ClassDescription build_description() {
        ClassDescription d;
        d.name = class_name();
        const char* docstring = "";
        if constexpr (requires { D::docstring; }) docstring = D::docstring;
        d.doc = class_sig().text + "\n--\n\n" + docstring;
        d.basicsize = sizeof(Instance);
        auto kw = [](auto fn) { return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)); };
        const char* update_doc = "";
        const char* batch_doc = "";
        const char* batch_fast_doc = "";
        if constexpr (requires { D::update_doc; }) update_doc = D::update_doc;
        if constexpr (requires { D::batch_doc; }) batch_doc = D::batch_doc;
        if constexpr (requires { D::batch_fast_doc; }) batch_fast_doc = D::batch_fast_doc;
        constexpr std::size_t K = column_count();
        // The vectorcall convention skips building an argument tuple per call;
        // interpreters before 3.10 get the tuple-and-dict entry.
        const bool fastcall = fastcall_available();
        const int flags = fastcall ? METH_FASTCALL_KEYWORDS : (METH_VARARGS | METH_KEYWORDS);
        d.methods.push_back({"update", fastcall ? kw(&m_update_fast) : kw(&m_update), flags,
                             d.keep(method_doc(update_sig().text, update_doc))});
        d.methods.push_back({"batch", fastcall ? kw(&m_batch_fast_k<K, false>) : kw(&m_batch_k<K, false>), flags,
                             d.keep(method_doc(batch_sig().text, batch_doc))});
        if constexpr (fast_mode() != Fast::None)
            d.methods.push_back({"batch_fast", fastcall ? kw(&m_batch_fast_k<K, true>) : kw(&m_batch_k<K, true>),
                                 flags, d.keep(method_doc(batch_fast_sig().text, batch_fast_doc))});
        d.methods.push_back({"reset", &m_reset, METH_NOARGS, d.keep(noargs_doc("reset"))});
        d.methods.push_back({"name", &m_name, METH_NOARGS, d.keep(noargs_doc("name"))});
        if constexpr (readiness()) {
            d.methods.push_back({"is_ready", &m_is_ready, METH_NOARGS, d.keep(noargs_doc("is_ready"))});
            d.methods.push_back({"warmup_period", &m_warmup_period, METH_NOARGS, d.keep(noargs_doc("warmup_period"))});
        }
        add_methods(d, std::make_index_sequence<method_count()>{});
        add_getters(d, std::make_index_sequence<getter_count()>{});
        d.slots.push_back({Py_tp_new, reinterpret_cast<void*>(&tp_new)});
        d.slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(&tp_dealloc)});
        if constexpr (repr_style() != Repr::Default) d.slots.push_back({Py_tp_repr, reinterpret_cast<void*>(&tp_repr)});
        return d;
    }

    // Number of batch columns, counted from the batch signature at compile time.
    static constexpr std::size_t column_count() {
        std::string_view t = [] {
            if constexpr (requires { D::batch_signature; }) return std::string_view(D::batch_signature);
            else return std::string_view("batch($self, prices)");
        }();
        std::size_t commas = 0;
        for (char c : t) commas += c == ',';
        return commas;  // "$self" takes the first slot
    }

    static PyObject*& cell() {
        static PyObject* c = nullptr;
        return c;
    }
    static PyObject* type_object() { return class_type_object(cell(), &describe); }
    static PyObject* type_object_or_fail() {
        if (cell()) return cell();
        try {
            return type_object();
        } catch (const PythonError&) {
            PyErr_WriteUnraisable(nullptr);
            core::assertion_failed("failed to create type object for `" + class_name() + "`", __FILE__, __LINE__);
        }
    }
};

}  // namespace brenzo::py

#define BRENZO_CLASS(Decl)                                                                        \
    [[maybe_unused]] static const bool brenzo_registered_##Decl = ::brenzo::py::register_class_getter( \
        ::brenzo::py::Bind<Decl>::class_name().c_str(), &::brenzo::py::Bind<Decl>::type_object);
