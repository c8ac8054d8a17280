/*
 * Turns Python sequences of member fields into core cross-sections, for one tick or a whole batch.
 * Batch extraction converts the columns and checks only that they hold equally many ticks; at()
 * then sends a tick through the same cross_section_of that a single update uses, where member
 * lengths are compared and the core builder is picked. The extra_kind value steers both the error
 * text and whether a fifth flag column takes part.
 */
#include "frame/cross_section.hpp"

namespace brenzo::py {

namespace {

struct FieldTexts {
    const char* unequal;
    const char* ticks;
};

FieldTexts texts(core::MemberFlag extra_kind) {
    switch (extra_kind) {
        case core::MemberFlag::AboveMa:
            return {"change, volume, new_high, new_low and above_ma must be equal length",
                    "change, volume, new_high, new_low and above_ma must have the same number of ticks"};
        case core::MemberFlag::OnBuySignal:
            return {"change, volume, new_high, new_low and on_buy_signal must be equal length",
                    "change, volume, new_high, new_low and on_buy_signal must have the same number of ticks"};
        case core::MemberFlag::None: break;
    }
    return {"change, volume, new_high and new_low must be equal length",
            "change, volume, new_high and new_low must have the same number of ticks"};
}

void refuse_non_sequence(PyObject* o, const char* str_text) {
    // A str passes PySequence_Check, so without this earlier test it would be read one character
    // at a time.
    if (PyUnicode_Check(o)) raise(PyExc_TypeError, str_text);
    if (!PySequence_Check(o)) raise_not_instance(o, "Sequence", true);
}

// One batch argument: a sequence of per-tick sequences, each read by `read`;
// any failure is reported under the argument's name.
template <class T, class Read>
std::vector<T> read_ticks(PyObject* o, const std::string& name, Read&& read) {
    try {
        // This guards the outer sequence only; each tick inside it is left to `read`.
        refuse_non_sequence(o, "a str cannot be read as a sequence of ticks");
        return read_each<T>(o, read);
    } catch (const PythonError&) {
        add_argument_note(name.c_str());
        throw;
    }
}

}  // namespace

MemberFlags read_member_flags(PyObject* o) {
    refuse_non_sequence(o, "a str cannot be read as a sequence of flags");
    return read_each<bool>(o, [](PyObject* item) { return boolean::convert(item); });
}

core::Result<core::CrossSection> cross_section_of(core::MemberFlag extra_kind, const MemberValues& change,
                                                  const MemberValues& volume, const MemberFlags& new_high,
                                                  const MemberFlags& new_low, const MemberFlags* extra) {
    const std::size_t n = change.size();
    // A null extra skips the fifth comparison. With 3 changes and 2 volumes this raises before any
    // builder runs.
    if (volume.size() != n || new_high.size() != n || new_low.size() != n || (extra && extra->size() != n))
        raise(PyExc_ValueError, texts(extra_kind).unequal);
    // Both flagged cases dereference extra, so a caller passing a kind other than None must also
    // pass a non-null extra.
    switch (extra_kind) {
        case core::MemberFlag::AboveMa:
            return core::build_cross_section_above_ma(std::span(change), std::span(volume), new_high, new_low, *extra);
        case core::MemberFlag::OnBuySignal:
            return core::build_cross_section_on_buy_signal(std::span(change), std::span(volume), new_high, new_low,
                                                           *extra);
        case core::MemberFlag::None: break;
    }
    return core::build_cross_section(std::span(change), std::span(volume), new_high, new_low);
}

CrossSectionTicks CrossSectionTicks::extract(PyObject* const* slots, const Signature& sig,
                                             core::MemberFlag extra_kind) {
    CrossSectionTicks t;
    t.extra_kind = extra_kind;
    t.change = read_ticks<MemberValues>(slots[0], sig.names[0], read_items);
    t.volume = read_ticks<MemberValues>(slots[1], sig.names[1], read_items);
    t.new_high = read_ticks<MemberFlags>(slots[2], sig.names[2], read_member_flags);
    t.new_low = read_ticks<MemberFlags>(slots[3], sig.names[3], read_member_flags);
    // Slot 4 and its name are touched only when a fifth flag is declared; otherwise t.extra stays
    // empty.
    const bool has_extra = extra_kind != core::MemberFlag::None;
    if (has_extra) t.extra = read_ticks<MemberFlags>(slots[4], sig.names[4], read_member_flags);
    const std::size_t n = t.change.size();
    // Only tick counts are compared here. If tick 2 has uneven member lists, extraction still
    // succeeds and at(2) raises, after a batch has already applied ticks 0 and 1.
    if (t.volume.size() != n || t.new_high.size() != n || t.new_low.size() != n || (has_extra && t.extra.size() != n))
        raise(PyExc_ValueError, texts(extra_kind).ticks);
    return t;
}

core::Result<core::CrossSection> CrossSectionTicks::at(std::size_t i) const {
    // The index is unchecked, so i must be below size(). For None the extra vector is empty, hence
    // nullptr instead of an element's address.
    return cross_section_of(extra_kind, change[i], volume[i], new_high[i], new_low[i],
                            extra_kind == core::MemberFlag::None ? nullptr : &extra[i]);
}

}  // namespace brenzo::py
