"""The cells of a pane as `tmux capture-pane -e` gives them: rows of (character,
foreground, background), the colours as their SGR numbers (30 to 37 and 40 to 47; 39
and 49 the defaults). tmux carries the attributes from one line to the next."""
import re


def rows(path):
    fg, bg = 39, 49
    out = []
    for line in open(path, encoding="utf-8", errors="replace").read().split("\n"):
        row = []
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                for p in (part[2:-1] or "0").split(";"):
                    n = int(p or 0)
                    if n == 0:
                        fg, bg = 39, 49
                    elif n == 39 or 30 <= n <= 37:
                        fg = n
                    elif n == 49 or 40 <= n <= 47:
                        bg = n
            else:
                row += [(ch, fg, bg) for ch in part]
        out.append(row)
    return out
