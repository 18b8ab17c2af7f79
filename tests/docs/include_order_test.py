#!/usr/bin/env python3
"""Every source file's #include lines against the folder order that docs/architecture.md states.

The order is read from the page's "Folder order" table, so the page and the check cannot drift
apart: a quoted include must name the file's own folder or one that its row allows, and a
platform header may stand only where its row names its kind. A header of a kind this script does
not know fails too, so that a new library is placed on purpose.

usage: include_order_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

CORE = ["common/", "surface/", "model/", "saver/"]

# Headers by kind; the C++ standard library (no ".h") and the compiler's intrinsics go anywhere.
KINDS = {
    "Win32": re.compile(r"^(windows|windowsx|commctrl|wincodec|wtsapi32|psapi|shellscalingapi|ole2|objbase|"
                        r"dwrite(_\d)?|d2d1|mlang|commdlg|shlobj|tlhelp32|shlwapi|dwmapi|uxtheme|winver|winreg|winuser|wingdi)\.h$", re.I),
    "Xlib": re.compile(r"^X11/"),
    "Wayland": re.compile(r"^wayland-|-client-protocol\.h$"),
    "POSIX": re.compile(r"^(unistd|fcntl|poll|signal|pwd|strings|sched|malloc|dlfcn|spawn|termios)\.h$|^sys/"),
    "libjpeg": re.compile(r"^jpeglib\.h$"),
    "fonts": re.compile(r"^(ft2build\.h|freetype/|fontconfig/)"),
    "tests": re.compile(r"^(gtest|gmock|benchmark)/"),
}
ANYWHERE = re.compile(r"^[a-z_]+$|^(emmintrin|immintrin|arm_neon)\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_order(page):
    """Rows of the table under the heading "Folder order": place -> (folders, kinds)."""
    text = page.read_text(encoding="utf-8")
    section = text.split("## Folder order", 1)[1].split("\n## ", 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        folders = []
        for word in re.findall(r"`([^`]+)`|\b(core)\b", cells[1]):
            folders += CORE if word[1] else [word[0]]
        kinds = [k for k in KINDS if re.search(r"\b%s\b" % re.escape(k), cells[2])]
        for place in re.findall(r"`([^`]+)`", cells[0]):
            rows[place] = (folders, kinds)
    return rows


def row_of(path, rows):
    """The most specific row for a file: its own name, else its longest folder."""
    if path in rows:
        return path, rows[path]
    best = max((p for p in rows if p.endswith("/") and path.startswith(p)), key=len, default=None)
    return best, rows.get(best)


def problems(root, rows):
    found = []
    sources = [p for p in root.rglob("*") if p.suffix in (".h", ".cpp", ".rc") and p.is_file()]
    for source in sorted(sources):
        path = source.relative_to(root).as_posix()
        if path.startswith(("build/", ".git/")):
            continue
        place, row = row_of(path, rows)
        if row is None:
            found.append(f"{path}: in no row of the folder order")
            continue
        folders, kinds = row
        own = place if place.endswith("/") else path.rsplit("/", 1)[0] + "/"
        for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, name = m.groups()
            where = f"{path}:{number}: {quote}{name}{'>' if quote == '<' else quote}"
            if quote == '"':
                if not (root / name).exists() and ((source.parent / name).exists() or (root / own / name).exists()):
                    continue  # the file's own folder, named from itself
                if not (name.startswith(own) or any(name.startswith(f) for f in folders)):
                    found.append(f"{where} is against the order ({place} may include {', '.join(folders) or 'nothing else'})")
            elif not ANYWHERE.match(name):
                kind = next((k for k, pattern in KINDS.items() if pattern.search(name)), None)
                if kind is None:
                    found.append(f"{where} is a header of no known kind")
                elif kind not in kinds:
                    found.append(f"{where} is a {kind} header outside its folders")
    return found


def loops(rows):
    """Folders that the order lets include each other, through any chain: the order must be one."""
    graph = {place: {f for f in folders if f != place} for place, (folders, _) in rows.items() if place.endswith("/")}
    found = []
    for start in graph:
        seen, todo = set(), list(graph[start])
        while todo:
            folder = todo.pop()
            if folder == start:
                found.append(f"the folder order lets {start} include itself through another folder")
                break
            if folder not in seen:
                seen.add(folder)
                todo += graph.get(folder, ())
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    rows = read_order(root / "docs" / "architecture.md")
    found = loops(rows) + problems(root, rows)
    for line in found:
        print(line)
    print(f"{0 if found else 1} passed, {1 if found else 0} failed")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
