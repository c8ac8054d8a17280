"""ATR, NATR, TRANGE and STDDEV: batch (and ATR's batch_fast) per element
against TA-Lib, each beside its floor: NATR and StdDev have floor loops of
their own, TrueRange's per-row formula is bound by memory, ATR's exact road is
set beside the memory bound; ATR's batch_fast also runs over 1e5 rows, the
data in cache."""
import floors
from common import N, N_CACHED, data, ns, try_import

import brenzo

talib = try_import("talib")


def run(report):
    d = data()
    h, l, c = d["high"], d["low"], d["close"]
    ha, la, ca = d["high_array"], d["low_array"], d["close_array"]
    hlc = [h, l, c]

    def peer(fn, n=N, repeat=5):
        return ns(fn, n, repeat) if talib is not None else None

    ta_atr = peer(lambda: talib.ATR(h, l, c, timeperiod=14))
    exact = floors.memory_floor(hlc, chain=True)
    fast = floors.memory_floor(hlc)
    for label, cols in (("numpy", (h, l, c)), ("array('d')", (ha, la, ca))):
        report.row(f"ATR(14) batch {label}", ns(lambda: brenzo.ATR(14).batch(*cols), N), road="batch", floor=exact,
                   peer_name="ta-lib", peer=ta_atr)
        report.row(f"ATR(14) batch_fast {label}", ns(lambda: brenzo.ATR(14).batch_fast(*cols), N),
                   road="batch_fast", floor=fast, peer_name="ta-lib", peer=ta_atr)
    small = [x[:N_CACHED] for x in hlc]
    report.row("ATR(14) batch_fast numpy 1e5", ns(lambda: brenzo.ATR(14).batch_fast(*small), N_CACHED, 20),
               road="batch_fast", rows=N_CACHED, floor=floors.memory_floor(small),
               peer_name="ta-lib", peer=peer(lambda: talib.ATR(*small, timeperiod=14), N_CACHED, 20))

    natr = floors.batch("natr", hlc, (14,), result=brenzo.NATR(14).batch(h, l, c))
    report.row("NATR(14) batch numpy", ns(lambda: brenzo.NATR(14).batch(h, l, c), N), road="batch", floor=natr,
               peer_name="ta-lib", peer=peer(lambda: talib.NATR(h, l, c, timeperiod=14)))

    report.row("TrueRange batch numpy", ns(lambda: brenzo.TrueRange().batch(h, l, c), N), road="batch",
               floor=floors.memory_floor(hlc), peer_name="ta-lib TRANGE", peer=peer(lambda: talib.TRANGE(h, l, c)))

    ta_sd = peer(lambda: talib.STDDEV(c, timeperiod=20, nbdev=1.0))
    sd = floors.batch("std_dev", [c], (20,), result=brenzo.StdDev(20).batch(c))
    for label, col in (("numpy", c), ("array('d')", ca)):
        report.row(f"StdDev(20) batch {label}", ns(lambda: brenzo.StdDev(20).batch(col), N), road="batch", floor=sd,
                   peer_name="ta-lib STDDEV", peer=ta_sd)
