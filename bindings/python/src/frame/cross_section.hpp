// Breadth cross-sections from Python, read once for every breadth class: in
// `update` one sequence per member field for one tick, in `batch` one
// sequence of such per-tick sequences per field, read element by element
// (floats for change and volume, Python or numpy booleans for the flags),
// every argument converted in full before the first tick is built; and the
// declaration base the breadth classes share.
//
//   struct TickIndexClass : BreadthClass<core::TickIndex> {
//       static constexpr auto options = declare("TickIndex()");
//   };
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/inputs/cross_section.hpp"
#include "frame/args.hpp"
#include "frame/arrays.hpp"
#include "frame/columns.hpp"
#include "frame/declare.hpp"
#include "frame/errors.hpp"
#include "frame/inputs.hpp"
#include "frame/rows.hpp"

namespace brenzo::py {

using MemberValues = std::vector<double>;
using MemberFlags = std::vector<bool>;

// A member field of one tick: any sequence but a str, read element by
// element; a failure is reported under the argument's name by the caller.
MemberFlags read_member_flags(PyObject* o);

struct member_values {
    using value_type = MemberValues;
    static value_type convert(PyObject* o) { return read_items(o); }
    static value_type parse_default(std::string_view) { return {}; }
};
struct member_flags {
    using value_type = MemberFlags;
    static value_type convert(PyObject* o) { return read_member_flags(o); }
    static value_type parse_default(std::string_view) { return {}; }
};

// One tick built from its member fields (`extra` only where the class reads
// a fifth flag): unequal lengths raise the plain ValueError of the field
// set; an invalid tick answers its InvalidCrossSection error.
core::Result<core::CrossSection> cross_section_of(core::MemberFlag extra_kind, const MemberValues& change,
                                                  const MemberValues& volume, const MemberFlags& new_high,
                                                  const MemberFlags& new_low, const MemberFlags* extra);

// Every argument of a breadth batch, converted in full; arguments holding
// different numbers of ticks raise the plain ValueError of the field set.
struct CrossSectionTicks {
    core::MemberFlag extra_kind = core::MemberFlag::None;
    std::vector<MemberValues> change, volume;
    std::vector<MemberFlags> new_high, new_low, extra;

    static CrossSectionTicks extract(PyObject* const* slots, const Signature& sig, core::MemberFlag extra_kind);
    std::size_t size() const { return change.size(); }
    core::Result<core::CrossSection> at(std::size_t i) const;
};

namespace detail {
template <core::MemberFlag F>
struct CrossSectionNames : Names<"change", "volume", "new_high", "new_low"> {
    using Update = Params<member_values, member_values, member_flags, member_flags>;
};
template <>
struct CrossSectionNames<core::MemberFlag::AboveMa> : Names<"change", "volume", "new_high", "new_low", "above_ma"> {
    using Update = Params<member_values, member_values, member_flags, member_flags, member_flags>;
};
template <>
struct CrossSectionNames<core::MemberFlag::OnBuySignal>
    : Names<"change", "volume", "new_high", "new_low", "on_buy_signal"> {
    using Update = Params<member_values, member_values, member_flags, member_flags, member_flags>;
};
inline const MemberFlags* extra_flags() { return nullptr; }
inline const MemberFlags* extra_flags(const MemberFlags& f) { return &f; }
}  // namespace detail

// The input of the breadth classes: update(change, volume, new_high,
// new_low[, above_ma | on_buy_signal]) and batch over the same names.
template <core::MemberFlag F = core::MemberFlag::None>
struct CrossSections : detail::CrossSectionNames<F> {
    static constexpr Loop loop = Loop::Zip;
    static constexpr const char* update_signature = detail::CrossSectionNames<F>::zip_update.c_str();
    static constexpr ColumnKind kind(std::size_t) { return ColumnKind::Items; }
};

// The declaration members every breadth class shares: its input, the step of
// `update` on one tick and `batch` over the ticks (a float per tick, NaN
// where update answers None; at an invalid tick the call raises and the
// ticks before it stay applied).
template <class S, core::MemberFlag F = core::MemberFlag::None>
struct BreadthClass {
    using State = S;
    using Inputs = CrossSections<F>;

    template <class... Extra>
    static auto update(S& s, const MemberValues& change, const MemberValues& volume, const MemberFlags& new_high,
                       const MemberFlags& new_low, const Extra&... extra) {
        return s.update(unwrap(cross_section_of(F, change, volume, new_high, new_low, detail::extra_flags(extra...))));
    }
    static PyObject* batch_objects(S& s, PyObject* const* slots, const Signature& sig, bool) {
        const CrossSectionTicks ticks = CrossSectionTicks::extract(slots, sig, F);
        std::vector<double> out(ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) unwrap(put_row(&out[i], s.update(unwrap(ticks.at(i)))));
        return f64_array_from_slice(out).release();
    }
    // The options of a breadth class: its signature and the two hooks above.
    static constexpr auto declare(const char* signature) {
        return Options{
            .signature = signature,
            .update = [](S& s, const auto&... a) { return BreadthClass::update(s, a...); },
            .batch_objects = &batch_objects,
        };
    }
};

}  // namespace brenzo::py
