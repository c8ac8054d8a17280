"""The page: verdicts and reasons as text, the summary table and the counts
line, and reading a written page back (differences).
"""
from __future__ import annotations

import re

from peer_compare import TOLERANCE, Comparison, _np
from peer_inputs import BURN_IN, COIN_SEED, COIN_TICK, INPUTS, NAMED, OF, ON, ROUGH_SEED, ROWS, SEED, THIN_SEED, TICK
from peer_reasons import OURS_EXACT
from peer_rows import Row, _families, our_call_text


PEERS = ("ta-lib", "talipp")


def to(bound: str) -> str:
    return "exactly" if bound == "exact" else "to " + bound


def rows(n: int, word: str = "row") -> str:
    return f"{n:,} {word}" + ("" if n == 1 else "s")


def listing(items) -> str:
    items = list(items)
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def _bound_value(b: str) -> float:
    return 0.0 if b == "exact" else float(b[2:])


def later_spans(c: Comparison):
    return [s for s in c.spans if not s.head]


def first_rows(c: Comparison) -> str:
    n = c.head.last - c.start + 1
    return f"the first {rows(n)}" if n > 1 else "the first row"


def verdict_text(c: Comparison) -> str:
    """One output on one input, in full."""
    if c.kind == "none":
        return "no row compared"
    if c.kind == "agrees":
        return f"agrees from row {c.start}, {to(c.bound())}"
    head = c.head
    if c.kind == "seed":
        return f"differs in {first_rows(c)} from row {c.start}, then agrees {to(c.bound(c.after_head()))}"
    spans = later_spans(c)
    parting = sum(s.rows for s in spans)
    if head is None and parting == c.rows - c.start:
        text = f"differs on every row from row {c.start}"
    else:
        text = (f"differs in {first_rows(c)} from row {c.start}, then on {rows(parting)} from row "
                f"{spans[0].first}" if head is not None
                else f"differs on {rows(parting)} from row {spans[0].first}")
        if len(spans) > 1:
            text += f" in {len(spans)} spans"
    mask = c.after_head() & (c.err >= TOLERANCE)
    lone = int((~_np().isfinite(c.err[mask])).sum())
    if lone < mask.sum():
        text += f", largest error {c.bound(mask)}"
    if lone:
        text += f", on {lone:,} of them only one side answers"
    return text


def input_summary(c: Comparison, unexplained: int, uncompared: str = "") -> str:
    """One input's verdict for the summary: the comparison of the row's outputs together; `uncompared` says why
    no row was compared, where none was."""
    if c.kind == "none":
        text = "no row compared" + (f": {uncompared}" if uncompared else "")
    elif c.kind == "agrees":
        text = f"agrees {to(c.bound())}"
    elif c.kind == "seed":
        text = f"differs in {first_rows(c)}, then agrees {to(c.bound(c.after_head()))}"
    else:
        spans = later_spans(c)
        parting = sum(s.rows for s in spans)
        if c.head is None and parting == c.rows - c.start:
            text = "differs on every row"
        elif c.head is not None:
            text = f"differs in {first_rows(c)}, then on {rows(parting)} from row {spans[0].first}"
        else:
            text = f"differs on {rows(parting)} from row {spans[0].first}"
    if unexplained:
        text += f" ({unexplained:,} not explained)"
    return text


def grouped(texts: dict) -> str:
    """Per-input texts, the inputs that say the same said once: "agrees exactly on the walk and the thin market;
    differs on 3 rows from row 12 on the rough input"."""
    order = []
    for i in INPUTS:
        if texts[i] not in order:
            order.append(texts[i])
    if len(order) == 1:
        return order[0]
    return "; ".join(f"{t} on " + listing(NAMED[i] for i in INPUTS if texts[i] == t) for t in order)


def head(r) -> str:
    """The verdict of a row over every input, then what the row maps."""
    runs = {i: r.runs[i] for i in INPUTS}
    kinds = {run.combined.kind for run in runs.values()}
    left = {i: int(runs[i].why.unexplained.sum()) for i in INPUTS}
    if kinds == {"agrees"}:
        text = "agrees " + to(max((run.combined.bound() for run in runs.values()), key=_bound_value))
    elif kinds == {"seed"} and not any(left.values()):
        n = {i: runs[i].combined.head.last - runs[i].combined.start + 1 for i in INPUTS}
        bound = max((run.combined.bound(run.combined.after_head()) for run in runs.values()), key=_bound_value)
        if len(set(n.values())) == 1:
            text = f"differs in the first {rows(n['walk'])} of every input, then agrees {to(bound)}"
        else:
            text = (f"differs in the first {rows(n['walk'])} of the walk, "
                    + listing(f"{n[i]:,} {OF[i]}" for i in INPUTS[1:]) + f", then agrees {to(bound)}")
    else:
        text = grouped({i: input_summary(runs[i].combined, left[i], runs[i].uncompared) for i in INPUTS})
    return ", ".join([text] + r.mapping)


def why_lines(runs: dict) -> list:
    """The reasons of a row with the parting rows each covers on each input, then the rows none covers. A reason
    that covers no row is not said; a fault of ours is said as one (its rows are counted as not explained)."""
    found = {}                     # text or reason -> {input: covered}
    texts, faults = {}, set()
    for i in INPUTS:
        run = runs[i]
        for reason, covered in zip(run.reasons, run.why.covered):
            if covered.any():
                found.setdefault(id(reason), {})[i] = (run.case, covered)
                texts[id(reason)] = reason.text
                if reason.fault:
                    faults.add(id(reason))
    lines = []
    for key, per in found.items():
        text = texts[key]
        if callable(text):
            text = text([per[i] for i in INPUTS if i in per])
        counts = listing(f"{rows(int(per[i][1].sum()))} {OF[i]}" if n == 0 else f"{int(per[i][1].sum()):,} {OF[i]}"
                         for n, i in enumerate(i for i in INPUTS if i in per))
        lines.append(f"{'a fault of ours' if key in faults else 'why'}, on {counts}: {text}")
    left = [(i, runs[i].why.left) for i in INPUTS if runs[i].why.left.any()]
    if left:
        np = _np()
        lines.append("not explained: " + listing(
            f"{rows(int(m.sum()))} {OF[i]} from row {int(np.flatnonzero(m)[0])}" if n == 0
            else f"{int(m.sum()):,} {OF[i]} from row {int(np.flatnonzero(m)[0])}" for n, (i, m) in enumerate(left)))
    return lines


def pattern_summary(s) -> str:
    if s.ours == 0 and s.theirs == 0:
        return "neither signals"
    if s.mismatch == 0:
        return f"agrees on every row ({rows(s.ours, 'signal')})"
    left = int(s.why.unexplained.sum())
    return f"differs on {rows(s.mismatch)}" + (f" ({left:,} not explained)" if left else "")


def pattern_head(runs: dict) -> str:
    texts = {i: pattern_summary(runs[i]) for i in INPUTS}
    if set(texts.values()) == {"neither signals"}:
        return "neither signals on any input"
    if all(runs[i].mismatch == 0 and runs[i].ours for i in INPUTS):
        return "agrees on every row of every input"
    if all(runs[i].mismatch for i in INPUTS):
        def one(n, i):
            left = int(runs[i].why.unexplained.sum())
            return (rows(runs[i].mismatch) if n == 0 else f"{runs[i].mismatch:,}") + f" {OF[i]}" + \
                (f" ({left:,} not explained)" if left else "")
        return "differs on " + listing(one(n, i) for n, i in enumerate(INPUTS))
    return grouped(texts)


def pattern_detail(s) -> str:
    if s.ours == 0 and s.theirs == 0:
        return f"neither signals on any of {ROWS:,} rows"
    text = f"signals on {rows(s.ours)} (ours) and {s.theirs:,} (ta-lib), different on {s.mismatch:,} of {ROWS:,}"
    if s.mismatch:
        text += f" from row {s.first}"
    return text


def pattern_kind(runs: dict) -> str:
    if all(runs[i].ours == 0 and runs[i].theirs == 0 for i in INPUTS):
        return "never"
    same = {runs[i].mismatch == 0 for i in INPUTS}
    return "parts" if len(same) > 1 else "agrees" if same == {True} else "differs"


INTRO = """\
Every class that has a counterpart in ta-lib ({talib}) or talipp ({talipp}), by its name or one of the names it is \
also searched as in the [reference](reference.md), run on four seeded inputs of {rows:,} candles each, our class at \
the peer's parameters (its defaults where it has them, mapped by meaning):

- **the walk** (seed {seed}): a random walk of hourly candles in cents, every bar with a range and a volume;
- **the rough input** (seed {rough_seed}): what the walk lacks, in cents, stretches drawn in turn: the walk's own \
bars; halts of one-price bars (open = high = low = close), half of them without volume; a held close while the \
bars keep a range; single bars that open 3 % to 8 % away from the last close; geometric climbs and falls of 0.3 % to 0.8 % a \
bar; and one bar in twenty-five without volume;
- **the thin market** (seed {thin_seed}): what a thin market gives, minute bars on a price grid of {tick}: quiet \
stretches of one-price bars at the last close without volume, and trading stretches of bars a few ticks wide, one \
in five of them a single trade (a one-price bar with volume); about a third of the bars have no volume;
- **the coin** (seed {coin_seed}): what a coin quoted in small units gives, hourly bars near 2.5e-5 on a tick of \
{coin_tick} with volumes near 1e11: one bar in ten a one-price bar, the others bars that close about 1 % away; \
one bar in five reports no volume, whatever its range.

Each output is compared on the rows where both answer; rows count from 0. The error of a row is relative to the \
larger of the two values and the mean magnitude of the peer's column, and is printed as a power of ten; a row \
parts where it reaches {tol:g}, or where one side answers and the other does not. The outputs of a row part on a \
row where any of them parts.

- **agrees**: no row parts.
- **differs in the first N rows, then agrees**: the rows that part start at the first compared row and end before \
the lines meet, and no row parts after them.
- **differs on K rows from row R**: rows part elsewhere (after such a head, or without one), in spans: a parting \
row joins the span before it when no more agreeing rows lie between them than the span is long, unless the lines \
are still apart and its error rises a thousandfold over the ten rows before it (a second cause).
- **why**: each reason is a condition that follows from our class's definition, and the generator tests it on the \
rows it claims: a window without range or without volume, a one-price bar, a halt, a bar without a body, ours \
within {ours_exact:g} of the exact value (the window's sums in exact arithmetic, each price the rational its double \
is) where the peer is not, a plain formula of ours that agrees with ours, the two sides agreeing when fed the input \
after {burn_in:,} bars of the walk (a start difference), ta-lib's answer changing when only the candles before a \
pattern's own change. A parting row counts for the first reason that holds on it; the row says how many each \
reason covers, and the rows no reason covers are counted as not explained. A reason that covers no row is not \
said.
- **a fault of ours**: a condition under which ours is off its own definition (rounding that decides where the \
exact data do not); the row says how many rows it covers, and they are counted as not explained too.
- **no row compared**: no row where both sides answer on an input (the peer raised before it answered, or a side \
answers on no row); the row says why.
- Candlestick patterns compare signals: ta-lib's sign (it answers ±100 or ±200) against ours (±1) on every row; a \
pattern neither side finds on an input says so.
- No value of ours is changed to match a peer.

Where a row maps one side to the other (a scale, a peer parameter away from its default, rows shifted, signals, \
another input column), the verdict says so: "agrees to < 1e-12, once talipp ÷ 100" agrees only after that mapping.
"""


def verb(n: int, one: str, more: str) -> str:
    return f"{n} {one if n == 1 else more}"


def render(results, patterns, versions) -> str:
    by_class = {}
    for r in results:
        by_class.setdefault(r.row.cls, {})[r.row.peer] = r
    for row, runs in patterns:
        by_class.setdefault(row.cls, {})["ta-lib"] = (row, runs)
    order = [name for fam in _families().values() for name in fam if name in by_class]
    tally = {p: {"agrees": 0, "seed": 0, "differs": 0, "parts": 0, "left": 0, "none": 0} for p in PEERS}
    signals = {"agrees": 0, "never": 0, "differs": 0, "parts": 0, "left": 0}
    lines = [
        "# brenzo beside ta-lib and talipp", "",
        "Written by `python tools/reference/peers.py` from runs of the three libraries; do not edit by hand. "
        "`tests/test_peers.py` runs it again where the peers are installed and checks the whole page.", "",
        INTRO.format(talib=versions["ta-lib"], talipp=versions["talipp"], rows=ROWS, seed=SEED,
                     rough_seed=ROUGH_SEED, thin_seed=THIN_SEED, tick=TICK, coin_seed=COIN_SEED,
                     coin_tick=f"{COIN_TICK:.0e}".replace("e-0", "e-"),
                     tol=TOLERANCE, ours_exact=OURS_EXACT,
                     burn_in=BURN_IN),
        "| class | ta-lib | talipp |", "|---|---|---|",
    ]
    body = []
    for cls in order:
        cells = []
        for peer in PEERS:
            got = by_class[cls].get(peer)
            if got is None:
                cells.append("—")
                continue
            if isinstance(got, tuple):
                runs = got[1]
                signals[pattern_kind(runs)] += 1
                signals["left"] += any(runs[i].why.unexplained.any() for i in INPUTS)
                cells.append(pattern_head(runs))
            else:
                kinds = {got.runs[i].combined.kind for i in INPUTS}
                tally[peer]["none"] += "none" in kinds
                kinds = {"differs" if k == "none" else k for k in kinds}
                tally[peer]["parts" if len(kinds) > 1 else kinds.pop()] += 1
                tally[peer]["left"] += any(got.runs[i].why.unexplained.any() for i in INPUTS)
                cells.append(head(got))
        lines.append(f"| [{cls}](#{anchor(cls)}) | {cells[0]} | {cells[1]} |")
        body += [f"### {cls}", ""]
        for peer in PEERS:
            got = by_class[cls].get(peer)
            if got is None:
                continue
            if isinstance(got, tuple):
                row, runs = got
                parts = [f"`{' + '.join(row.func)}` beside ours `{our_call_text(cls, {})}`"]
                parts += [f"{ON[i]} [{pattern_detail(runs[i])}]" for i in INPUTS]
                parts += why_lines(runs)
                body.append(f"- **{peer}**: {pattern_head(runs)} · " + "; ".join(parts) + ".")
                continue
            r = got
            parts = [f"`{r.call}` beside ours `{r.our_call}`"]
            for i in INPUTS:
                run = r.runs[i]
                if r.row.outputs:
                    segs = " ".join(f"[{o[0]} ↔ {o[1]}: {verdict_text(o[3])}]" for o in run.outputs)
                else:
                    segs = f"[{verdict_text(run.outputs[0][3])}]"
                parts.append(f"{ON[i]} {segs}")
            if r.row.note:
                parts.append(r.row.note)
            parts += why_lines(r.runs)
            body.append(f"- **{peer}**: {head(r)} · " + "; ".join(parts) + ".")
        body.append("")
    counts = []
    for peer in PEERS:
        t = tally[peer]
        counts.append(f"Beside {peer}: {sum(t[k] for k in ('agrees', 'seed', 'differs', 'parts'))} classes; on every "
                      f"input {verb(t['agrees'], 'agrees', 'agree')}, {verb(t['seed'], 'differs', 'differ')} in "
                      f"{'its' if t['seed'] == 1 else 'their'} first rows only, "
                      f"{verb(t['differs'], 'differs', 'differ')}; "
                      f"{verb(t['parts'], 'parts', 'part')} between the inputs; "
                      f"{verb(t['left'], 'has', 'have')} rows no reason explains; "
                      f"{verb(t['none'], 'has', 'have')} an input with no row compared.")
    total = sum(signals[k] for k in ("agrees", "never", "differs", "parts"))
    counts.append(f"Candlestick patterns beside ta-lib: {total}; "
                  f"{verb(signals['agrees'], 'gives', 'give')} the same signals on every row of every input, "
                  f"{verb(signals['never'], 'is', 'are')} found by neither side on any input, "
                  f"{verb(signals['differs'], 'differs', 'differ')} on every input, "
                  f"{verb(signals['parts'], 'parts', 'part')} between the inputs; "
                  f"{verb(signals['left'], 'has', 'have')} rows no reason explains.")
    lines += ["", f"{len(order)} classes have a row. " + " ".join(counts), ""]
    return "\n".join(lines + body).rstrip() + "\n"


def anchor(name: str) -> str:
    return "".join(ch for ch in name.lower() if ch.isalnum() or ch in "-_")


# How a data column fed in place of the usual one is named in the page.
COLUMN_TEXT = {"median": "the median price (high + low) / 2", "change": "the close's percent change",
               "low_return": "the simple returns of low", "high_return": "the simple returns of high"}


def mapping_parts(row: Row, pairs, changed) -> list:
    """Every way the row maps one side to the other, as clauses that follow
    a verdict: "agrees to < 1e-12, once talipp ÷ 100". `changed` holds the
    peer's parameters set away from its defaults, (name, value, default)."""
    peer = row.peer
    parts = []
    if changed:
        parts.append(f"with {peer}'s " + ", ".join(f"`{k}`={v!r} (default {d!r})" for k, v, d in changed))
    if row.mapping:
        parts.append(row.mapping)
    hows = [(p[1], p[2]) for p in pairs if len(p) > 2]
    factors = sorted({h["factor"] for _, h in hows if "factor" in h})
    for f in factors:
        label = next((h.get("label") for _, h in hows if h.get("factor") == f and h.get("label")), None)
        if label is None:
            label = f"{peer} × {f:g}" if f > 1 else f"{peer} ÷ {1.0 / f:g}"
        parts.append(f"once {label}")
    shifts = [(name, h["shift"]) for name, h in hows if h.get("shift")]
    if shifts:
        parts.append(f"once {peer}'s " + ", ".join(
            f"`{name}` moved {rows(abs(k))} {'later' if k > 0 else 'earlier'}" for name, k in shifts))
    if any(h.get("signal") for _, h in hows):
        parts.append("as signals")
    ours = sorted(set(row.feed.values()))
    theirs = sorted(set(row.their_feed.values()))
    if ours and ours == theirs:
        parts.append("both fed " + " and ".join(COLUMN_TEXT[c] for c in ours))
    else:
        if ours:
            parts.append("ours fed " + " and ".join(f"{COLUMN_TEXT[c]} as `{k}`" for k, c in row.feed.items()))
        if theirs:
            parts.append(f"{peer} fed " + " and ".join(COLUMN_TEXT[c] for c in theirs))
    return parts


def installed_versions() -> dict:
    """The versions of the peers installed here, by the names the page uses."""
    import importlib.metadata as md
    return {"ta-lib": md.version("TA-Lib"), "talipp": md.version("talipp")}


def written_versions(text: str) -> dict:
    """The versions a page names for the peers it was written with."""
    return dict(re.findall(r"\b(ta-lib|talipp) \(([^)\s]+)\)", text))


# ---- reading the page back ----

_BOUND_TEXT = re.compile(r"< 1e-?\d+")


def _decade(bound: str) -> int:
    return int(bound[len("< 1e"):])


def differences(written: str, fresh: str) -> list:
    """The lines where a written page differs from a fresh one: every character the same, except that a bound
    (a power of ten) may move one decade either way, as rounding across machines does."""
    a, b = written.splitlines(), fresh.splitlines()
    out = []
    for n in range(max(len(a), len(b))):
        x = a[n] if n < len(a) else ""
        y = b[n] if n < len(b) else ""
        if x == y:
            continue
        bx, by = _BOUND_TEXT.findall(x), _BOUND_TEXT.findall(y)
        same = (_BOUND_TEXT.sub("<b>", x) == _BOUND_TEXT.sub("<b>", y) and len(bx) == len(by)
                and all(abs(_decade(p) - _decade(q)) <= 1 for p, q in zip(bx, by)))
        if not same:
            out.append((n + 1, x, y))
    return out
