"""Runs every benchmark script in one process on the same data and prints
our timings beside their floors (floors.py), TA-Lib (batch) and talipp
(streaming), with ratios and the performance rule's targets."""
import importlib
import os
import pathlib
import sys

# numpy's BLAS worker threads spin on idle cores and slow single-threaded
# timings of every library alike; none of the measured code uses BLAS.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import floors  # noqa: E402
from common import Report  # noqa: E402


def main(argv):
    here = pathlib.Path(__file__).parent
    names = sorted(p.stem for p in here.glob("bench_*.py"))
    if len(argv) > 1:
        names = [n for n in names if any(a in n for a in argv[1:])]
    report = Report()
    print(f"floors: the fastest of the {floors.instruction_set()} instruction sets; ratio = peer time / ours; "
          f"x floor = ours / floor")
    print(Report.HEADER)
    for name in names:
        print(f"--- {name[6:]}")
        importlib.import_module(name).run(report)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
