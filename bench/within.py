#!/usr/bin/env python3
"""Whether a second run of scripts/bench.sh reproduces a first: for every figure printed
as "median (min-max)", the second run's median must lie within the first run's range.

    bench/within.py FIRST.txt SECOND.txt

Prints each figure of the table with both runs and "ok" or "OUTSIDE"; the exit code is
the number of figures outside (0: the second run lands within the printed spread)."""
import re
import sys

FIGURE = re.compile(r"(-?[0-9.]+(?:e[+-]?[0-9]+)?) \((-?[0-9.]+(?:e[+-]?[0-9]+)?)-(-?[0-9.]+(?:e[+-]?[0-9]+)?)\)")


def rows(path):
    """The table's rows by their name (the text before the first figure), each with its
    figures as (median, min, max)."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            matches = list(FIGURE.finditer(line))
            if not matches:
                continue
            name = line[: matches[0].start()].strip()
            name = re.split(r"\s{2,}", name)[0]
            out[name] = [tuple(float(x) for x in m.groups()) for m in matches]
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    first, second = rows(sys.argv[1]), rows(sys.argv[2])
    outside = 0
    for name, figures in first.items():
        again = second.get(name)
        if not again or len(again) != len(figures):
            print(f"{name}: not in the second run")
            outside += 1
            continue
        for (m1, lo, hi), (m2, _, _) in zip(figures, again):
            ok = lo <= m2 <= hi
            outside += not ok
            print(f"{'ok     ' if ok else 'OUTSIDE'} {name}: {m1:g} ({lo:g}-{hi:g}), again {m2:g}")
    sys.exit(min(outside, 125))


if __name__ == "__main__":
    main()
