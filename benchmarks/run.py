"""Runs every benchmark script in one process on the same data and prints
our timings beside their floors (floors.py), TA-Lib (batch) and talipp
(streaming), with ratios and the performance rule's targets.

On a shared machine pin the process to one core and take several passes:
    taskset -c 3 python benchmarks/run.py moving_averages oscillators --repeat 5
prints every pass's rows, then each measure's median (ours, its floor and
the peer each the median of the passes, the floors and the peers measured in
the same passes) with our least and largest figure beside it."""
import argparse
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
    all_names = sorted(p.stem for p in here.glob("bench_*.py"))
    ap = argparse.ArgumentParser(prog="run.py", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("families", nargs="*", metavar="SUBSTR",
                    help="run the scripts whose names hold one of these (all when none): "
                         + ", ".join(n[6:] for n in all_names))
    ap.add_argument("--repeat", type=int, default=1, metavar="R",
                    help="passes over the scripts; with R > 1 each measure's median follows (default 1)")
    ap.add_argument("--quiet", action="store_true", help="with --repeat, print only the medians")
    args = ap.parse_args(argv[1:])
    if args.repeat < 1:
        ap.error("--repeat takes 1 or more")
    names = [n for n in all_names if not args.families or any(a in n for a in args.families)]
    if not names:
        ap.error(f"no benchmark script matches {args.families}")
    print(f"floors: the fastest of the {floors.instruction_set()} instruction sets; ratio = peer time / ours; "
          f"x floor = ours / floor")
    passes = []
    for k in range(args.repeat):
        report = Report(quiet=args.quiet and args.repeat > 1)
        if not report.quiet:
            if args.repeat > 1:
                print(f"=== pass {k + 1} of {args.repeat}")
            print(Report.HEADER)
        for name in names:
            if not report.quiet:
                print(f"--- {name[6:]}")
            importlib.import_module(name).run(report)
        passes.append(report.rows)
    if args.repeat > 1:
        print(f"=== medians of {args.repeat} passes")
        print(Report.HEADER)
        for row in Report.medians(passes):
            print(row.line())
        if report.notes:
            print("--- notes of the last pass")
            for text in report.notes:
                print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
