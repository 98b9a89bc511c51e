#!/usr/bin/env python3
"""Several runs of scripts/bench.sh as one table: each figure printed as "median (min-max)"
becomes the median of the runs' medians and the range from the least of their minima to
the greatest of their maxima; every other text is the first run's.

    bench/combine.py FIRST.txt SECOND.txt [MORE.txt ...] >FIGURES.txt

On a shared machine the times of one run move together with what else runs there, so
one run's range says little of the next; runs made some time apart give a spread that
a later run can be held to (bench/within.py FIGURES.txt LATER.txt)."""
import re
import statistics
import sys

from within import FIGURE, rows


def decimals(text):
    """How many digits the first run printed after the point, to print as many."""
    return len(text.split(".")[1]) if "." in text else 0


def combined(figures, first):
    """The figure "m (lo-hi)" of all runs, printed as precisely as the first run's."""
    medians = [m for m, _, _ in figures]
    lo = min(low for _, low, _ in figures)
    hi = max(high for _, _, high in figures)
    d = decimals(first.group(1))
    return f"{statistics.median(medians):.{d}f} ({lo:.{d}f}-{hi:.{d}f})"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = [rows(path) for path in sys.argv[1:]]
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            matches = list(FIGURE.finditer(line))
            if not matches:
                sys.stdout.write(line)
                continue
            name = re.split(r"\s{2,}", line[: matches[0].start()].strip())[0]
            per_run = [run.get(name) for run in runs]
            if any(r is None or len(r) != len(matches) for r in per_run):
                sys.exit(f"combine: '{name}' is not in every run")
            out, at = [], 0
            for k, m in enumerate(matches):
                out.append(line[at : m.start()])
                out.append(combined([r[k] for r in per_run], m))
                at = m.end()
            out.append(line[at:])
            sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
