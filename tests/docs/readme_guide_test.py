#!/usr/bin/env python3
"""The README's settings guide must be exactly what settings_guide --markdown prints.

    readme_guide_test.py SETTINGS_GUIDE README.md [--update]

With --update the table in the README is replaced by the printed one.
"""
import difflib
import subprocess
import sys

BEGIN = "<!-- settings guide: made by settings_guide --markdown; tests/docs/readme_guide_test.py --update rewrites it -->\n"
END = "<!-- end of settings guide -->\n"


def main():
    tool, readme = sys.argv[1], sys.argv[2]
    printed = subprocess.run([tool, "--markdown"], check=True, capture_output=True).stdout.decode("utf-8")
    text = open(readme, encoding="utf-8").read()
    if text.count(BEGIN) != 1 or text.count(END) != 1:
        sys.exit(f"{readme}: the guide's markers must each appear once:\n{BEGIN}{END}")
    head, rest = text.split(BEGIN)
    table, tail = rest.split(END)
    if table == printed:
        return
    if "--update" in sys.argv[3:]:
        with open(readme, "w", encoding="utf-8") as f:
            f.write(head + BEGIN + printed + END + tail)
        print(f"{readme}: settings guide updated")
        return
    sys.stdout.writelines(difflib.unified_diff(table.splitlines(True), printed.splitlines(True),
                                               "README.md", "settings_guide --markdown"))
    sys.exit(f"{readme}: the settings guide differs from the settings table; run {sys.argv[0]} {tool} {readme} --update")


if __name__ == "__main__":
    main()
