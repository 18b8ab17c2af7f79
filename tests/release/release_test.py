#!/usr/bin/env python3
"""What a release promises, checked on the real build:

    release_test.py rebuild SOURCE_DIR BUILD_DIR
        A second copy of the source, in another folder with another path, builds a
        ZarnekStyle.scr of exactly the same bytes as BUILD_DIR/windows/ZarnekStyle.scr.
    release_test.py package SOURCE_DIR BUILD_DIR
        scripts/package.sh, run twice, gives the same zip, holding the listed files with their
        sums, the built ZarnekStyle.scr, a README.txt for Notepad with the settings guide, the
        licence and the fonts' licences; and the same MSI, holding the same files, with the
        version, names, icon and upgrade rules that Windows Installer reads.
    release_test.py signed SOURCE_DIR BUILD_DIR
        scripts/package.sh --sign with a throw-away certificate, run twice, gives the same zip
        and MSI; the .scr inside the zip and the MSI both verify against that certificate.
"""
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

from fontTools.ttLib import TTFont

EXPECTED_FILES = [
    "LICENSE.txt",
    "README.txt",
    "SHA256SUMS",
    "ZarnekStyle.scr",
    "fonts/ZarnekStyleDialog.ttf",
    "fonts/ZarnekStyleRainKana.ttf",
    "fonts/ZarnekStyleRainLatin.ttf",
    "licenses/DejaVu-copyright.txt",
    "licenses/IPAfont-copyright.txt",
    "licenses/IPAfont-readme.txt",
    "licenses/ZarnekStyleDialog-font.txt",
    "licenses/ZarnekStyleRain-fonts.txt",
]
# The fonts the program carries, each with the words its names must not hold.
DERIVED_FONTS = [("fonts/ZarnekStyleDialog.ttf", ("IPA",)), ("fonts/ZarnekStyleRainKana.ttf", ("IPA",)),
                 ("fonts/ZarnekStyleRainLatin.ttf", ("Bitstream", "Vera"))]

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
    # The copy has no git history: the commit's time, which the PE header carries, comes as a
    # source archive's builder gives it.
    subprocess.run(["cmake", "-S", copy, "-B", other, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(commit_time(source))))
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


def commit_time(source):
    return int(subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], check=True, capture_output=True,
                              text=True).stdout)


def pe_time_stamp(program):
    """The TimeDateStamp of a PE file's COFF header."""
    (header,) = struct.unpack_from("<I", program, 0x3C)
    check(program[header:header + 4] == b"PE\0\0", "a PE file")
    return struct.unpack_from("<I", program, header + 8)[0]


def project_version(source):
    return subprocess.run(["sed", "-n", r"s/^project(ZarnekStyle VERSION \([0-9.]*\) .*/\1/p",
                           os.path.join(source, "CMakeLists.txt")], check=True, capture_output=True,
                          text=True).stdout.strip()


def package(source, build):
    version = project_version(source)
    name = f"ZarnekStyle-{version}-win64.zip"
    msi_name = f"ZarnekStyle-{version}-x64.msi"
    outs = two_runs(source, build, "package-test", [name, msi_name])
    runs = [os.path.join(out, name) for out in outs]
    check_msi(os.path.join(outs[0], msi_name), version, build, source)

    committed = commit_time(source)
    t = time.gmtime(committed)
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
    check(pe_time_stamp(files["ZarnekStyle.scr"]) == committed,
          f"ZarnekStyle.scr's PE time stamp {pe_time_stamp(files['ZarnekStyle.scr'])} is the commit's, {committed}")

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
                 "scripts/package.sh", f"msiexec /i ZarnekStyle-{version}-x64.msi /qn", "msiexec /x", "3010",
                 "1603", "Notepad", "administrator", "MIT License", "LICENSE.txt", "REG_SZ", "Escape",
                 "Screen saver timeout", "Password protect the screen saver", "fonts\\", "run it as each user",
                 "runs as SYSTEM writes SYSTEM's own settings", f"version {version}", "VER.{0}.{1}.{3}".format(
                     *version.split("."))):
        check(part in readme, f"README.txt mentions {part}")
    check("MIT License" in files["LICENSE.txt"].decode("utf-8-sig"), "the program's own licence")
    check("Bitstream" in files["licenses/DejaVu-copyright.txt"].decode("utf-8-sig"), "the DejaVu notice")
    ipa = files["licenses/IPAfont-copyright.txt"].decode("utf-8-sig")
    check("IPA Font License Agreement v1.0" in ipa and "IPAフォントライセンスv1.0" in ipa,
          "the IPA Font License in English and Japanese")
    for font, banned in DERIVED_FONTS:
        with open(os.path.join(source, "assets", os.path.basename(font)), "rb") as f:
            check(files[font] == f.read(), f"{font}: the derived font as the program carries it")
        names = [r.toUnicode() for r in TTFont(io.BytesIO(files[font]))["name"].names
                 if r.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22)]
        check(names and not any(word in n for n in names for word in banned),
              f"{font}: the derived font's names hold none of {banned}: {names}")
    note = files["licenses/ZarnekStyleDialog-font.txt"].decode("utf-8-sig")
    check("IPA Font License Agreement v1.0" in note and "ipagp.ttf" in note,
          "the dialog font's licence and the way back to the original stated")
    note = files["licenses/ZarnekStyleRain-fonts.txt"].decode("utf-8-sig")
    check(all(part in note for part in ("IPA Font License Agreement v1.0", "ipag.ttf", "DejaVuSansCondensed-Bold.ttf",
                                        "licenses/DejaVu-copyright.txt", "tools/make_assets.py")),
          "the glyph fonts' licences and the way back to the originals stated")
    check("registered trademark of IPA" in files["licenses/IPAfont-readme.txt"].decode("utf-8-sig"),
          "the IPA font's own notice")
    print(f"{name}: {sha256(runs[0])}")


def two_runs(source, build, folder, names, *options, env=None):
    """Runs scripts/package.sh twice, the second a few seconds later, into BUILD/FOLDER/one and
    .../two; checks that each named file comes out the same and has its hash printed and beside
    it. Returns the two output folders."""
    outs = []
    for run in ("one", "two"):
        if run == "two":
            time.sleep(2)  # a later run, a step of the zip's clock later, must give the same bytes
        out = os.path.join(build, folder, run)
        shutil.rmtree(out, ignore_errors=True)
        printed = subprocess.run([os.path.join(source, "scripts", "package.sh"), "--from", build, "--out", out,
                                  *options], check=True, capture_output=True, text=True, env=env).stdout
        outs.append(out)
        for name in names:
            path = os.path.join(out, name)
            check(sha256(path) in printed, f"package.sh prints the hash of {name}")
            with open(path + ".sha256") as f:
                check(f.read() == f"{sha256(path)}  {name}\n", f"the .sha256 beside {name} holds its hash")
    for name in names:
        if compare_files(*(os.path.join(out, name) for out in outs)):
            print(f"{name}: the same bytes from two runs, {os.path.getsize(os.path.join(outs[0], name))} bytes")
    return outs


def msi_table(msi, table):
    """The rows of one table of an MSI, as msiinfo exports them (after its three header lines)."""
    out = subprocess.run(["msiinfo", "export", msi, table], check=True, capture_output=True, text=True).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]


def check_msi(msi, version, build, source):
    major, minor, _, revision = version.split(".")
    properties = dict(row[:2] for row in msi_table(msi, "Property"))
    for key, value in (("ProductName", "ZarnekStyle"), ("Manufacturer", "ZarnekStyle"),
                       ("ProductVersion", f"{major}.{minor}.{revision}"), ("ARPPRODUCTICON", "ZarnekStyle.ico"),
                       ("ALLUSERS", "1"), ("REBOOT", "ReallySuppress")):
        check(properties.get(key) == value, f"the MSI's {key} is {value}: {properties.get(key)}")
    check("MIT License" in properties.get("ARPCOMMENTS", ""), "Apps & features names the licence")
    summary = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True, text=True).stdout
    check("Template: x64;1033" in summary and "MIT License" in summary, f"an x64 package naming its licence: {summary}")
    file_rows = msi_table(msi, "File")
    files = {row[2].split("|")[-1]: row[1] for row in file_rows}
    components = {row[0]: row[2] for row in msi_table(msi, "Component")}
    folders = {row[0]: row[2].split("|")[-1] for row in msi_table(msi, "Directory")}
    placed = sorted(("" if components.get(c) == "DocFolder" else folders.get(components.get(c), "?") + "/") + n
                    for n, c in files.items() if n != "ZarnekStyle.scr")
    check(placed == sorted(n for n in EXPECTED_FILES if n not in ("SHA256SUMS", "ZarnekStyle.scr")),
          f"the MSI installs the zip's files beside the program, the licences and the derived font too: {placed}")
    check(components.get(files.get("ZarnekStyle.scr")) == "System64Folder", "ZarnekStyle.scr goes to System32")
    versions = {row[2].split("|")[-1]: row[4] for row in file_rows}
    check(versions.get("ZarnekStyle.scr") == version, f"the File table gives ZarnekStyle.scr its version {version}: "
          f"{versions.get('ZarnekStyle.scr')!r}")
    check(["NOT WIX_DOWNGRADE_DETECTED", "A newer version of ZarnekStyle is already installed. Uninstall it first to "
           "install this older one."] in msi_table(msi, "LaunchCondition"), "a downgrade is refused with a message")
    sequence = {row[0]: int(row[2]) for row in msi_table(msi, "InstallExecuteSequence")}
    check(sequence["FileCost"] < sequence.get("ReinstallAll", 0) < sequence["CostFinalize"],
          "installing the package again repairs it: REINSTALL is set before CostFinalize reads it")
    with tempfile.TemporaryDirectory() as unpacked:
        subprocess.run(["msiextract", "-C", unpacked, msi], check=True, stdout=subprocess.DEVNULL)
        (scr,) = [os.path.join(d, f) for d, _, fs in os.walk(unpacked) for f in fs if f == "ZarnekStyle.scr"]
        check(open(scr, "rb").read() == open(os.path.join(build, "windows", "ZarnekStyle.scr"), "rb").read(),
              "the MSI's ZarnekStyle.scr is the built one")
        for font in ("ZarnekStyleRainKana.ttf", "ZarnekStyleRainLatin.ttf"):
            found = [os.path.join(d, f) for d, _, fs in os.walk(unpacked) for f in fs if f == font]
            check(len(found) == 1 and os.path.basename(os.path.dirname(found[0])) == "fonts" and
                  open(found[0], "rb").read() == open(os.path.join(source, "assets", font), "rb").read()
                  if found else False, f"the MSI's fonts/{font} is the one the program carries")


def signed(source, build):
    version = project_version(source)
    names = [f"ZarnekStyle-{version}-win64.zip", f"ZarnekStyle-{version}-x64.msi"]
    certificate = os.path.join(build, "signed-test", "certificate")
    shutil.rmtree(certificate, ignore_errors=True)
    password = subprocess.run([os.path.join(source, "tests", "release", "make_test_certificate.sh"), certificate],
                              check=True, capture_output=True, text=True).stdout.strip()
    outs = two_runs(source, build, "signed-test", names, "--sign", os.path.join(certificate, "certificate.pfx"),
                    env=dict(os.environ, ZARNEK_SIGN_PASSWORD=password))
    with zipfile.ZipFile(os.path.join(outs[0], names[0])) as z:
        scr = z.read("ZarnekStyle.scr")
        sums = z.read("SHA256SUMS").decode()
    check(f"{sha256(scr)}  ZarnekStyle.scr" in sums, "SHA256SUMS holds the signed program's hash")
    scr_path = os.path.join(outs[0], "ZarnekStyle.scr")
    with open(scr_path, "wb") as f:
        f.write(scr)
    for path in (scr_path, os.path.join(outs[0], names[1])):
        verified = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(certificate, "certificate.pem"),
                                   "-in", path], capture_output=True, text=True)
        check(verified.returncode == 0, f"{os.path.basename(path)} verifies: {verified.stdout[-300:]}")
    unsigned = subprocess.run(["osslsigncode", "verify", "-in", os.path.join(build, "windows", "ZarnekStyle.scr")],
                              capture_output=True, text=True)
    check(unsigned.returncode != 0, "the built program itself stays unsigned")
    wrong = subprocess.run([os.path.join(source, "scripts", "package.sh"), "--from", build, "--out",
                            os.path.join(build, "signed-test", "no-password"), "--sign",
                            os.path.join(certificate, "certificate.pfx")],
                           capture_output=True, text=True, env={k: v for k, v in os.environ.items()
                                                                if k != "ZARNEK_SIGN_PASSWORD"})
    check(wrong.returncode != 0 and "ZARNEK_SIGN_PASSWORD" in wrong.stderr, "without the password it stops and says so")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("rebuild", "package", "signed"):
        sys.exit(__doc__)
    case = {"rebuild": rebuild, "package": package, "signed": signed}[sys.argv[1]]
    case(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
