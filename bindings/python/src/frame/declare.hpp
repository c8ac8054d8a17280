// The declarative class frame. A class is one declaration struct: the types
// it is made of and one `options` object whose fields are named, so a field
// the frame does not know does not compile:
//
//   struct SmaClass {
//       using State = core::Sma;                       // the core indicator
//       using Params = py::Params<usize>;              // constructor kinds
//       static constexpr Options options{
//           .signature = "SMA(period)",
//           .getters = std::tuple{Getter{"period", &State::period}},
//       };
//   };
//   BRENZO_CLASS(SmaClass)
//
// `Bind<D>` turns it into a constant ClassRecord (record.hpp) of a few small
// functions (create, update, the row loop, reset, readiness, getters); the
// other entry points, argument parsing, batch orchestration, type building
// and repr are the frame's, compiled once. Update is the class's own method,
// the step compiled into it, since it is the call made once a row. The optional types, with their defaults:
//
//   using Inputs = ...          Values<"prices">         Zip<"a", "b">, Candles<"high", "low", "close">
//                                                        (inputs.hpp): batch signature, unequal text,
//                                                        update kinds and the row loop
//   using Update = Params<...>  the preset's             kinds of update's arguments
//   using Params = Params<...>  Params<>                 kinds of the constructor's arguments
//
// The fields of Options (below) are given in their order; each says its default.
// What a declaration asks for is checked when its class is bound: a hook it
// gives takes the form the frame calls, and an option that relies on the
// state (`.fast = Fast::Kernel` on its batch_fast, `.rows` on the frame's row
// loop) finds it, else the class does not compile.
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

#include "core/blocks/candle_blocks.hpp"
#include "core/traits.hpp"
#include "frame/args.hpp"
#include "frame/candles.hpp"
#include "frame/convert.hpp"
#include "frame/errors.hpp"
#include "frame/hooks.hpp"
#include "frame/inputs.hpp"
#include "frame/record.hpp"
#include "frame/rows.hpp"
#include "frame/types.hpp"

namespace brenzo::py {

// A hook the declaration leaves out.
struct Absent {};
template <class T>
inline constexpr bool given = !std::is_same_v<std::remove_cvref_t<T>, Absent>;

// How a batch runs candle rows through the step:
//   Checked       each row checked just before it is applied
//   CheckedFirst  every row checked before the first step
//   FoldedCheck   (high, low, close) rows: the check folded into an unchecked
//                 pass over blocks of rows, a block with a bad row put back
//                 and taken again row by row; the pass is the state's
//                 unchecked_rows(h, l, c, from, to, out) when it has one, else
//                 its step on a local copy
enum class Rows : std::uint8_t { Checked, CheckedFirst, FoldedCheck };

// Everything a declaration sets besides its types, by designated initializer.
// The hooks are callables (a function, a lambda, an object with overloads);
// left out, the state's own member of that name is used (create, update) or
// the frame's default. A hook given is always the one called.
template <class Getters = std::tuple<>, class Methods = std::tuple<>, class Create = Absent,
          class Update = Absent, class Batch = Absent, class WidthOf = Absent, class ReprFn = Absent,
          class BatchObjects = Absent>
struct Options {
    const char* signature = nullptr;         // "KAMA(er_period=10, fast=2, slow=30)"
    const char* name_text = nullptr;         // name() answer; nullptr: the class name
    const char* docstring = nullptr;
    const char* update_signature = nullptr;  // nullptr: the preset's, "update($self, value)"
    const char* update_doc = nullptr;
    const char* batch_doc = nullptr;
    const char* batch_fast_doc = nullptr;
    const char* unequal = nullptr;           // nullptr: the preset's "high, low, close must be equal length"
    const char* unequal_last = nullptr;      // the text when only the last column's length differs
    Repr repr_style = Repr::Params;
    Fast fast = Fast::None;                  // Kernel: the state's batch_fast, or the .batch hook's
    bool indicator = true;                   // false: no update, batch, reset, name (data classes)
    bool readiness = indicator;              // false: no is_ready / warmup_period
    bool has_update = indicator;             // update without the rest (Resampler)
    Rows rows = Rows::Checked;               // candle rows in the frame's loop: when each is checked (above)
    bool in_place = false;                   // the frame's loop steps the object itself, not a local copy:
                                             // for steps that call the math library (fma, exp), around
                                             // which a copy's fields in registers would be spilled
    std::size_t width = 0;                   // batch output columns; 0: from update's answer
    Getters getters{};                       // Getter{"name", member pointer or callable, "doc"}
    Methods methods{};                       // writer/reader/StaticFactory/ArgMethod entries
    Create create{};                         // (values...) -> core::Result<State>; else State::create
    Update update{};                         // (State&, values...): the step of update and of each
                                             // batch row; else State::update
    Batch batch{};                           // (State&, spans, out, out_len, fast): a whole-column routine
    WidthOf width_of{};                      // (const State&) -> a batch width the object sets (bins, slots)
    ReprFn repr{};                           // (const State&, const values&) -> the text, for Repr::Custom
    BatchObjects batch_objects{};            // (State&, slots, sig, fast) -> the result of a batch over
                                             // columns the class reads itself
};

template <class F>
struct Getter {
    const char* name;
    F fn;
    const char* doc = nullptr;
};
template <class F>
Getter(const char*, F) -> Getter<F>;
template <class F>
Getter(const char*, F, const char*) -> Getter<F>;

// Getter lists many classes share: the period, or a setting and the current value.
template <class S>
inline constexpr auto period_only = std::tuple{Getter{"period", &S::period}};
template <class S>
inline constexpr auto period_and_value = std::tuple{Getter{"period", &S::period}, Getter{"value", &S::value}};
template <class S>
inline constexpr auto periods_and_value = std::tuple{Getter{"periods", &S::periods}, Getter{"value", &S::value}};
template <class S>
inline constexpr auto params_and_value = std::tuple{Getter{"params", &S::params}, Getter{"value", &S::value}};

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

// A method with arguments: fn(State&, values...), its text signature such as
// "push($self, price, size, timestamp)" and the kinds of its parameters.
template <Borrow B, class P, class F>
struct ArgMethod {
    static constexpr Borrow borrow_mode = B;
    using Kinds = P;
    const char* name;
    const char* signature;
    F fn;
    const char* doc = "";
};
template <class P, class F>
constexpr ArgMethod<Borrow::Write, P, F> writer_with(const char* name, const char* signature, P, F fn,
                                                      const char* doc = "") {
    return {name, signature, fn, doc};
}

// A static constructor with fixed parameters: fn() -> the Params values tuple.
template <class F>
struct StaticFactory {
    const char* name;
    F fn;
};
template <class F>
StaticFactory(const char*, F) -> StaticFactory<F>;

// The binding of a declaration (below); its method table reaches its record.
template <class D>
struct Bind;

namespace detail {

template <class K>
constexpr bool adds_note() {
    if constexpr (requires { K::adds_note; }) return K::adds_note;
    else return true;
}

// Converts the parsed slots by kind, taking the signature's defaults for
// absent optional parameters; a failed conversion gets the argument note.
// The signature comes from sig_of(), called only on those two roads.
template <class P, class SigOf, std::size_t... I>
[[gnu::always_inline]] inline typename P::values convert_with(PyObject* const* slots, const SigOf& sig_of,
                                                              std::index_sequence<I...>) {
    using Kinds = typename P::kinds;
    [[maybe_unused]] auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>)
                                    __attribute__((always_inline)) {
        using K = std::tuple_element_t<J, Kinds>;
        if (!slots[J]) [[unlikely]]
            return K::parse_default(sig_of().defaults[J]);
        if constexpr (adds_note<K>()) {
            try {
                return K::convert(slots[J]);
            } catch (const PythonError&) {
                argument_failed(sig_of(), J);
            }
        } else {
            return K::convert(slots[J]);
        }
    };
    // Braced init keeps the conversions in parameter order.
    return typename P::values{one(std::integral_constant<std::size_t, I>{})...};
}
template <class P>
typename P::values convert_slots(PyObject* const* slots, const Signature& sig) {
    return convert_with<P>(slots, [&]() -> const Signature& { return sig; }, std::make_index_sequence<P::count>{});
}

// The same for update's arguments, inlined into its method.
[[gnu::cold, gnu::noinline]] inline const Signature& update_signature_of(const ClassRecord& rec) {
    return parsed_runtime(rec).update;
}
template <class P>
[[gnu::always_inline]] inline typename P::values convert_given(PyObject* const* slots, const ClassRecord& rec) {
    return convert_with<P>(slots, [&]() -> const Signature& { return update_signature_of(rec); },
                           std::make_index_sequence<P::count>{});
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<core::Result<T>> : std::true_type {};

// A list of rows: std::vector<Row> (or a Result of one), Row a RowOf form.
template <class T>
struct is_row_list : std::false_type {};
template <class Row>
struct is_row_list<std::vector<Row>> : std::true_type {
    static constexpr std::size_t width = RowOf<Row>::width;
};
template <class T>
struct is_row_list<core::Result<T>> : is_row_list<T> {};

// How a stored argument prints.
template <class T>
constexpr ParamKind param_kind() {
    if constexpr (is_optional<T>::value)
        return param_kind<typename T::value_type>();
    else if constexpr (std::is_same_v<T, bool>) return ParamKind::Bool;
    else if constexpr (std::is_floating_point_v<T>) return ParamKind::F64;
    else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) return ParamKind::Unsigned;
    else if constexpr (std::is_integral_v<T>) return ParamKind::Signed;
    else return ParamKind::Other;
}
template <class T>
Stored store(const T& v) {
    Stored s{};
    s.present = true;
    if constexpr (is_optional<T>::value) {
        if (!v) {
            s.present = false;
            return s;
        }
        return store(*v);
    } else if constexpr (std::is_same_v<T, bool>) {
        s.b = v;
    } else if constexpr (std::is_floating_point_v<T>) {
        s.f = v;
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        s.u = v;
    } else if constexpr (std::is_integral_v<T>) {
        s.i = v;
    }
    return s;
}

template <class T>
T load(const Stored& s) {
    if constexpr (is_optional<T>::value) {
        if (!s.present) return std::nullopt;
        return load<typename T::value_type>(s);
    } else if constexpr (std::is_same_v<T, bool>) {
        return s.b;
    } else if constexpr (std::is_floating_point_v<T>) {
        return s.f;
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return static_cast<T>(s.u);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(s.i);
    } else {
        return T{};
    }
}

template <class D, class Fallback>
struct inputs_of {
    using type = Fallback;
};
template <class D, class Fallback>
    requires requires { typename D::Inputs; }
struct inputs_of<D, Fallback> {
    using type = typename D::Inputs;
};

template <class D, class Fallback>
struct update_of {
    using type = Fallback;
};
template <class D, class Fallback>
    requires requires { typename D::Update; }
struct update_of<D, Fallback> {
    using type = typename D::Update;
};

template <class D>
struct params_of {
    using type = Params<>;
};
template <class D>
    requires requires { typename D::Params; }
struct params_of<D> {
    using type = typename D::Params;
};

// Runs a method thunk on an object's state under its borrow flag.
template <Borrow B, class F>
PyObject* on_state(PyObject* self, F&& f) {
    const ClassRecord& rec = record_of(self);
    InstanceHead* h = head(self);
    if constexpr (B == Borrow::Write) {
        WriteBorrow borrow(h->flag);
        return f(state_of(self, rec));
    } else {
        ReadBorrow borrow(h->flag);
        return f(static_cast<const void*>(state_of(self, rec)));
    }
}

template <class R, class Call>
[[gnu::always_inline]] inline PyObject* answer(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return none();
    } else {
        return to_python(call());
    }
}

// Whether f can be called with the state and the values of a tuple.
template <class F, class S, class Tuple>
struct callable_with_values : std::false_type {};
template <class F, class S, class... A>
struct callable_with_values<F, S, std::tuple<A...>> : std::bool_constant<std::is_invocable_v<const F&, S&, A&...>> {};
template <class F, class Tuple>
struct callable_on_values : std::false_type {};
template <class F, class... A>
struct callable_on_values<F, std::tuple<A...>> : std::bool_constant<std::is_invocable_v<const F&, const A&...>> {};

// What a declaration says: its types, its options and its step, and the
// width of its batch.
template <class D>
struct Declared {
    using State = typename D::State;
    using P = typename params_of<D>::type;
    using Values = typename P::values;
    using In = typename inputs_of<D, py::Values<>>::type;
    using U = typename update_of<D, typename In::Update>::type;
    using UValues = typename U::values;
    using Spans = ColumnSpans<In::count>;
    static constexpr const auto& O = D::options;

    // ---- the step: the declaration's update hook, else the state's ----
    template <class... A>
    [[gnu::always_inline]] static decltype(auto) step(State& s, A&&... a) {
        if constexpr (given<decltype(O.update)>) return O.update(s, std::forward<A>(a)...);
        else return s.update(std::forward<A>(a)...);
    }
    // A state without any update (a data class) answers nothing.
    template <class Tuple>
    struct answer_of {
        using type = void;
    };
    template <class... A>
        requires(requires(State& s, A&... a) { O.update(s, a...); } || requires(State& s, A&... a) { s.update(a...); })
    struct answer_of<std::tuple<A...>> {
        using type = decltype(step(std::declval<State&>(), std::declval<A&>()...));
    };
    using Answer = typename answer_of<UValues>::type;

    // ---- the batch width ----
    // Builders answer a list (std::vector) of rows per input.
    static constexpr bool grows() { return !dynamic_width() && is_row_list<std::remove_cvref_t<Answer>>::value; }
    // A batch width that the object fixes at construction (a bin or slot count).
    static constexpr bool dynamic_width() { return given<decltype(O.width_of)>; }
    static constexpr std::size_t width() {
        if constexpr (O.width != 0) return O.width;
        else if constexpr (!O.has_update || std::is_void_v<Answer>) return 1;
        else if constexpr (dynamic_width()) return 0;  // the object's (width_of)
        else if constexpr (grows()) return is_row_list<std::remove_cvref_t<Answer>>::width;
        else return RowOf<std::remove_cvref_t<Answer>>::width;
    }

    // ---- the batch road ----
    static constexpr bool batch_hook() { return given<decltype(O.batch)>; }
    static constexpr BatchRoad road{In::count, In::loop == Loop::Values, batch_hook(), O.rows == Rows::FoldedCheck};
    // The state's own whole-column routine, which the road takes in place of the row loop.
    static constexpr bool state_routine() { return StateRoutine<State, In::count, road.one_series>; }
    // Whether the frame's row loop is what a batch runs.
    static constexpr bool frame_rows() {
        return O.indicator && !given<decltype(O.batch_objects)> && !batch_hook() && !state_routine();
    }
};

// The declaration's promises, checked when its class is bound: every hook
// it gives has the form the frame calls, and every option that asks for
// something of the state finds it there.
template <class D>
consteval bool declaration_checked() {
    using Dc = Declared<D>;
    using State = typename Dc::State;
    using In = typename Dc::In;
    constexpr const auto& O = Dc::O;
    static_assert(O.signature != nullptr, "a declaration names its signature");
    static_assert(!given<decltype(O.create)> || callable_on_values<decltype(O.create), typename Dc::Values>::value,
                  "the .create hook takes the constructor's values");
    static_assert(!given<decltype(O.update)> ||
                      callable_with_values<decltype(O.update), State, typename Dc::UValues>::value,
                  "the .update hook takes the state and update's values");
    static_assert(!Dc::batch_hook() || std::is_invocable_v<const decltype(O.batch)&, State&, const typename Dc::Spans&,
                                                           double*, std::size_t, bool>,
                  "the .batch hook takes (State&, the columns' spans, out, out_len, fast)");
    static_assert(!Dc::dynamic_width() || std::is_invocable_r_v<std::size_t, const decltype(O.width_of)&, const State&>,
                  "the .width_of hook takes (const State&) and answers the batch width");
    static_assert((O.repr_style == Repr::Custom) == given<decltype(O.repr)>,
                  ".repr_style = Repr::Custom and a .repr hook go together");
    static_assert(!given<decltype(O.repr)> ||
                      std::is_invocable_v<const decltype(O.repr)&, const State&, const typename Dc::Values&>,
                  "the .repr hook takes (const State&, the constructor's values)");
    static_assert(O.fast != Fast::Kernel || kernel_reachable<State, Dc::road>,
                  ".fast = Fast::Kernel needs the state's batch_fast in the form its columns call "
                  "(or a .batch hook, which takes the fast flag)");
    static_assert(O.fast != Fast::None || O.batch_fast_doc == nullptr, "a .batch_fast_doc needs a .fast mode");
    static_assert(O.rows == Rows::FoldedCheck || !UncheckedRows<State>,
                  "a state with unchecked_rows is declared with .rows = Rows::FoldedCheck");
    static_assert(O.rows == Rows::Checked || (In::loop == Loop::Candles && Dc::frame_rows() && !Dc::grows()),
                  "a .rows choice needs candle inputs that go through the frame's row loop "
                  "(no .batch hook, no whole-column routine of the state, no builder)");
    return true;
}

// The row loop of a batch: the declaration's hook, the folded check, the
// state's own routine and kernel, or the frame's own loop over the rows.
template <class D>
struct BatchRows {
    using Dc = Declared<D>;
    using State = typename Dc::State;
    using In = typename Dc::In;
    using Answer = typename Dc::Answer;
    using Spans = typename Dc::Spans;
    static constexpr const auto& O = Dc::O;

    static Spans spans(const Columns& c) {
        Spans v;
        for (std::size_t i = 0; i < In::count; ++i) v[i] = {c.f64(i), c.n};
        return v;
    }
    template <class F>
    static core::Status as_status(F&& f) {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            return std::nullopt;
        } else {
            return f();
        }
    }
    [[gnu::always_inline]] static decltype(auto) state_batch(State& s, const Columns& c, double* out,
                                                             std::size_t len) {
        if constexpr (In::count == 1) return s.batch(c.f64(0), c.n, out, len);
        else return s.batch(spans(c), out, len);
    }
    [[gnu::always_inline]] static decltype(auto) state_kernel(State& s, const Columns& c, double* out,
                                                              std::size_t len) {
        if constexpr (In::count == 1) return s.batch_fast(c.f64(0), c.n, out, len);
        else return s.batch_fast(spans(c), out, len);
    }
    static core::Status rows(void* st, const Columns& c, double* out, bool fast) {
        State& s = *static_cast<State*>(st);
        constexpr std::size_t W = Dc::width();
        const std::size_t n = c.n;
        if constexpr (Dc::batch_hook()) {
            return as_status([&] { return O.batch(s, spans(c), out, n * W, fast); });
        } else if constexpr (O.rows == Rows::FoldedCheck) {
            return folded_rows(s, c, out);
        } else {
            // A kernel or whole-column routine of the core.
            if constexpr (O.fast == Fast::Kernel) {
                if (fast) return as_status([&] { return state_kernel(s, c, out, n * W); });
            }
            if constexpr (Dc::state_routine())
                return as_status([&] { return state_batch(s, c, out, n * W); });
            else
                return generic_rows(s, c, out);
        }
    }
    // Candle rows with the check folded into the pass (Rows::FoldedCheck).
    static core::Status folded_rows(State& s, const Columns& shared, double* out) {
        static_assert(In::loop == Loop::Candles && In::count == 3, "folded checks take high, low, close columns");
        static_assert(!is_result<std::remove_cvref_t<Answer>>::value, "folded checks take answers that are no error");
        const Columns c = shared;
        return core::hlc_folded_rows<Dc::width()>(s, c.f64(0), c.f64(1), c.f64(2), c.n, out,
                                                  [](State& t, const core::Candle& k) __attribute__((always_inline)) {
                                                      return Dc::step(t, k);
                                                  });
    }
    // The loop's body on a local copy of the state (on_local), or on the
    // object itself where the class asks for it (in_place).
    template <class Body>
    [[gnu::always_inline]] static core::Status rows_on(State& s, Body&& body) {
        if constexpr (O.in_place) return body(s);
        else return on_local(s, std::forward<Body>(body));
    }
    // The frame's own row loop: candle rows checked just before they are
    // applied (or all of them first), or the zip of the columns.
    static core::Status generic_rows(State& s, const Columns& shared, double* out) {
        // A local copy: the loop's stores (a flag of the state is a char,
        // which may alias anything) cannot then force the column pointers to
        // be read again on every row.
        const Columns c = shared;
        const std::size_t W = row_width(s);
        const std::size_t n = c.n;
        if constexpr (In::loop == Loop::Candles) {
            if constexpr (O.rows == Rows::CheckedFirst) {
                for (std::size_t i = 0; i < n; ++i) {
                    const core::Candle k = In::row(c, i);
                    if (!candle_ok(k)) [[unlikely]]
                        return candle_error(k);
                }
                return rows_on(s, [&](State& l) __attribute__((always_inline)) -> core::Status {
                    for (std::size_t i = 0; i < n; ++i)
                        if (core::Status e = put(out + i * W, Dc::step(l, In::row(c, i)), W)) return e;
                    return std::nullopt;
                });
            }
            return rows_on(s, [&](State& l) __attribute__((always_inline)) -> core::Status {
                for (std::size_t i = 0; i < n; ++i) {
                    const core::Candle k = In::row(c, i);
                    if (!candle_ok(k)) [[unlikely]] {
                        if (core::Status e = candle_error(k)) return e;
                    }
                    if (core::Status e = put(out + i * W, Dc::step(l, k), W)) return e;
                }
                return std::nullopt;
            });
        } else {
            return rows_on(s, [&](State& l) __attribute__((always_inline)) -> core::Status {
                return zip_rows(l, c, out, W, std::make_index_sequence<In::count>{});
            });
        }
    }
    // Element i of column I, read by the column's kind.
    template <std::size_t I>
    [[gnu::always_inline]] static auto cell(const Columns& c, std::size_t i) {
        if constexpr (In::kind(I) == ColumnKind::Flags) return c.flags(I)[i];
        else if constexpr (In::kind(I) == ColumnKind::I64) return c.i64(I)[i];
        else return c.f64(I)[i];
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static core::Status zip_rows(State& l, const Columns& c, double* out, std::size_t W,
                                                        std::index_sequence<I...>) {
        for (std::size_t i = 0; i < c.n; ++i)
            if (core::Status e = put(out + i * W, Dc::step(l, cell<I>(c, i)...), W)) return e;
        return std::nullopt;
    }
    // A row of the result: of the class's fixed width, or of the width its
    // object sets (the width_of hook), each answer writing its own values.
    template <class R>
    [[gnu::always_inline]] static core::Status put(double* row, const R& v, [[maybe_unused]] std::size_t w) {
        if constexpr (Dc::dynamic_width()) return put_row_width(row, v, w);
        else return put_row(row, v);
    }
    static std::size_t row_width(const State& s) {
        if constexpr (Dc::dynamic_width()) return O.width_of(s);
        else return Dc::width();
    }
    static std::size_t width_of(const void* st) { return O.width_of(*static_cast<const State*>(st)); }
    // Builders whose update answers a list of rows: each input's rows in turn.
    template <std::size_t... I>
    static core::Status grow_rows(void* st, const Columns& shared, RowSink& sink) {
        State& s = *static_cast<State*>(st);
        const Columns c = shared;
        return rows_on(s, [&](State& l) __attribute__((always_inline)) -> core::Status {
            for (std::size_t i = 0; i < c.n; ++i) {
                if constexpr (In::loop == Loop::Candles) {
                    const core::Candle k = In::row(c, i);
                    if (!candle_ok(k)) [[unlikely]] {
                        if (core::Status e = candle_error(k)) return e;
                    }
                    if (core::Status e = put_rows(sink, Dc::step(l, k))) return e;
                } else {
                    if (core::Status e = grow_one(l, c, i, sink, std::make_index_sequence<In::count>{})) return e;
                }
            }
            return std::nullopt;
        });
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static core::Status grow_one(State& l, const Columns& c, std::size_t i, RowSink& sink,
                                                        std::index_sequence<I...>) {
        return put_rows(sink, Dc::step(l, cell<I>(c, i)...));
    }
    template <class R>
    [[gnu::always_inline]] static core::Status put_rows(RowSink& sink, const R& answer) {
        if constexpr (is_result<R>::value) {
            if (!answer.ok()) return answer.error();
            return put_rows(sink, const_cast<R&>(answer).value());
        } else {
            for (const auto& row : answer)
                if (core::Status e = put_row(sink.next(), row)) return e;
            return std::nullopt;
        }
    }

    // A batch over columns the class reads itself (an input kind of its own):
    // O.batch_objects(State&, slots, sig, fast) -> the result object.
    static PyObject* object_batch(void* st, PyObject* const* slots, const ClassRecord& rec, bool fast) {
        return O.batch_objects(*static_cast<State*>(st), slots, parsed_runtime(rec).batch, fast);
    }
};

// The getters and the class's own methods, as the tables of the record.
template <class D>
struct Members {
    using Dc = Declared<D>;
    using State = typename Dc::State;
    static constexpr const auto& O = Dc::O;

    // ---- getters ----
    static constexpr std::size_t getter_count() { return std::tuple_size_v<std::remove_cvref_t<decltype(O.getters)>>; }
    template <std::size_t I>
    static PyObject* get(const void* st) {
        const auto& g = std::get<I>(O.getters);
        return to_python(std::invoke(g.fn, *static_cast<const State*>(st)));
    }
    template <std::size_t... I>
    static constexpr std::array<GetterRecord, sizeof...(I) + 1> getter_table(std::index_sequence<I...>) {
        return {GetterRecord{std::get<I>(O.getters).name, std::get<I>(O.getters).doc, &get<I>}...,
                GetterRecord{nullptr, nullptr, nullptr}};
    }
    static constexpr auto getters = getter_table(std::make_index_sequence<getter_count()>{});

    // ---- the class's own methods ----
    static constexpr std::size_t method_count() { return std::tuple_size_v<std::remove_cvref_t<decltype(O.methods)>>; }
    template <std::size_t I>
    static PyObject* noargs_method(PyObject* self, PyObject*) {
        return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
            const auto& m = std::get<I>(O.methods);
            using M = std::remove_cvref_t<decltype(m)>;
            if constexpr (requires { m.fn(); }) {  // static factory
                const ClassRecord& record = Bind<D>::record;
                PyTypeObject* type = reinterpret_cast<PyTypeObject*>(record_type(record));
                runtime_of(record);  // as a construction does: the instance's calls read it parsed
                PyObject* obj = alloc_instance(type);
                Ref guard(obj);
                InstanceHead* h = head(obj);
                Bind<D>::build(state_of(obj, record), stored_of(obj), m.fn());
                h->rec = &record;
                return guard.release();
            } else if constexpr (M::borrow_mode == Borrow::Write) {
                return on_state<Borrow::Write>(self, [&](void* st) {
                    State& s = *static_cast<State*>(st);
                    return answer<decltype(std::invoke(m.fn, s))>([&] { return std::invoke(m.fn, s); });
                });
            } else {
                return on_state<Borrow::Read>(self, [&](const void* st) {
                    const State& s = *static_cast<const State*>(st);
                    return answer<decltype(std::invoke(m.fn, s))>([&] { return std::invoke(m.fn, s); });
                });
            }
        });
    }
    template <std::size_t I>
    static PyObject* args_method(PyObject* self, PyObject* args, PyObject* kwargs) {
        return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
            const auto& m = std::get<I>(O.methods);
            using M = std::remove_cvref_t<decltype(m)>;
            using K = typename M::Kinds;
            static const Signature& sig = *new Signature(Signature::parse(m.signature));
            static const ArgumentSpec& spec =
                *new ArgumentSpec{runtime_of(Bind<D>::record).cls.function + "." + sig.function + "()", &sig};
            PyObject* slots[K::count + 1];
            record_of(self);
            const Ref kept = parse_arguments(spec, args, kwargs, slots);
            return on_state<M::borrow_mode>(self, [&](auto st) {
                using S = std::conditional_t<M::borrow_mode == Borrow::Write, State, const State>;
                S& s = *static_cast<S*>(st);
                auto values = convert_slots<K>(slots, sig);
                return std::apply(
                    [&](auto&... a) {
                        return answer<decltype(std::invoke(m.fn, s, a...))>([&] { return std::invoke(m.fn, s, a...); });
                    },
                    values);
            });
        });
    }
    template <std::size_t... I>
    static constexpr std::array<MethodRecord, sizeof...(I) + 1> method_table(std::index_sequence<I...>) {
        return {method_entry<I>()..., MethodRecord{nullptr, nullptr, nullptr, 0, nullptr}};
    }
    template <std::size_t I>
    static constexpr MethodRecord method_entry() {
        const auto& m = std::get<I>(O.methods);
        if constexpr (requires { m.fn(); })
            return {m.name, nullptr, "", METH_NOARGS | METH_STATIC, &noargs_method<I>};
        else if constexpr (requires { m.signature; })
            return {m.name, m.signature, m.doc, METH_VARARGS | METH_KEYWORDS, nullptr, &args_method<I>};
        else
            return {m.name, nullptr, m.doc, METH_NOARGS, &noargs_method<I>};
    }
    static constexpr auto methods = method_table(std::make_index_sequence<method_count()>{});
};

}  // namespace detail

// The constant record of a declaration: construction, update and the rest of
// the contract here, the batch road in detail::BatchRows, the getters and
// methods in detail::Members.
template <class D>
struct Bind {
    using Dc = detail::Declared<D>;
    using State = typename Dc::State;
    using P = typename Dc::P;
    using Values = typename Dc::Values;
    using In = typename Dc::In;
    using U = typename Dc::U;
    using UValues = typename Dc::UValues;
    using Answer = typename Dc::Answer;
    using Road = detail::BatchRows<D>;
    using Tables = detail::Members<D>;
    static constexpr const auto& O = Dc::O;
    static_assert(detail::declaration_checked<D>());

    // ---- construction ----
    static core::Result<State> make_state(const Values& v) {
        return std::apply(
            // S keeps State::create dependent, looked up only without a create
            // hook (Clang looks up a non-dependent name in the branch not taken).
            []<class S = State>(const auto&... a) {
                if constexpr (given<decltype(O.create)>) return O.create(a...);
                else return S::create(a...);
            },
            v);
    }
    static void build(void* st, Stored* stored, const Values& v) {
        State s = unwrap(make_state(v));
        std::size_t i = 0;
        std::apply([&](const auto&... a) { ((stored[i++] = detail::store(a)), ...); }, v);
        new (st) State(std::move(s));
    }
    static void create(void* st, Stored* stored, PyObject* const* slots, const Signature& sig) {
        build(st, stored, detail::convert_slots<P>(slots, sig));
    }
    static void destroy(void* st) { static_cast<State*>(st)->~State(); }

    // ---- update ----
    // The method itself, in the vectorcall shape. The common call, every
    // argument by position, goes straight to the conversions and the step;
    // keywords or another count go through the parser first. The object is
    // of this class (the type takes no subclasses), so its record and the
    // state's offset are constants here.
    static PyObject* update(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        // guarded's handler, written out so that the body is compiled in place.
        try {
            if (!head(self)->rec) [[unlikely]]
                not_initialized(self);
            PyObject* slots[U::count + 1];
            PyObject* const* given = args;
            if (kwnames || static_cast<std::size_t>(nargs) != U::count) [[unlikely]] {
                parse_fast_arguments(parsed_runtime(record).update_spec, args, static_cast<std::size_t>(nargs),
                                     kwnames, slots);
                given = slots;
            }
            WriteBorrow borrow(head(self)->flag);
            State& s = *reinterpret_cast<State*>(reinterpret_cast<char*>(self) + state_offset());
            UValues values = detail::convert_given<U>(given, record);
            return std::apply(
                [&](auto&... a) __attribute__((always_inline)) {
                    return detail::answer<Answer>([&]() __attribute__((always_inline)) -> decltype(auto) {
                        return Dc::step(s, a...);
                    });
                },
                values);
        } catch (...) {
            caught_to_python();
        }
        return nullptr;
    }
    static consteval bool update_arity_checked() {
        if constexpr (O.has_update)
            return signature_arity(O.update_signature ? O.update_signature : In::update_signature) == U::count;
        else
            return true;
    }
    static_assert(update_arity_checked(), "update's signature names one parameter for each of its kinds");

    // ---- the rest of the contract ----
    static void reset(void* st) { static_cast<State*>(st)->reset(); }
    static bool is_ready(const void* st) { return static_cast<bool>(static_cast<const State*>(st)->is_ready()); }
    static std::size_t warmup(const void* st) {
        return static_cast<std::size_t>(static_cast<const State*>(st)->warmup_period());
    }
    static std::string repr_custom(const void* st, const Stored* stored) {
        Values v = load_values(stored, std::make_index_sequence<P::count>{});
        return O.repr(*static_cast<const State*>(st), v);
    }
    template <std::size_t... I>
    static Values load_values(const Stored* stored, std::index_sequence<I...>) {
        return Values{detail::load<std::tuple_element_t<I, Values>>(stored[I])...};
    }

    // ---- the record ----
    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
        return construct(type, args, kwargs, record);
    }

    static constexpr std::size_t state_offset() {
        constexpr std::size_t base = sizeof(InstanceHead) + sizeof(Stored) * P::count;
        constexpr std::size_t a = alignof(State);
        return (base + a - 1) / a * a;
    }
    static constexpr ClassRecord make_record() {
        ClassRecord r{};
        r.signature = O.signature;
        r.name_text = O.name_text;
        r.docstring = O.docstring;
        if constexpr (O.has_update) {
            r.update_signature = O.update_signature ? O.update_signature : In::update_signature;
            r.update = &update;
        }
        r.update_doc = O.update_doc;
        if constexpr (O.indicator) {
            r.batch_signature = In::batch_signature.c_str();
            r.unequal = O.unequal ? O.unequal : In::unequal.c_str();
            r.unequal_last = O.unequal_last;
            r.columns = static_cast<std::uint8_t>(In::count);
            for (std::size_t i = 0; i < In::count; ++i) r.column_kinds[i] = In::kind(i);
            if constexpr (given<decltype(O.batch_objects)>)
                r.object_batch = &Road::object_batch;
            else if constexpr (Dc::grows())
                r.grow_rows = &Road::grow_rows;
            else
                r.rows = &Road::rows;
            if constexpr (Dc::dynamic_width()) r.width_of = &Road::width_of;
            r.reset = &reset;
        }
        r.batch_doc = O.batch_doc;
        r.batch_fast_doc = O.batch_fast_doc;
        r.width = static_cast<std::uint16_t>(Dc::width());
        r.fast = O.fast;
        r.repr = O.repr_style;
        r.readiness = O.readiness;
        r.indicator = O.indicator;
        if constexpr (O.readiness) {
            r.is_ready = &is_ready;
            r.warmup = &warmup;
        }
        r.param_count = static_cast<std::uint8_t>(P::count);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((r.param_kinds[I] = detail::param_kind<std::tuple_element_t<I, Values>>()), ...);
        }(std::make_index_sequence<P::count>{});
        r.state_offset = state_offset();
        r.basicsize = state_offset() + sizeof(State);
        r.create = &create;
        r.destroy = &destroy;
        if constexpr (O.repr_style == Repr::Custom) r.repr_custom = &repr_custom;
        r.getters = Tables::getters.data();
        r.getter_count = Tables::getter_count();
        r.methods = Tables::methods.data();
        r.tp_new = &tp_new;
        r.runtime = &runtime;
        return r;
    }
    static inline RuntimeSlot runtime{};
    static constexpr ClassRecord record = make_record();
};

// A module function: signature, doc, Params and call(values...).
template <class D>
struct BindFunction {
    using P = typename D::Params;
    static PyObject* entry(PyObject*, PyObject* args, PyObject* kwargs) {
        return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
            static const Signature& sig = *new Signature(Signature::parse(D::signature));
            static const ArgumentSpec& spec = *new ArgumentSpec{sig.function + "()", &sig};
            PyObject* slots[P::count + 1];
            const Ref kept = parse_arguments(spec, args, kwargs, slots);
            auto values = detail::convert_slots<P>(slots, sig);
            return std::apply([](auto&... a) { return to_python(D::call(a...)); }, values);
        });
    }
    static constexpr FunctionRecord record{D::signature, D::doc, &entry};
};

}  // namespace brenzo::py

#define BRENZO_CLASS(Decl)                                                                       \
    [[maybe_unused]] static const bool brenzo_registered_##Decl =                                \
        ::brenzo::py::register_record(&::brenzo::py::Bind<Decl>::record);

// A class whose options are its signature, its batch text, its fast mode
// and the period getter, on a declaration base that gives its types.
#define BRENZO_PERIOD_CLASS(Decl, Base, Sig, BatchDoc, FastMode)                                 \
    struct Decl : Base {                                                                         \
        static constexpr Options options{                                                        \
            .signature = Sig,                                                                    \
            .batch_doc = BatchDoc,                                                               \
            .fast = FastMode,                                                                    \
            .getters = ::brenzo::py::period_only<State>,                                         \
        };                                                                                       \
    };                                                                                           \
    BRENZO_CLASS(Decl)

#define BRENZO_FUNCTION(Decl)                                                                    \
    [[maybe_unused]] static const bool brenzo_registered_##Decl =                                \
        ::brenzo::py::register_function(&::brenzo::py::BindFunction<Decl>::record);
