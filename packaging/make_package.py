#!/usr/bin/env python3
"""Puts the release packages together (scripts/package.sh calls it): the zip and the MSI.

    make_package.py --scr FILE --guide-tool FILE --version V --commit HASH --epoch SECONDS --out DIR
                    [--sign FILE.pfx [--timestamp URL]]   (the password in ZARNEK_SIGN_PASSWORD)

Every byte of both follows from the inputs. The zip: entries in sorted order, each stamped with
the commit's time (a zip stores local DOS times; this one holds UTC), mode 0644, no extra fields.
The MSI, with the same files but SHA256SUMS: wixl runs with the clock stopped at the commit's time
on files of that time; the program's version goes into its File row, and the package code, which
wixl draws at random, is then set from the version and the content. A
signature carries the commit's time as its signing time; only a time stamp from a server, asked
for with --timestamp, differs between runs.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# Names the MSI's product and package codes, which follow from the version and the content.
CODES = uuid.UUID("4CC1C437-A471-4431-AD31-97BAAF02899B")

# The fonts' notices and licences as Debian ships them: (file in the package, source, encoding).
LICENSES = [
    ("licenses/DejaVu-copyright.txt", "/usr/share/doc/fonts-dejavu-core/copyright", "utf-8"),
    ("licenses/IPAfont-copyright.txt", "/usr/share/doc/fonts-ipafont-gothic/copyright", "utf-8"),
    ("licenses/IPAfont-readme.txt", "/usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont00303.txt", "cp932"),
    # The dialog's font, cut from IPAPGothic: how the IPA Font License's conditions on a derived
    # font are met.
    ("licenses/ZarnekStyleDialog-font.txt", os.path.join(HERE, "ZarnekStyleDialog-font.txt"), "utf-8"),
    # The rain's glyph fonts, cut from DejaVu Sans Condensed Bold and IPAGothic: the same for them.
    ("licenses/ZarnekStyleRain-fonts.txt", os.path.join(HERE, "ZarnekStyleRain-fonts.txt"), "utf-8"),
]
# The derived font itself, which that licence asks to be passed on with the program that carries it.
DIALOG_FONT = ("fonts/ZarnekStyleDialog.ttf", os.path.join(HERE, "..", "assets", "ZarnekStyleDialog.ttf"))
# The glyph fonts, passed on as the dialog's is.
GLYPH_FONTS = [(f"fonts/{name}", os.path.join(HERE, "..", "assets", name))
               for name in ("ZarnekStyleRainKana.ttf", "ZarnekStyleRainLatin.ttf")]


def windows_text(text):
    """UTF-8 with a byte-order mark and CR LF line ends, which every Notepad reads as such."""
    lines = text.replace("\r\n", "\n").split("\n")
    return b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8")


def readme(args):
    guide = subprocess.run([args.guide_tool, "--text"], check=True, capture_output=True).stdout.decode("utf-8")
    with open(os.path.join(HERE, "README.txt.in"), encoding="utf-8") as f:
        text = f.read()
    for name, value in (("VERSION", args.version), ("MSI_VERSION", msi_version(args.version)),
                        ("COMMIT", args.commit), ("SETTINGS_GUIDE", guide)):
        if "@" + name + "@" not in text:
            sys.exit(f"README.txt.in has no @{name}@")
        text = text.replace("@" + name + "@", value)
    return windows_text(text)


def file_version(program):
    """The version in a PE file's version resource (VS_FIXEDFILEINFO's file version), "a.b.c.d"."""
    key = "VS_VERSION_INFO".encode("utf-16-le")
    at = program.find(b"\xbd\x04\xef\xfe", program.find(key))  # the fixed part's signature follows the key
    if program.find(key) < 0 or at < 0:
        sys.exit("ZarnekStyle.scr has no version resource")
    ms, ls = struct.unpack_from("<II", program, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def msi_version(version):
    """MSI compares the first three fields only: 3.4.0.3 becomes 3.4.3, the version the dialog shows."""
    fields = version.split(".")
    if len(fields) != 4 or not all(f.isdigit() for f in fields):
        sys.exit(f"the version {version} is not four numbers")
    return f"{fields[0]}.{fields[1]}.{fields[3]}"


class Signer:
    """osslsigncode with the publisher's certificate; the signing time is the commit's."""

    def __init__(self, pfx, timestamp_url, epoch, work):
        password = os.environ.get("ZARNEK_SIGN_PASSWORD")
        if password is None:
            sys.exit("--sign needs the certificate's password in ZARNEK_SIGN_PASSWORD")
        # A file instead of the command line, where other users' process lists would show it.
        self.password_file = os.path.join(work, "password")
        with open(os.open(self.password_file, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write(password)
        self.pfx, self.timestamp_url, self.epoch, self.work = pfx, timestamp_url, epoch, work

    def sign(self, data, suffix):
        unsigned = os.path.join(self.work, "unsigned" + suffix)
        signed = os.path.join(self.work, "signed" + suffix)
        with open(unsigned, "wb") as f:
            f.write(data)
        if os.path.exists(signed):
            os.remove(signed)
        command = ["osslsigncode", "sign", "-pkcs12", self.pfx, "-readpass", self.password_file, "-h", "sha256",
                   "-n", "ZarnekStyle", "-time", str(self.epoch), "-in", unsigned, "-out", signed]
        if self.timestamp_url:
            command[2:2] = ["-ts", self.timestamp_url]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        with open(signed, "rb") as f:
            return f.read()


def build_msi(args, files, work):
    """The MSI from the same files as the zip, every input stamped with the commit's time."""
    version = msi_version(args.version)
    # Every file of the zip but the list of sums, which checks the zip's own files.
    installed = sorted(n for n in files if n != "SHA256SUMS")
    inputs = {n: files[n] for n in installed}
    with open(os.path.join(ROOT, "assets", "ZarnekStyle.ico"), "rb") as f:
        inputs["ZarnekStyle.ico"] = f.read()
    with open(os.path.join(HERE, "ZarnekStyle.wxs"), "rb") as f:
        inputs["ZarnekStyle.wxs"] = f.read()
    folder = os.path.join(work, "msi")
    os.makedirs(folder)
    for name, data in inputs.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (int(args.epoch), int(args.epoch)))
    content = hashlib.sha256()
    for name in sorted(inputs):
        content.update(name.encode() + b"\0" + hashlib.sha256(inputs[name]).digest())
    # One product per version that MSI tells apart: another build of it is refused (1638), never
    # installed beside it.
    product_code = str(uuid.uuid5(CODES, "product " + version)).upper()
    package_code = str(uuid.uuid5(CODES, f"package {args.version} {content.hexdigest()}")).upper()

    # wixl and msibuild stamp the package with the clock's time: stop it at the commit's.
    clock = ["faketime", "-f", time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(int(args.epoch)))]
    env = dict(os.environ, TZ="UTC")
    msi = os.path.join(folder, "ZarnekStyle.msi")
    defines = {"Version": args.version, "ProductVersion": version, "ProductCode": product_code,
               "SizeKB": sum((len(files[n]) + 1023) // 1024 for n in installed),
               "Scr": "ZarnekStyle.scr", "License": "LICENSE.txt", "Readme": "README.txt", "Icon": "ZarnekStyle.ico"}
    options = [a for name, value in defines.items() for a in ("-D", f"{name}={value}")]
    subprocess.run(clock + ["wixl", "-a", "x64", *options, "-o", msi, "ZarnekStyle.wxs"], check=True, cwd=folder,
                   env=env)
    # wixl leaves the File table's Version empty: Windows Installer would take ZarnekStyle.scr for an
    # unversioned file, which a repair or an upgrade replaces by its dates instead of its version.
    subprocess.run(clock + ["msibuild", msi, "-q", "UPDATE `File` SET `Version` = '"
                            + file_version(files["ZarnekStyle.scr"]) + "' WHERE `File` = 'ZarnekStyle.scr'"],
                   check=True, env=env)
    subprocess.run(clock + ["msibuild", msi, "-s", f"ZarnekStyle {args.version}", "ZarnekStyle", "x64;1033",
                            "{" + package_code + "}"], check=True, env=env)
    with open(msi, "rb") as f:
        return f.read()


def write_with_sum(out, name, data):
    """The file and its SHA-256 beside it (NAME.sha256); returns the line."""
    path = os.path.join(out, name)
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    line = f"{hashlib.sha256(data).hexdigest()}  {name}\n"
    with open(path + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write(line)
    return line


def main():
    p = argparse.ArgumentParser()
    for option in ("--scr", "--guide-tool", "--version", "--commit", "--epoch", "--out"):
        p.add_argument(option, required=True)
    p.add_argument("--sign", metavar="FILE.pfx")
    p.add_argument("--timestamp", metavar="URL")
    args = p.parse_args()
    if args.timestamp and not args.sign:
        sys.exit("--timestamp goes with --sign")

    work = tempfile.mkdtemp(prefix="zarnek-package-")
    try:
        package(args, work)
    finally:
        shutil.rmtree(work)


def package(args, work):
    signer = Signer(args.sign, args.timestamp, args.epoch, work) if args.sign else None
    with open(args.scr, "rb") as f:
        files = {"ZarnekStyle.scr": f.read()}
    if file_version(files["ZarnekStyle.scr"]) != args.version:
        sys.exit(f"ZarnekStyle.scr is version {file_version(files['ZarnekStyle.scr'])}, not {args.version}")
    if signer:
        files["ZarnekStyle.scr"] = signer.sign(files["ZarnekStyle.scr"], ".scr")
    files["README.txt"] = readme(args)
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        files["LICENSE.txt"] = windows_text(f.read())
    for name, source, encoding in LICENSES:
        with open(source, encoding=encoding) as f:
            files[name] = windows_text(f.read())
    for name, source in [DIALOG_FONT] + GLYPH_FONTS:
        with open(source, "rb") as f:
            files[name] = f.read()
    files["SHA256SUMS"] = "".join(f"{hashlib.sha256(files[n]).hexdigest()}  {n}\n" for n in sorted(files)).encode()

    msi = build_msi(args, files, work)
    if signer:
        msi = signer.sign(msi, ".msi")

    stamp = time.gmtime(int(args.epoch))[:6]
    zip_name = f"ZarnekStyle-{args.version}-win64.zip"
    zip_path = os.path.join(work, zip_name)
    with zipfile.ZipFile(zip_path, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the mode below is read as such
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, files[name], compresslevel=9)
    with open(zip_path, "rb") as f:
        zipped = f.read()

    os.makedirs(args.out, exist_ok=True)
    for name, data in ((zip_name, zipped), (f"ZarnekStyle-{args.version}-x64.msi", msi)):
        line = write_with_sum(args.out, name, data)
        print(os.path.join(args.out, name))
        print(line, end="")


if __name__ == "__main__":
    main()
