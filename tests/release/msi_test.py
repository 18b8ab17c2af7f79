#!/usr/bin/env python3
"""The MSI as an administrator uses it, under Wine, each case in a fresh prefix:

    msi_test.py install|upgrade|uninstall SOURCE_DIR BUILD_DIR

    install    msiexec /i /qn: ZarnekStyle.scr in system32, equal to the build, LICENSE.txt,
               README.txt, the fonts' licences and the derived fonts under Program Files, one Apps & features entry with the name, version,
               publisher, icon and size; the installed saver runs /s from there; the same package
               installed again puts back a deleted file.
    upgrade    over an MSI built here with an older version in a field MSI compares (3.4.0.2, as
               3.4.2, around a program of that version): one entry and the new file; that older MSI over the newer is refused (1603)
               and changes nothing (release_test.py checks the message it gives); a newer one
               while the installed saver runs ends with 3010 and replaces the file at the restart.
    uninstall  msiexec /x /qn: the files and the entry are gone, the user's settings stay.

msiexec's exit codes are read in full by exit_code.exe (Wine cuts them to 8 bits); every msiexec
run writes a verbose log (/l*v) into the case's folder.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import time

WINE = "/usr/lib/wine/wine64"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SETTINGS = r"HKCU\Software\ZarnekStyleSSVersion3byqel\Settings"
# What the MSI puts under Program Files\ZarnekStyle.
DOCUMENTS = ["LICENSE.txt", "README.txt", "fonts/ZarnekStyleDialog.ttf", "fonts/ZarnekStyleRainKana.ttf",
             "fonts/ZarnekStyleRainLatin.ttf", "licenses/DejaVu-copyright.txt", "licenses/IPAfont-copyright.txt",
             "licenses/IPAfont-readme.txt", "licenses/ZarnekStyleDialog-font.txt", "licenses/ZarnekStyleRain-fonts.txt"]

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAILED: ") + message)
    if not condition:
        failures.append(message)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Prefix:
    """A fresh Wine session (display and prefix) of tests/windows/wine-session.sh."""

    def __init__(self, source, build, work):
        self.session = os.path.join(source, "tests", "windows", "wine-session.sh")
        self.state = os.path.join(work, "wine")
        self.build = build
        self.work = work
        shutil.rmtree(self.state, ignore_errors=True)
        subprocess.run([self.session, self.state, "start"], check=True)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.state, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        with open(os.path.join(self.state, "env")) as f:
            for line in f:
                name, _, value = line.strip().partition("=")
                self.env[name] = value
        self.drive_c = os.path.join(self.state, "prefix", "drive_c")
        self.logs = 0

    def stop(self):
        subprocess.run([self.session, self.state, "stop"], check=False)

    def wine(self, *args):
        return subprocess.run([WINE, *args], env=self.env, capture_output=True, text=True, errors="replace").stdout

    def msiexec(self, *args):
        """msiexec's full exit code, with a verbose log of the run."""
        self.logs += 1
        log = os.path.join(self.work, f"msiexec-{self.logs}.log")
        out = self.wine(os.path.join(self.build, "windows", "exit_code.exe"), "msiexec", *args, "/l*v",
                        windows_path(log))
        found = re.search(r"exit code (\d+)", out)
        if not found:
            sys.exit(f"exit_code.exe printed no exit code: {out!r}")
        code = int(found.group(1))
        check(os.path.getsize(log) > 1000 if os.path.exists(log) else False, f"/l*v wrote a log: {log}")
        print(f"msiexec {' '.join(args)}: exit code {code} (log {log})")
        return code, log

    def entries(self, key=UNINSTALL, name="DisplayName"):
        """The Apps & features entries named ZarnekStyle (or the subkeys of KEY whose NAME value
        is ZarnekStyle): one dict of values each."""
        out = self.wine("reg", "query", key, "/s")
        found, current = [], None
        for line in out.splitlines():
            if line.startswith("HKEY_"):
                current = {}
                found.append(current)
            elif current is not None and line.startswith("    "):
                parts = line.split(None, 2)
                if len(parts) >= 2:
                    current[parts[0]] = parts[2] if len(parts) == 3 else ""
        return [e for e in found if e.get(name) == "ZarnekStyle"]

    def file(self, windows):
        """A C:\\ path of the prefix as a Unix path."""
        assert windows[:3].upper() == "C:\\", windows
        return os.path.join(self.drive_c, *windows[3:].split("\\"))

    def system_file(self, name="ZarnekStyle.scr"):
        return os.path.join(self.drive_c, "windows", "system32", name)

    def documents(self):
        return os.path.join(self.drive_c, "Program Files", "ZarnekStyle")


def with_version(program, version):
    """The program with another version in its version resource's fixed part, as another build of
    that version has."""
    at = program.find(b"\xbd\x04\xef\xfe", program.find("VS_VERSION_INFO".encode("utf-16-le")))
    a, b, c, d = (int(f) for f in version.split("."))
    numbers = struct.pack("<IIII", a << 16 | b, c << 16 | d, a << 16 | b, c << 16 | d)
    return program[:at + 8] + numbers + program[at + 24:]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def package(source, build, out, scr=None, version=None):
    """The MSI that scripts/package.sh makes from BUILD, or one of another version around another
    .scr, made the same way."""
    shutil.rmtree(out, ignore_errors=True)
    if scr is None:
        subprocess.run([os.path.join(source, "scripts", "package.sh"), "--from", build, "--out", out],
                       check=True, stdout=subprocess.DEVNULL)
    else:
        subprocess.run([sys.executable, os.path.join(source, "packaging", "make_package.py"), "--scr", scr,
                        "--guide-tool", os.path.join(build, "settings_guide"), "--version", version,
                        "--commit", "0" * 40, "--epoch", "1700000000", "--out", out],
                       check=True, stdout=subprocess.DEVNULL)
    (msi,) = [f for f in os.listdir(out) if f.endswith(".msi")]
    return os.path.join(out, msi)


def install(prefix, msi, built, source):
    code, _ = prefix.msiexec("/i", windows_path(msi), "/qn")
    check(code == 0, f"a silent install ends with 0 (got {code})")
    installed = prefix.system_file()
    check(os.path.exists(installed) and read(installed) == built, "system32 holds ZarnekStyle.scr as built")
    documents = [os.path.join(prefix.documents(), *name.split("/")) for name in DOCUMENTS]
    for name, path in zip(DOCUMENTS, documents):
        check(os.path.exists(path), f"{name} under Program Files\\ZarnekStyle")
    entries = prefix.entries()
    check(len(entries) == 1, f"one Apps & features entry: {entries}")
    if entries:
        entry = entries[0]
        check(entry.get("DisplayVersion") == "3.4.3", f"the entry's version 3.4.3: {entry.get('DisplayVersion')}")
        check(entry.get("Publisher") == "ZarnekStyle", f"the entry's publisher: {entry.get('Publisher')}")
        # Wine writes the size the package states (ARPSIZE) as Size; Windows computes EstimatedSize.
        size_kb = sum((os.path.getsize(f) + 1023) // 1024 for f in [installed, *documents] if os.path.exists(f))
        check(entry.get("Size") == str(size_kb), f"the entry's size, {size_kb} KB: {entry.get('Size')}")
    # Apps & features takes an installed product's icon from its registration.
    products = prefix.entries(r"HKLM\Software\Classes\Installer\Products", "ProductName")
    icon = products[0].get("ProductIcon", "") if len(products) == 1 else ""
    check(icon.lower().endswith(".ico") and os.path.exists(prefix.file(icon)) and
          read(prefix.file(icon)) == read(os.path.join(source, "assets", "ZarnekStyle.ico")),
          f"the product's icon is the program's: {icon!r}")

    # The installed saver, started by its path in the system folder.
    run = subprocess.run([prefix.session, prefix.state, "run", os.path.join(prefix.build, "windows", "wintests.exe"),
                          "--gtest_filter=InstalledPackage.*"],
                         env=dict(os.environ, ZARNEK_SCR_FILE=r"C:\windows\system32\ZarnekStyle.scr"))
    check(run.returncode == 0, "the installed saver runs /s from the system folder")

    os.remove(installed)
    code, _ = prefix.msiexec("/i", windows_path(msi), "/qn")
    check(code == 0, f"installing the same package again ends with 0 (got {code})")
    check(os.path.exists(installed) and read(installed) == built, "installing it again puts back the deleted file")
    check(len(prefix.entries()) == 1, "still one entry")


def upgrade(prefix, msi, built, source, work):
    older_scr = os.path.join(work, "older.scr")
    with open(older_scr, "wb") as f:
        f.write(with_version(built, "3.4.0.2") + b"an older build")
    older = package(source, prefix.build, os.path.join(work, "older"), scr=older_scr, version="3.4.0.2")

    code, _ = prefix.msiexec("/i", windows_path(older), "/qn")
    check(code == 0 and read(prefix.system_file()) == read(older_scr), f"the older MSI installs its file ({code})")
    check([e.get("DisplayVersion") for e in prefix.entries()] == ["3.4.2"], "one entry, 3.4.2")

    code, _ = prefix.msiexec("/i", windows_path(msi), "/qn")
    check(code == 0, f"the upgrade ends with 0 (got {code})")
    check(read(prefix.system_file()) == built, "the upgrade put the new file in place")
    versions = [e.get("DisplayVersion") for e in prefix.entries()]
    check(versions == ["3.4.3"], f"one entry after the upgrade, 3.4.3: {versions}")

    code, _ = prefix.msiexec("/i", windows_path(older), "/qn")
    check(code == 1603, f"the older MSI over the newer is refused with 1603 (got {code})")
    check(read(prefix.system_file()) == built, "the refused downgrade left the new file")
    check([e.get("DisplayVersion") for e in prefix.entries()] == ["3.4.3"], "and the one entry")

    # An upgrade while the installed saver runs: the file in use is replaced at the next restart.
    newer_scr = os.path.join(work, "newer.scr")
    with open(newer_scr, "wb") as f:
        f.write(with_version(built, "3.4.0.4") + b"a newer build")
    newer = package(source, prefix.build, os.path.join(work, "newer"), scr=newer_scr, version="3.4.0.4")
    saver = subprocess.Popen([WINE, r"C:\windows\system32\ZarnekStyle.scr", "/s"], env=prefix.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        check(saver.poll() is None, "the installed saver runs")
        code, _ = prefix.msiexec("/i", windows_path(newer), "/qn")
        check(code == 3010, f"an upgrade while the saver runs ends with 3010 (got {code})")
        check(read(prefix.system_file()) == built, "the running saver's file stays until the restart")
        pending = prefix.wine("reg", "query", r"HKLM\System\CurrentControlSet\Control\Session Manager", "/v",
                              "PendingFileRenameOperations")
        check(r"system32\ZarnekStyle.scr" in pending, f"the new file takes its place at the restart: {pending!r}")
        check([e.get("DisplayVersion") for e in prefix.entries()] == ["3.4.4"], "one entry, 3.4.4")
    finally:
        prefix.wine("taskkill", "/f", "/im", "ZarnekStyle.scr")
        saver.wait(timeout=30)


def uninstall(prefix, msi, built, source):
    prefix.wine("reg", "add", SETTINGS, "/v", "Speed", "/t", "REG_SZ", "/d", "120", "/f")
    code, _ = prefix.msiexec("/i", windows_path(msi), "/qn")
    check(code == 0 and os.path.exists(prefix.system_file()), f"installed ({code})")
    code, _ = prefix.msiexec("/x", windows_path(msi), "/qn")
    check(code == 0, f"a silent uninstall ends with 0 (got {code})")
    check(not os.path.exists(prefix.system_file()), "ZarnekStyle.scr is gone from system32")
    check(not os.path.exists(prefix.documents()), "Program Files\\ZarnekStyle is gone")
    check(prefix.entries() == [], "the Apps & features entry is gone")
    check("120" in prefix.wine("reg", "query", SETTINGS, "/v", "Speed"), "the user's settings stay")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("install", "upgrade", "uninstall"):
        sys.exit(__doc__)
    case, source, build = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    work = os.path.join(build, "msi-test", case)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    msi = package(source, build, os.path.join(work, "package"))
    built = read(os.path.join(build, "windows", "ZarnekStyle.scr"))
    prefix = Prefix(source, build, work)
    try:
        if case == "upgrade":
            upgrade(prefix, msi, built, source, work)
        else:
            {"install": install, "uninstall": uninstall}[case](prefix, msi, built, source)
    finally:
        prefix.stop()
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
