"""Bar builders: batch of RenkoBars, VolumeBars and ImbalanceBars over 1e6
rows, from numpy arrays (read in place) and from lists.

No peer library offers these builders. Each figure is printed beside its
floor: over numpy arrays, one pass of numpy's own summation over the same
columns (reading them in place); over lists, one pass of sum() over each
(every float read once), with reading the same columns into C arrays
(array('d')) as the reference. The bars completed per row are printed with
each."""
from array import array

import numpy as np
from common import N, best_of, data, per_element
from floors import Floor

import brenzo


def run(report):
    d = data()
    cases = (
        ("RenkoBars(1.0)", lambda: brenzo.RenkoBars(1.0), ("close",)),
        ("VolumeBars(5000)", lambda: brenzo.VolumeBars(5000.0), ("open", "high", "low", "close", "volume")),
        ("ImbalanceBars(10)", lambda: brenzo.ImbalanceBars(10.0), ("open", "high", "low", "close")),
    )
    for name, make, fields in cases:
        numpy_cols = [d[f] for f in fields]
        lists = [d[f].tolist() for f in fields]
        bars = make().batch(*numpy_cols).shape[0]
        tag = f"{bars / N:.2f} bars/row"
        numpy_floor = per_element(best_of(lambda: [np.add.reduce(c) for c in numpy_cols]), N)
        ours = per_element(best_of(lambda: make().batch(*numpy_cols)), N)
        report.row(f"{name} batch numpy ({tag})", ours, floor=Floor(numpy_floor, "numpy sum of cols"))
        to_arrays = per_element(best_of(lambda: [array("d", c) for c in lists]), N)
        list_floor = Floor(per_element(best_of(lambda: [sum(c) for c in lists]), N), "sum of lists")
        ours = per_element(best_of(lambda: make().batch(*lists)), N)
        report.row(f"{name} batch lists ({tag})", ours, floor=list_floor, peer_name="lists to arrays",
                   peer=to_arrays)
