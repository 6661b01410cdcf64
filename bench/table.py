#!/usr/bin/env python3
"""Prints the rows of bench/rows/*.sh (tab-separated on stdin) as one table."""
import sys


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def main():
    header = ["figure", "measured", "floor/peer", "ratio", "goal", "met"]
    table = []
    failed = False
    for line in sys.stdin:
        if not line.strip():
            continue
        figure, measured, unit, peer, goal = line.rstrip("\n").split("\t")
        m, p = number(measured), number(peer)
        ratio = m / p if m is not None and p else None
        kind, _, limit_text = goal.partition(" ")
        limit = number(limit_text)
        if kind == "max" and m is not None and limit is not None:
            met, goal_text = m < limit, f"< {limit_text} {unit}"
        elif kind == "within" and m is not None and p is not None and limit is not None:
            met, goal_text = m - p <= limit, f"<= peer + {limit_text} {unit}"
        elif kind == "ratio" and ratio is not None and limit is not None:
            met, goal_text = ratio <= limit, f"<= {limit_text}x peer"
        else:
            met, goal_text = None, goal
        failed |= met is False
        table.append([
            figure,
            f"{measured} {unit}",
            f"{peer} {unit}" if p is not None else "-",
            f"{ratio:.2f}x" if ratio is not None else "-",
            goal_text,
            {True: "yes", False: "NO", None: "?"}[met],
        ])
    widths = [max(len(r[i]) for r in [header] + table) for i in range(len(header))]
    for r in [header, ["-" * w for w in widths]] + table:
        print(" | ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
