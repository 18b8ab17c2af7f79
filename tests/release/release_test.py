#!/usr/bin/env python3
"""What a release promises, checked on the real build:

    release_test.py rebuild SOURCE_DIR BUILD_DIR
        A second copy of the source, in another folder with another path, builds a
        ZarnekStyle.scr of exactly the same bytes as BUILD_DIR/windows/ZarnekStyle.scr.
    release_test.py package SOURCE_DIR BUILD_DIR
        scripts/package.sh, run twice, gives the same zip, holding the listed files with their
        sums, the built ZarnekStyle.scr, a README.txt for Notepad with the settings guide, and
        the fonts' licences.
"""
import hashlib
import io
import os
import shutil
import subprocess
import sys
import time
import zipfile

from fontTools.ttLib import TTFont

EXPECTED_FILES = [
    "README.txt",
    "SHA256SUMS",
    "ZarnekStyle.scr",
    "fonts/ZarnekStyleDialog.ttf",
    "licenses/DejaVu-copyright.txt",
    "licenses/IPAfont-copyright.txt",
    "licenses/IPAfont-readme.txt",
    "licenses/ZarnekStyleDialog-font.txt",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def first_difference(a, b):
    """The first offset at which two byte strings differ, or None when they are equal."""
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return None if len(a) == len(b) else min(len(a), len(b))


def compare_files(a, b):
    with open(a, "rb") as f:
        x = f.read()
    with open(b, "rb") as f:
        y = f.read()
    at = first_difference(x, y)
    check(at is None, f"{a} ({len(x)} bytes) and {b} ({len(y)} bytes) differ first at offset {at} "
                      f"(0x{at or 0:x})")
    return at is None


def rebuild(source, build):
    built = os.path.join(build, "windows", "ZarnekStyle.scr")
    # Spaces and another depth, so that any path that leaked into the program would show.
    root = os.path.join(build, "rebuild")
    shutil.rmtree(root, ignore_errors=True)
    copy = os.path.join(root, "second copy", "of the source")
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns("build", "dist", ".git"))
    other = os.path.join(root, "another build")
    toolchain = os.path.join(copy, "cmake", "mingw-w64-x86_64.cmake")
    subprocess.run(["cmake", "-S", copy, "-B", other, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    started = time.monotonic()
    subprocess.run(["cmake", "--build", other, "--target", "ZarnekStyle", "-j2"], check=True,
                   stdout=subprocess.DEVNULL)
    print(f"second build of ZarnekStyle.scr: {time.monotonic() - started:.0f} s")
    if compare_files(built, os.path.join(other, "ZarnekStyle.scr")):
        print("the two builds are byte-identical:", sha256(built))
        shutil.rmtree(root)


def sha256(path_or_bytes):
    if isinstance(path_or_bytes, bytes):
        return hashlib.sha256(path_or_bytes).hexdigest()
    with open(path_or_bytes, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def package(source, build):
    version = subprocess.run(["sed", "-n", r"s/^project(ZarnekStyle VERSION \([0-9.]*\) .*/\1/p",
                              os.path.join(source, "CMakeLists.txt")], check=True, capture_output=True,
                             text=True).stdout.strip()
    name = f"ZarnekStyle-{version}-win64.zip"
    runs = []
    for run in ("one", "two"):
        if run == "two":
            time.sleep(2)  # a later run, a step of the zip's clock later, must give the same bytes
        out = os.path.join(build, "package-test", run)
        shutil.rmtree(out, ignore_errors=True)
        printed = subprocess.run([os.path.join(source, "scripts", "package.sh"), "--from", build, "--out", out],
                                 check=True, capture_output=True, text=True).stdout
        runs.append(os.path.join(out, name))
        check(sha256(runs[-1]) in printed, "package.sh prints the zip's hash")
        with open(runs[-1] + ".sha256") as f:
            check(f.read() == f"{sha256(runs[-1])}  {name}\n", "the .sha256 beside the zip holds its hash")
    compare_files(runs[0], runs[1])

    commit_time = int(subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], check=True,
                                     capture_output=True, text=True).stdout)
    t = time.gmtime(commit_time)
    stamp = (*t[:5], t[5] // 2 * 2)  # a zip keeps seconds in steps of two
    with zipfile.ZipFile(runs[0]) as z:
        infos = z.infolist()
        check([i.filename for i in infos] == EXPECTED_FILES, f"files in sorted order: {[i.filename for i in infos]}")
        for i in infos:
            check(i.date_time == stamp, f"{i.filename}: time {i.date_time} is the commit's, in UTC")
            check(i.external_attr >> 16 == 0o100644 and i.extra == b"", f"{i.filename}: mode 0644, no extra field")
        files = {i.filename: z.read(i) for i in infos}

    sums = files["SHA256SUMS"].decode()
    check(sums == "".join(f"{sha256(files[n])}  {n}\n" for n in EXPECTED_FILES if n != "SHA256SUMS"),
          "SHA256SUMS lists every other file with its hash")
    check(files["ZarnekStyle.scr"] == open(os.path.join(build, "windows", "ZarnekStyle.scr"), "rb").read(),
          "the packaged ZarnekStyle.scr is the built one")

    for n in EXPECTED_FILES:
        if n.endswith(".txt"):
            data = files[n]
            check(data.startswith(b"\xef\xbb\xbf") and data.count(b"\n") == data.count(b"\r\n") > 10,
                  f"{n}: UTF-8 with a byte-order mark and CR LF line ends")
    readme = files["README.txt"][3:].decode("utf-8")
    guide = subprocess.run([os.path.join(build, "settings_guide"), "--text"], check=True,
                           capture_output=True).stdout.decode().replace("\n", "\r\n")
    check(guide in readme, "README.txt holds the settings guide")
    for part in (f"ZarnekStyle {version}", "certutil -hashfile", "Get-FileHash", "Unblock", "Install",
                 'reg delete "HKCU\\Software\\ZarnekStyleSSVersion3byqel" /f', "64-bit", "/p <window>",
                 "scripts/package.sh"):
        check(part in readme, f"README.txt mentions {part}")
    check("Bitstream" in files["licenses/DejaVu-copyright.txt"].decode("utf-8-sig"), "the DejaVu notice")
    ipa = files["licenses/IPAfont-copyright.txt"].decode("utf-8-sig")
    check("IPA Font License Agreement v1.0" in ipa and "IPAフォントライセンスv1.0" in ipa,
          "the IPA Font License in English and Japanese")
    with open(os.path.join(source, "assets", "ZarnekStyleDialog.ttf"), "rb") as f:
        check(files["fonts/ZarnekStyleDialog.ttf"] == f.read(), "the dialog's derived font as the program carries it")
    names = [r.toUnicode() for r in TTFont(io.BytesIO(files["fonts/ZarnekStyleDialog.ttf"]))["name"].names
             if r.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22)]
    check(names and not any("IPA" in n for n in names), f"the derived font's names do not use IPA's: {names}")
    note = files["licenses/ZarnekStyleDialog-font.txt"].decode("utf-8-sig")
    check("IPA Font License Agreement v1.0" in note and "ipagp.ttf" in note,
          "the derived font's licence and the way back to the original stated")
    check("registered trademark of IPA" in files["licenses/IPAfont-readme.txt"].decode("utf-8-sig"),
          "the IPA font's own notice")
    print(f"{name}: {sha256(runs[0])}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("rebuild", "package"):
        sys.exit(__doc__)
    {"rebuild": rebuild, "package": package}[sys.argv[1]](os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
