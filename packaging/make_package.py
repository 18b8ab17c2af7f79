#!/usr/bin/env python3
"""Puts the release package together (scripts/package.sh calls it).

    make_package.py --scr FILE --guide-tool FILE --version V --commit HASH --epoch SECONDS --out DIR

Every byte of the zip follows from its inputs: entries in sorted order, each stamped with the
commit's time (a zip stores local DOS times; this one holds UTC), mode 0644, no extra fields.
"""
import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The fonts' notices and licences as Debian ships them: (file in the package, source, encoding).
LICENSES = [
    ("licenses/DejaVu-copyright.txt", "/usr/share/doc/fonts-dejavu-core/copyright", "utf-8"),
    ("licenses/IPAfont-copyright.txt", "/usr/share/doc/fonts-ipafont-gothic/copyright", "utf-8"),
    ("licenses/IPAfont-readme.txt", "/usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont00303.txt", "cp932"),
    # The dialog's font, cut from IPAPGothic: how the IPA Font License's conditions on a derived
    # font are met.
    ("licenses/ZarnekStyleDialog-font.txt", os.path.join(HERE, "ZarnekStyleDialog-font.txt"), "utf-8"),
]
# The derived font itself, which that licence asks to be passed on with the program that carries it.
DIALOG_FONT = ("fonts/ZarnekStyleDialog.ttf", os.path.join(HERE, "..", "assets", "ZarnekStyleDialog.ttf"))


def windows_text(text):
    """UTF-8 with a byte-order mark and CR LF line ends, which every Notepad reads as such."""
    lines = text.replace("\r\n", "\n").split("\n")
    return b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8")


def readme(args):
    guide = subprocess.run([args.guide_tool, "--text"], check=True, capture_output=True).stdout.decode("utf-8")
    with open(os.path.join(HERE, "README.txt.in"), encoding="utf-8") as f:
        text = f.read()
    for name, value in (("VERSION", args.version), ("COMMIT", args.commit), ("SETTINGS_GUIDE", guide)):
        if "@" + name + "@" not in text:
            sys.exit(f"README.txt.in has no @{name}@")
        text = text.replace("@" + name + "@", value)
    return windows_text(text)


def main():
    p = argparse.ArgumentParser()
    for option in ("--scr", "--guide-tool", "--version", "--commit", "--epoch", "--out"):
        p.add_argument(option, required=True)
    args = p.parse_args()

    with open(args.scr, "rb") as f:
        files = {"ZarnekStyle.scr": f.read()}
    files["README.txt"] = readme(args)
    for name, source, encoding in LICENSES:
        with open(source, encoding=encoding) as f:
            files[name] = windows_text(f.read())
    with open(DIALOG_FONT[1], "rb") as f:
        files[DIALOG_FONT[0]] = f.read()
    files["SHA256SUMS"] = "".join(f"{hashlib.sha256(files[n]).hexdigest()}  {n}\n" for n in sorted(files)).encode()

    stamp = time.gmtime(int(args.epoch))[:6]
    zip_name = f"ZarnekStyle-{args.version}-win64.zip"
    os.makedirs(args.out, exist_ok=True)
    zip_path = os.path.join(args.out, zip_name)
    with zipfile.ZipFile(zip_path + ".part", "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below is read as such
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, files[name], compresslevel=9)
    os.replace(zip_path + ".part", zip_path)

    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    line = f"{digest}  {zip_name}\n"
    with open(zip_path + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write(line)
    print(zip_path)
    print(line, end="")


if __name__ == "__main__":
    main()
