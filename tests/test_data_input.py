"""Market-data input: CandleReader (CSV text), TickAggregator (trades to
candles) and Resampler (candles to coarser candles).

The data classes have no batch, reset or warm-up, so the contract harness does
not apply; instead each class is run against a plain reference written here
(the CSV reader against Python's own number parsing, the aggregator and the
resampler against a dictionary of buckets), besides the texts and edges."""
import math
import re
from pathlib import Path

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from brenzo import CandleReader, Resampler, TickAggregator
from harness import accepted_tests, bits, class_signature, invalid_candle, refusal_tests

HEADER = "timestamp,open,high,low,close,volume"
I64_MAX = 2**63 - 1
I64_MIN = -(2**63)
CAP = 1_000_000
EXAMPLE_CSV = Path(__file__).resolve().parent.parent / "examples" / "candles_1m.csv"

# The reader's own error texts: every refusal starts with one of these.
READER_PREFIXES = (
    "malformed payload: CSV header is missing required column(s) [",
    "CSV error: CSV error: record ",
    "CSV error: CSV deserialize error: record ",
    "indicator-core error: invalid candle: ",
)


def read(text):
    return CandleReader(text).read()


def reader_error(text):
    with pytest.raises(ValueError) as info:
        CandleReader(text)
    assert type(info.value) is ValueError
    return str(info.value)


def missing_text(missing, found):
    return (
        f"malformed payload: CSV header is missing required column(s) [{', '.join(missing)}]; "
        f"found [{', '.join(found)}] \u2014 the first line must be a header naming "
        "timestamp,open,high,low,close,volume"
    )


def at(record, line, byte):
    return f"record {record} (line: {line}, byte: {byte})"


def same_candles(a, b):
    """Candle lists equal bit for bit (prices as bits, timestamps as ints)."""
    assert len(a) == len(b)
    for x, y in zip(a, b):
        assert [bits(v) for v in x[:5]] == [bits(v) for v in y[:5]] and x[5] == y[5], (x, y)
        assert type(x[5]) is int and all(type(v) is float for v in x[:5])


# ---- texts, signatures and surfaces ----


@pytest.mark.parametrize(
    "obj, text",
    [
        (CandleReader, "CandleReader(csv)\n--\n\nParse OHLCV candles from a CSV string (header "
                       "`timestamp,open,high,low,close,\nvolume`; a leading UTF-8 BOM is stripped)."),
        (CandleReader.read, "read($self)\n--\n\nReturn every parsed candle as "
                            "`(open, high, low, close, volume, timestamp)`."),
        (TickAggregator, "TickAggregator(bucket, gap_fill=False)\n--\n\n"
                         "Roll trade ticks up into fixed-timeframe OHLCV candles."),
        (TickAggregator.push, "push($self, price, size, timestamp)\n--\n\nPush one trade tick; returns the "
                              "candles closed as a result, each a\n`(open, high, low, close, volume, timestamp)` "
                              "tuple."),
        (Resampler, "Resampler(timeframe, gap_fill=False)\n--\n\n"
                    "Resample candles into a higher timeframe (e.g. 1m -> 5m)."),
        (Resampler.update, "update($self, open, high, low, close, volume, timestamp)\n--\n\nPush one candle; "
                           "returns the higher-timeframe candles it completed, each\n`(open, high, low, close, "
                           "volume, timestamp)`. Normally that is an empty\nlist or one element; with gap filling "
                           "on, input that skips whole buckets\ncompletes several at once."),
        (Resampler.flush, "flush($self)\n--\n\nEmit the final, still-open candle (or `None` if none is pending)."),
    ],
    ids=lambda v: getattr(v, "__qualname__", "text"),
)
def test_docs(obj, text):
    # Python keeps the signature line apart from the docstring.
    sig, _, doc = text.partition("\n--\n\n")
    assert obj.__doc__ == doc
    shown = sig[sig.index("("):]
    assert obj.__text_signature__ == (class_signature(shown) if isinstance(obj, type) else shown)


def test_fills_gaps_docs():
    assert Resampler.fills_gaps.__doc__ == "Whether the resampler emits a flat placeholder candle for skipped\nbuckets."
    assert TickAggregator.fills_gaps.__doc__ is None


@pytest.mark.parametrize(
    "cls, methods",
    [(CandleReader, {"read"}), (TickAggregator, {"push", "fills_gaps"}),
     (Resampler, {"update", "flush", "fills_gaps"})],
    ids=["CandleReader", "TickAggregator", "Resampler"],
)
def test_surface(cls, methods):
    assert {m for m in dir(cls) if not m.startswith("_")} == methods
    assert cls.__module__ == "brenzo._brenzo"


def test_reprs():
    assert repr(TickAggregator(60, True)) == "TickAggregator(fills_gaps=true)"
    assert repr(TickAggregator(60)) == "TickAggregator(fills_gaps=false)"
    assert re.fullmatch(r"<brenzo\._brenzo\.Resampler object at 0x[0-9a-f]+>", repr(Resampler(60)))
    assert re.fullmatch(r"<brenzo\._brenzo\.CandleReader object at 0x[0-9a-f]+>", repr(CandleReader(HEADER)))


BUCKET = "invalid timeframe: bucket size must be positive, got "

globals().update(refusal_tests([
    ("tick-bucket-0", lambda: TickAggregator(0), ValueError, BUCKET + "0"),
    ("tick-bucket-min", lambda: TickAggregator(I64_MIN), ValueError, BUCKET + str(I64_MIN)),
    ("resample-0", lambda: Resampler(0), ValueError, BUCKET + "0"),
    ("resample-minus-5", lambda: Resampler(-5), ValueError, BUCKET + "-5"),
    ("gap-fill-int", lambda: TickAggregator(60, 1), TypeError, None),
    ("resample-gap-fill-int", lambda: Resampler(60, gap_fill=0), TypeError, None),
    ("bucket-float", lambda: TickAggregator(60.0), TypeError, None),
    ("timeframe-str", lambda: Resampler("60"), TypeError, None),
    ("bucket-too-big", lambda: TickAggregator(2**63), OverflowError, None),
    ("csv-bytes", lambda: CandleReader(HEADER.encode()), TypeError, None),
    ("csv-none", lambda: CandleReader(None), TypeError, None),
    ("csv-missing", lambda: CandleReader(), TypeError, None),
]))

globals().update(accepted_tests([
    ("tick-keywords", lambda: TickAggregator(bucket=1, gap_fill=True), "fills_gaps", True),
    ("tick-default", lambda: TickAggregator(I64_MAX), "fills_gaps", False),
    ("resample-numpy-bool", lambda: Resampler(60, np.bool_(True)), "fills_gaps", True),
    ("resample-keywords", lambda: Resampler(timeframe=1, gap_fill=False), "fills_gaps", False),
]))


def test_argument_notes_name_the_argument():
    agg = TickAggregator(60)
    for call, name, exc in [
        (lambda: agg.push("1", 1.0, 0), "price", TypeError),
        (lambda: agg.push(1.0, None, 0), "size", TypeError),
        (lambda: agg.push(1.0, 1.0, 0.5), "timestamp", TypeError),
        (lambda: agg.push(1.0, 1.0, 2**63), "timestamp", OverflowError),
        (lambda: Resampler(60).update(1, 1, 1, "1", 1, 0), "close", TypeError),
        (lambda: Resampler(60).update(1, 1, 1, 1, 1, -(2**63) - 1), "timestamp", OverflowError),
    ]:
        with pytest.raises(exc) as info:
            call()
        if hasattr(info.value, "__notes__"):
            assert info.value.__notes__ == [f"while processing '{name}'"]


def test_methods_hold_the_write_borrow_while_converting():
    agg, res = TickAggregator(60), Resampler(60)

    class Reads:
        def __init__(self, obj):
            self.obj = obj

        def __float__(self):
            return float(self.obj.fills_gaps)

    for call in (lambda: agg.push(Reads(agg), 1.0, 0), lambda: res.update(1.0, Reads(res), 1.0, 1.0, 1.0, 0)):
        with pytest.raises(RuntimeError) as info:
            call()
        assert str(info.value) == "Already mutably borrowed"
    # Nothing was taken, and the flags are free again.
    assert agg.push(1.0, 1.0, 0) == [] and res.flush() is None


# ---- CandleReader ----


def row(ts, o, h, l, c, v):
    return f"{ts},{o},{h},{l},{c},{v}"


def test_reads_rows_in_order_unchanged():
    # Out of order, repeated and negative timestamps are taken as they come.
    text = "\n".join([HEADER, row(5, 1, 2, 0.5, 1.5, 10), row(-7, 3, 3, 3, 3, 0), row(5, 1e-3, 2e3, -4, -1, -0.0)])
    same_candles(read(text), [(1.0, 2.0, 0.5, 1.5, 10.0, 5), (3.0, 3.0, 3.0, 3.0, 0.0, -7),
                              (1e-3, 2e3, -4.0, -1.0, -0.0, 5)])


def test_read_hands_a_new_list_each_call():
    r = CandleReader(HEADER + "\n" + row(1, 1, 1, 1, 1, 1))
    a, b = r.read(), r.read()
    assert a == b and a is not b
    a.clear()
    assert r.read() == b


def test_header_only_and_trailing_blank_lines():
    assert read(HEADER) == []
    assert read(HEADER + "\r\n") == []
    assert read(HEADER + "\n\n" + row(1, 1, 1, 1, 1, 1) + "\n\n\n") == [(1.0,) * 5 + (1,)]


@pytest.mark.parametrize("end", ["\n", "\r\n", "\r"], ids=["LF", "CRLF", "CR"])
def test_record_terminators(end):
    text = end.join([HEADER, row(1, 1, 2, 0, 1, 5), row(2, 2, 3, 1, 2, 6)]) + end
    assert read(text) == [(1.0, 2.0, 0.0, 1.0, 5.0, 1), (2.0, 3.0, 1.0, 2.0, 6.0, 2)]


def test_header_by_name_in_any_order_with_extra_columns():
    text = " volume ,close,\tlow,trades, high,open ,timestamp\n10,4,1,777,5,2,99\n"
    assert read(text) == [(2.0, 5.0, 1.0, 4.0, 10.0, 99)]
    # Unicode whitespace around names and fields is trimmed too.
    text = "\u00a0timestamp\u3000,open,high,low,close,volume\u2028\n\u20031 ,2\u00a0,3,1,2,0\n"
    assert read(text) == [(2.0, 3.0, 1.0, 2.0, 0.0, 1)]


@pytest.mark.parametrize(
    "header, missing",
    [
        ("", ["timestamp", "open", "high", "low", "close", "volume"]),
        ("timestamp,open,high,low,close", ["volume"]),
        ("Timestamp,open,high,low,close,volume", ["timestamp"]),
        ("open,open,x,close", ["timestamp", "high", "low", "volume"]),
        ("\ufefftimestamp,open,high,low,close,volume", ["timestamp"]),  # a second mark is data
        ("1,2,3,4,5,6", ["timestamp", "open", "high", "low", "close", "volume"]),
    ],
    ids=["empty", "no-volume", "capital-T", "repeats", "second-bom", "no-header"],
)
def test_missing_header_names(header, missing):
    text = ("\ufeff" + header if header.startswith("\ufeff") else header) + ("\n1,2,3,4,5,6\n" if header else "")
    found = [n.strip() for n in header.split(",")] if header else []
    assert reader_error(text) == missing_text(missing, found)


def test_one_leading_bom_is_dropped():
    body = HEADER + "\n" + row(1, 1, 2, 0, 1, 5)
    assert read("\ufeff" + body) == read(body) == [(1.0, 2.0, 0.0, 1.0, 5.0, 1)]
    # A mark anywhere else is ordinary data.
    assert reader_error(HEADER + "\n\ufeff1,1,2,0,1,5") == (
        f"CSV error: CSV deserialize error: {at(1, 2, 37)}: field 0: invalid digit found in string")


def test_field_count():
    rows = [row(1, 1, 1, 1, 1, 1), "2,1,1,1,1", row(3, 1, 1, 1, 1, 1)]
    byte = len(HEADER) + 1 + len(rows[0]) + 1
    assert reader_error("\n".join([HEADER] + rows)) == (
        f"CSV error: CSV error: {at(2, 3, byte)}: found record with 5 fields, but the previous record has 6 fields")
    assert reader_error(HEADER + "\n1,1,1,1,1,1,1") == (
        f"CSV error: CSV error: {at(1, 2, 37)}: found record with 7 fields, but the previous record has 6 fields")


@pytest.mark.parametrize(
    "fields, detail",
    [
        ("1,x,1,1,1,1", "field 1: invalid float literal"),
        ("1,1,1,1,1,", "field 5: cannot parse float from empty string"),
        ("1,1,1,1,1,0x10", "field 5: invalid float literal"),
        ("1,1,1,1,1,1_0", "field 5: invalid float literal"),
        ("1,1,1,1,1,1 0", "field 5: invalid float literal"),
        (",1,1,1,1,1", "field 0: cannot parse integer from empty string"),
        ("1.5e12,1,1,1,1,1", "field 0: invalid digit found in string"),
        ("0X1A,1,1,1,1,1", "field 0: invalid digit found in string"),
        ("0x,1,1,1,1,1", "field 0: cannot parse integer from empty string"),
        ("-,1,1,1,1,1", "field 0: invalid digit found in string"),
        ("9223372036854775808,1,1,1,1,1", "field 0: number too large to fit in target type"),
        ("-9223372036854775809,1,1,1,1,1", "field 0: number too small to fit in target type"),
        ("0x8000000000000000,1,1,1,1,1", "field 0: number too large to fit in target type"),
        # The first problem from the left wins, in the field and in the row.
        ("1,a,b,1,1,1", "field 1: invalid float literal"),
        ("99999999999999999999x,1,1,1,1,1", "field 0: number too large to fit in target type"),
    ],
)
def test_fields_that_do_not_parse(fields, detail):
    assert reader_error(HEADER + "\n" + fields) == f"CSV error: CSV deserialize error: {at(1, 2, 37)}: {detail}"


def test_a_column_named_twice_fails_at_the_first_row():
    header = "timestamp,open,high,low,close,volume,open"
    assert read(header) == []
    assert reader_error(header + "\n1,1,1,1,1,1,1") == (
        f"CSV error: CSV deserialize error: {at(1, 2, len(header) + 1)}: duplicate field `open`")


@pytest.mark.parametrize(
    "fields, rule",
    [
        ("1,inf,1,1,1,1", "open, high, low, close must all be finite"),
        ("1,1,1,1,NaN,1", "open, high, low, close must all be finite"),
        ("1,1,1,1,1,-infinity", "volume must be finite"),
        ("1,1,1,1,1,-1e-300", "volume must be non-negative"),
        ("1,1,1,2,1,1", "high must be >= low"),
        ("1,2,1,1,1,1", "high must be >= open and >= close"),
        ("1,1,2,1.5,1,1", "low must be <= open and <= close"),
        ("1,1e309,1,1,1,1", "open, high, low, close must all be finite"),  # out of range is infinity
    ],
)
def test_rows_that_break_a_candle_rule(fields, rule):
    assert reader_error(HEADER + "\n" + row(0, 1, 1, 1, 1, 1) + "\n" + fields) == \
        "indicator-core error: " + invalid_candle(rule)


def test_hexadecimal_and_decimal_timestamps():
    lines = [HEADER] + [f"{t},1,1,1,1,1" for t in ("0x1A", "0x-1a", "0x+ff", "+42", "-9223372036854775808",
                                                   "0x7fffffffffffffff", "007")]
    assert [c[5] for c in read("\n".join(lines))] == [26, -26, 255, 42, I64_MIN, I64_MAX, 7]


def test_quoted_fields():
    text = HEADER + ',note\n"1"," 2.5 ",3,"1",2,0,"a ""quoted"", text\nwith a line break"\n'
    assert read(text) == [(2.5, 3.0, 1.0, 2.0, 0.0, 1)]


def test_a_row_of_ten_megabytes():
    long_note = "x" * 10_000_000
    digits = "1." + "0" * 5_000_000 + "1"  # rounds to 1.0
    text = HEADER + ",note\n" + f"1,{digits},2,0.5,1,3,{long_note}\n" + "2,1,1,1,1,1,y\n"
    assert read(text) == [(1.0, 2.0, 0.5, 1.0, 3.0, 1), (1.0, 1.0, 1.0, 1.0, 1.0, 2)]


# Price text: what the reader must accept, against Python's own float syntax
# restricted to the forms without underscores or surrounding spaces.
FLOAT_SYNTAX = re.compile(r"[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|inf|infinity|nan)", re.IGNORECASE)


def price_outcome(text):
    """What a row with `text` as every price answers: the float, or the error text."""
    csv = f"{HEADER}\n0,{text},{text},{text},{text},0"
    try:
        return CandleReader(csv).read()[0][0]
    except ValueError as e:
        return str(e)


@pytest.mark.parametrize("text", ["1.", ".5", "+0", "-0.0", "1e5", "1E+5", "2.5e-3", "Inf", "-INFINITY", "nan",
                                  "4.9406564584124654e-324", "2.4703282292062328e-324", "1.7976931348623158e308",
                                  "0.1000000000000000055511151231257827", "9007199254740993",
                                  "." , "e5", "1e", "1e+", "+", "--1", "1.2.3", "infinit", "nana", "0x1p3", "1d"])
def test_price_syntax_table(text):
    check_price(text)


def check_price(text):
    got = price_outcome(text)
    if FLOAT_SYNTAX.fullmatch(text):
        want = float(text)
        if math.isfinite(want):
            assert isinstance(got, float) and bits(got) == bits(want), (text, got, want)
        else:
            assert got == "indicator-core error: " + invalid_candle("open, high, low, close must all be finite")
    else:
        assert got == f"CSV error: CSV deserialize error: {at(1, 2, 37)}: field 1: invalid float literal", text


@settings(max_examples=400, deadline=None)
@given(st.text(alphabet="0123456789.eE+-infatyx", max_size=30))
def test_price_syntax_random(text):
    check_price(text.strip() or "1")


@settings(max_examples=300, deadline=None)
@given(st.floats(allow_nan=False, allow_infinity=False),
       st.integers(min_value=0, max_value=40), st.booleans())
def test_decimal_text_is_correctly_rounded(x, extra, exponent_form):
    # Python's float() rounds correctly: the independent source of the value.
    check_price(f"{x:.{extra}e}" if exponent_form else f"{x:.{extra}f}")


def timestamp_reference(text):
    """The integer a timestamp text stands for, or the reader's message."""
    body, radix = (text[2:], 16) if len(text) > 1 and text.startswith("0x") else (text, 10)
    if body == "":
        return "cannot parse integer from empty string"
    negative = body[0] == "-"
    digits = body[1:] if body[0] in "+-" else body
    if digits == "":
        return "invalid digit found in string"
    allowed = "0123456789abcdefABCDEF"[: 10 if radix == 10 else 22]
    value = 0
    for ch in digits:
        if ch not in allowed:
            return "invalid digit found in string"
        value = value * radix + int(ch, 16)
        if not negative and value > I64_MAX:
            return "number too large to fit in target type"
        if negative and value > -I64_MIN:
            return "number too small to fit in target type"
    return -value if negative else value


@settings(max_examples=400, deadline=None)
@given(st.one_of(st.text(alphabet="0123456789abcdefABX+-x.", max_size=24),
                 st.integers(min_value=I64_MIN - 5, max_value=I64_MAX + 5).map(str),
                 st.integers(min_value=-(2**64), max_value=2**64).map(lambda v: ("0x-" if v < 0 else "0x")
                                                                     + format(abs(v), "x"))))
def test_timestamp_syntax(text):
    text = text.strip() or "0"
    want = timestamp_reference(text)
    csv = f"{HEADER}\n{text},1,1,1,1,1"
    if isinstance(want, int):
        assert read(csv)[0][5] == want
    else:
        assert reader_error(csv) == f"CSV error: CSV deserialize error: {at(1, 2, 37)}: field 0: {want}"


CSV_FRAGMENTS = st.sampled_from([",", "\n", "\r", "\r\n", '"', '""', " ", "\t", "\ufeff", "\x00", "\u00a0", "1", "-2.5",
                              "1e3", "nan", "inf", "0x1f", "x", HEADER, "timestamp", "open", "volume", "\u00e9",
                              "\U0001f600", "\ud7ff"])


def check_reader_answer(text):
    try:
        candles = CandleReader(text).read()
    except ValueError as e:
        assert str(e).startswith(READER_PREFIXES), repr(str(e))
        return
    for o, h, l, c, v, ts in candles:
        assert all(math.isfinite(p) for p in (o, h, l, c, v)) and v >= 0
        assert l <= min(o, c) and h >= max(o, c) and type(ts) is int


@settings(max_examples=500, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.booleans(), st.lists(CSV_FRAGMENTS, max_size=60))
def test_no_text_breaks_the_reader(with_header, fragments):
    check_reader_answer((HEADER + "\n" if with_header else "") + "".join(fragments))


@settings(max_examples=300, deadline=None)
@given(st.text(max_size=200))
def test_no_random_text_breaks_the_reader(text):
    check_reader_answer(text)
    check_reader_answer(HEADER + "\n" + text)


def test_bundled_example_reads_whole():
    candles = read(EXAMPLE_CSV.read_text())
    assert len(candles) == 480
    assert candles[0] == (100.0, 100.03, 99.67, 99.76, 22.467, 1_704_153_600_000)
    assert [c[5] for c in candles] == [1_704_153_600_000 + 60_000 * i for i in range(480)]


# ---- bucket references ----


def bucket_of(t, size):
    return t - t % size  # Python's % is the Euclidean remainder for size > 0


def reference_buckets(items, size, gap_fill):
    """Closed candles of (bucket, o, h, l, c, v) items taken in order: a later
    bucket closes the open bar; with gap filling, flat bars fill the skipped
    buckets. Answers the closed candles and the still-open bar."""
    out, bar = [], None
    for b, o, h, l, c, v in items:
        if bar is not None and b == bar[5]:
            bar = [bar[0], max(bar[1], h), min(bar[2], l), c, bar[4] + v, b]
            continue
        if bar is not None:
            out.append(tuple(bar))
            if gap_fill:
                out.extend((bar[3],) * 4 + (0.0, t) for t in range(bar[5] + size, b, size))
        bar = [o, h, l, c, v, b]
    return out, (tuple(bar) if bar else None)


# ---- TickAggregator ----


def test_one_bucket_then_the_next():
    agg = TickAggregator(60)
    assert agg.push(10.0, 1.0, 0) == []
    assert agg.push(12.0, 2.0, 30) == []
    assert agg.push(9.0, 0.5, 59) == []
    same_candles(agg.push(11.0, 4.0, 60), [(10.0, 12.0, 9.0, 9.0, 3.5, 0)])


def test_negative_timestamps_align_downwards():
    agg = TickAggregator(60)
    agg.push(5.0, 1.0, -1)
    assert agg.push(6.0, 1.0, 0) == [(5.0, 5.0, 5.0, 5.0, 1.0, -60)]


def test_order_within_a_bucket():
    agg = TickAggregator(60)
    agg.push(1.0, 1.0, 55)
    assert agg.push(2.0, 1.0, 55) == []  # an equal timestamp is taken
    with pytest.raises(ValueError) as info:
        agg.push(3.0, 1.0, 50)
    assert str(info.value) == "malformed payload: tick timestamp 50 predates the last tick 55 in the same bucket"
    assert agg.push(4.0, 1.0, 56) == []
    assert agg.push(0.0, 0.0, 60) == [(1.0, 4.0, 1.0, 4.0, 3.0, 0)]  # the refused tick left no trace


def test_ticks_older_than_the_open_bar():
    agg = TickAggregator(60)
    agg.push(1.0, 1.0, 61)
    with pytest.raises(ValueError) as info:
        agg.push(1.0, 1.0, 30)
    assert str(info.value) == "malformed payload: tick timestamp 30 is older than the open bar start 60"


@pytest.mark.parametrize("gap_fill, expected", [
    (True, [(100.0, 101.5, 100.0, 101.5, 2.0, 0), (101.5,) * 4 + (0.0, 60), (101.5,) * 4 + (0.0, 120)]),
    (False, [(100.0, 101.5, 100.0, 101.5, 2.0, 0)]),
])
def test_gap_filling(gap_fill, expected):
    agg = TickAggregator(60, gap_fill)
    agg.push(100.0, 1.0, 0)
    agg.push(101.5, 1.0, 10)
    same_candles(agg.push(99.0, 1.0, 180), expected)


def test_gap_fill_cap():
    agg = TickAggregator(1, True)
    agg.push(7.0, 1.0, 0)
    with pytest.raises(ValueError) as info:
        agg.push(7.0, 1.0, CAP + 2)
    assert str(info.value) == (
        f"malformed payload: gap-fill between bucket 0 and {CAP + 2} would emit {CAP + 1} flat candles at step 1, "
        f"exceeding the {CAP} cap; reject the discontinuity instead of allocating")
    out = agg.push(7.0, 1.0, CAP + 1)  # the bar at 0 stayed open
    assert len(out) == CAP + 1 and out[0] == (7.0, 7.0, 7.0, 7.0, 1.0, 0)
    assert out[1] == (7.0, 7.0, 7.0, 7.0, 0.0, 1) and out[-1] == (7.0, 7.0, 7.0, 7.0, 0.0, CAP)


def test_huge_gaps_are_refused_at_once():
    for first, later, count in [(0, 10**12, 10**12 - 1), (I64_MIN, I64_MAX, I64_MAX)]:  # the span saturates
        agg = TickAggregator(1, True)
        agg.push(1.0, 1.0, first)
        with pytest.raises(ValueError) as info:
            agg.push(1.0, 1.0, later)
        assert str(info.value).startswith(
            f"malformed payload: gap-fill between bucket {first} and {later} would emit {count} flat candles at step 1,")


@pytest.mark.parametrize("price, size, text", [
    (float("nan"), -1.0, "input value must be finite (got NaN or infinity)"),
    (1.0, float("inf"), "input value must be finite (got NaN or infinity)"),
    (float("-inf"), 1.0, "input value must be finite (got NaN or infinity)"),
    (1.0, -1.0, "invalid tick: tick volume must be non-negative"),
    (1.0, -5e-324, "invalid tick: tick volume must be non-negative"),
])
def test_tick_refusals_change_nothing(price, size, text):
    agg = TickAggregator(60)
    agg.push(2.0, 1.0, 0)
    with pytest.raises(ValueError) as info:
        agg.push(price, size, 1)
    assert str(info.value) == text
    assert agg.push(2.0, 1.0, 60) == [(2.0, 2.0, 2.0, 2.0, 1.0, 0)]


def test_any_finite_price_and_minus_zero_size():
    agg = TickAggregator(10)
    agg.push(0.0, -0.0, 0)
    agg.push(-3.5, 0.0, 1)
    out = agg.push(1.0, 1.0, 10)
    same_candles(out, [(0.0, 0.0, -3.5, -3.5, 0.0, 0)])


def test_overflowed_volume_does_not_block_the_aggregator():
    # The bar whose sizes summed to infinity cannot close: the tick of the next
    # bucket gets that error and opens the next bar, so later ticks go on.
    agg = TickAggregator(60)
    assert agg.push(1.0, 1e308, 0) == []
    assert agg.push(2.0, 1e308, 10) == []  # the sum is infinite; the bucket still takes ticks
    assert agg.push(3.0, 1.0, 20) == []
    with pytest.raises(ValueError) as info:
        agg.push(4.0, 2.0, 60)
    assert str(info.value) == "indicator-core error: " + invalid_candle("volume must be finite")
    assert agg.push(5.0, 1.0, 70) == []
    assert agg.push(6.0, 1.0, 120) == [(4.0, 5.0, 4.0, 5.0, 3.0, 60)]


def random_ticks(seed, n=3000):
    rng = np.random.default_rng(seed)
    steps = rng.choice([0, 0, 1, 7, 59, 60, 61, 250], size=n)
    ts = (-500 + np.cumsum(steps)).tolist()
    prices = (100.0 + np.cumsum(rng.normal(0.0, 1.0, n))).tolist()
    sizes = rng.uniform(0.0, 3.0, n).tolist()
    return list(zip(prices, sizes, ts))


@pytest.mark.parametrize("gap_fill", [False, True])
@pytest.mark.parametrize("seed", [1, 2])
def test_aggregator_against_reference(seed, gap_fill):
    ticks = random_ticks(seed)
    agg = TickAggregator(60, gap_fill)
    got = [c for p, s, t in ticks for c in agg.push(p, s, t)]
    # Sizes are added as size + volume, as the aggregator does.
    items = [(bucket_of(t, 60), p, p, p, p, s) for p, s, t in ticks]
    want, _ = reference_buckets(items, 60, gap_fill)
    same_candles(got, want)


# ---- Resampler ----


def test_candles_merge_into_their_bucket():
    res = Resampler(300)
    for o, h, l, c, v, t in [(10, 11, 9, 10.5, 1, 0), (10.5, 13, 10, 12, 2, 60), (12, 12.5, 8, 9, 3, 120),
                             (9, 9.5, 8.5, 9.2, 4, 180), (9.2, 10, 9, 9.9, 5, 240)]:
        assert res.update(o, h, l, c, v, t) == []
    same_candles(res.update(9.9, 10, 9.8, 9.8, 1, 300), [(10.0, 13.0, 8.0, 9.9, 15.0, 0)])
    assert res.flush() == (9.9, 10.0, 9.8, 9.8, 1.0, 300)


def test_order_within_a_bucket_is_free():
    res = Resampler(300)
    res.update(1, 2, 1, 1.5, 1, 120)
    res.update(1.5, 1.7, 0.5, 0.8, 1, 60)  # earlier, same bucket: merged and sets the close
    assert res.flush() == (1.0, 2.0, 0.5, 0.8, 2.0, 0)


def test_candles_older_than_the_open_bar():
    res = Resampler(300)
    res.update(1, 1, 1, 1, 1, 300)
    with pytest.raises(ValueError) as info:
        res.update(1, 1, 1, 1, 1, 0)
    assert str(info.value) == "malformed payload: candle timestamp 0 is older than the open bar start 300"


@pytest.mark.parametrize("gap_fill, expected", [
    (True, [(98.0, 99.5, 97.0, 99.0, 5.0, 0)] + [(99.0,) * 4 + (0.0, t) for t in (300, 600, 900)]),
    (False, [(98.0, 99.5, 97.0, 99.0, 5.0, 0)]),
])
def test_resampler_gap_filling(gap_fill, expected):
    res = Resampler(300, gap_fill)
    res.update(98, 99.5, 97, 99, 5, 0)
    same_candles(res.update(100, 100, 100, 100, 1, 1200), expected)


def test_flush():
    res = Resampler(60)
    assert res.flush() is None
    res.update(1, 3, 0.5, 2, 7, 125)
    assert res.flush() == (1.0, 3.0, 0.5, 2.0, 7.0, 120)
    assert res.flush() is None
    # No memory of the flushed bar: an earlier bucket opens a new one.
    assert res.update(4, 4, 4, 4, 4, 0) == []
    assert res.flush() == (4.0, 4.0, 4.0, 4.0, 4.0, 0)


@pytest.mark.parametrize("candle, rule", [
    ((1, 0.5, 0.9, 1, 1, 0), "high must be >= low"),
    ((float("nan"), 1, 1, 1, 1, 0), "open, high, low, close must all be finite"),
    ((1, 1, 1, 1, float("inf"), 0), "volume must be finite"),
    ((1, 1, 1, 1, -1, 0), "volume must be non-negative"),
    ((2, 1, 1, 1, 1, 0), "high must be >= open and >= close"),
    ((1, 1, 1, 0.5, 1, 0), "low must be <= open and <= close"),
])
def test_input_candles_break_a_rule_without_a_data_prefix(candle, rule):
    res = Resampler(60)
    res.update(1, 1, 1, 1, 1, 0)
    with pytest.raises(ValueError) as info:
        res.update(*candle)
    assert str(info.value) == invalid_candle(rule)
    assert res.flush() == (1.0, 1.0, 1.0, 1.0, 1.0, 0)


def test_overflowed_volume_in_update_and_flush():
    res = Resampler(60, True)
    res.update(1, 1, 1, 1, 1e308, 0)
    res.update(1, 1, 1, 1, 1e308, 30)
    text = "indicator-core error: " + invalid_candle("volume must be finite")
    with pytest.raises(ValueError) as info:
        res.update(1, 1, 1, 1, 1, 120)
    assert str(info.value) == text
    # The bar stayed open; flush reports it too and leaves the resampler empty.
    with pytest.raises(ValueError) as info:
        res.flush()
    assert str(info.value) == text
    assert res.flush() is None
    assert res.update(2, 2, 2, 2, 2, 0) == []


def test_resampler_gap_cap():
    res = Resampler(1, True)
    res.update(1, 1, 1, 1, 1, 0)
    with pytest.raises(ValueError, match=r"^malformed payload: gap-fill between bucket 0 and 1000000000000 would emit "
                                         r"999999999999 flat candles at step 1, exceeding the 1000000 cap; "):
        res.update(1, 1, 1, 1, 1, 10**12)
    assert res.flush() == (1.0, 1.0, 1.0, 1.0, 1.0, 0)


@pytest.mark.parametrize("gap_fill", [False, True])
@pytest.mark.parametrize("timeframe", [300_000, 900_000, 7 * 60_000])
def test_resampler_against_reference(timeframe, gap_fill):
    # The bundled minute candles with a few rows dropped, so that buckets are skipped.
    candles = [c for i, c in enumerate(read(EXAMPLE_CSV.read_text())) if not 100 <= i < 130]
    res = Resampler(timeframe, gap_fill)
    got = [b for c in candles for b in res.update(*c)]
    last = res.flush()
    items = [(bucket_of(c[5], timeframe),) + tuple(c[:5]) for c in candles]
    want, open_bar = reference_buckets(items, timeframe, gap_fill)
    same_candles(got, want)
    same_candles([last], [open_bar])
