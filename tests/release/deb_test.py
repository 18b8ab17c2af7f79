#!/usr/bin/env python3
"""The Debian package, made and used as a Debian user meets it:

    deb_test.py package SOURCE_DIR BUILD_DIR
        packaging/make_deb.sh, run twice, gives the same .deb; lintian reports no error and no
        warning; the package holds the listed files with their modes, its dependencies come from
        dpkg-shlibdeps and its control file, it recommends xscreensaver, and its program has
        Debian's hardening (hardening-check). It is unpacked into BUILD_DIR/deb-test/root for the
        tests below.
    deb_test.py buildpackage SOURCE_DIR BUILD_DIR
        The source tree copied without .git (and without builds) into BUILD_DIR/deb-test/tree:
        dpkg-buildpackage -b -us -uc there builds the package that make_deb.sh makes, which is
        then made from that build and tree: the same files, modes and control fields; lintian and
        hardening-check pass on it.
    deb_test.py installed BUILD_DIR
        The unpacked program draws rain on the root window of an Xvfb and ends on SIGTERM with
        code 0; man -l renders its manual page without a warning, with every option of --help.
    deb_test.py xscreensaver BUILD_DIR
        --add-to-xscreensaver, run twice on a new home, puts the entry into the list once. Then
        xscreensaver runs as an unprivileged user with that home on an Xvfb, and
        xscreensaver-command -activate must start the unpacked program from the entry, which
        keeps running in xscreensaver's window. A user who chose another saver in mode "one"
        keeps it: xscreensaver starts that one before the entry is added, after it is added and
        after --remove-from-xscreensaver has taken it out again.
    deb_test.py settings_window BUILD_DIR
        xscreensaver-settings, run as an unprivileged user on a 1280x720 Xvfb with the package's
        settings description, opens ZarnekStyle's settings in a window that fits that screen.
"""
import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ENTRY = '"ZarnekStyle" zarnekstyle --root'
PROGRAM = "usr/libexec/xscreensaver/zarnekstyle"
# What the package holds, folders aside, with the modes; the link puts the program on PATH.
EXPECTED_FILES = {
    "usr/bin/zarnekstyle -> ../libexec/xscreensaver/zarnekstyle": "lrwxrwxrwx",
    "usr/libexec/xscreensaver/zarnekstyle": "-rwxr-xr-x",
    "usr/share/applications/screensavers/zarnekstyle.desktop": "-rw-r--r--",
    "usr/share/doc/zarnekstyle/changelog.Debian.gz": "-rw-r--r--",
    "usr/share/doc/zarnekstyle/copyright": "-rw-r--r--",
    "usr/share/lintian/overrides/zarnekstyle": "-rw-r--r--",
    "usr/share/man/man6/zarnekstyle.6.gz": "-rw-r--r--",
    "usr/share/xscreensaver/config/zarnekstyle.xml": "-rw-r--r--",
}
# ~/.xscreensaver of a user who chose deco, the third entry, to run alone.
CHOSEN = ("mode:\t\tone\nselected:\t2\nfade:\t\tFalse\n"
          "programs:\t\t\\\n"
          "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
          "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
          "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n"
          "\t\t\t\tswirl --root -count 3\t\t\t\t    \\\n"
          "\t\t\t\t  -delay 20000\t\t\t    \\n\\\n"
          "\n")
# Where xscreensaver-settings reads the hacks' settings descriptions.
SYSTEM_CONFIG = "/usr/share/xscreensaver/config"
# xscreensaver starts no hack as root, and reads root's settings for the user "nobody": any other
# uid serves, and needs no account.
HACK_USER = 4711
# The settings test's user, apart from the hacks' so that each test ends only its own processes.
SETTINGS_USER = HACK_USER + 1
SKIP = 77

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)
    return condition


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


class Xvfb:
    """A private X server of its own number, ended with the test."""

    def __init__(self, size="320x240x24"):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size,
                                         "-nolisten", "tcp"], pass_fds=(write,),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            sys.exit("Xvfb did not start")
        self.display = ":" + number

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait(10)


def green_share(display):
    """The share of the screen's pixels that are clearly green."""
    rgb = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    pixels = len(rgb) // 3
    green = sum(1 for i in range(0, pixels * 3, 3) if rgb[i + 1] > 80 and rgb[i + 1] > rgb[i] + 40)
    return green / max(pixels, 1)


def rain_share(display, target, seconds=20):
    """The green share once it reaches target, or the last one seen."""
    deadline = time.monotonic() + seconds
    share = green_share(display)
    while share < target and time.monotonic() < deadline:
        time.sleep(0.5)
        share = green_share(display)
    return share


def make_deb(source, build, out):
    shutil.rmtree(out, ignore_errors=True)
    return run(["bash", os.path.join(source, "packaging", "make_deb.sh"), "--from", build, "--out", out]).strip()


def lintian(deb):
    """lintian's own words decide: no error and no warning, overrides included."""
    report = subprocess.run(["lintian", "--display-info", "--pedantic", deb], capture_output=True, text=True)
    tags = [line for line in report.stdout.splitlines() if re.match(r"^[A-Z]: ", line)]
    print(f"lintian {os.path.basename(deb)}:\n  " + "\n  ".join(tags or ["(nothing)"]))
    check(report.returncode == 0 and not any(t[0] in "EW" for t in tags),
          f"lintian: errors or warnings (exit {report.returncode}) {report.stderr}")


def files_of(deb):
    """The package's files, folders aside, each with its mode; every one owned by root."""
    files = {}
    for line in run(["dpkg-deb", "--contents", deb]).splitlines():
        mode, owner, _size, _day, _time, path = line.split(None, 5)
        check(owner == "root/root", f"{path}: owner {owner}")
        if not mode.startswith("d"):
            files[path.removeprefix("./")] = mode
    return files


def hardened(program):
    """Debian's build flags are in: PIE, stack protector, fortified calls, relro, bind now. Control
    flow protection is left out, as Debian 12's flags have no -fcf-protection."""
    report = subprocess.run(["hardening-check", "--nocfprotection", program], capture_output=True, text=True)
    print(report.stdout.strip())
    check(report.returncode == 0, f"hardening-check fails on {program}: {report.stdout}{report.stderr}")


def package(source, build):
    test = os.path.join(build, "deb-test")
    debs = [make_deb(source, build, os.path.join(test, "one"))]
    time.sleep(1)  # a later run must give the same bytes
    debs.append(make_deb(source, build, os.path.join(test, "two")))
    deb = debs[0]
    version = run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"), "-S", "Version"]).strip()
    check(os.path.basename(deb) == f"zarnekstyle_{version}_amd64.deb", f"the package's name: {deb}")
    same = open(debs[0], "rb").read() == open(debs[1], "rb").read()
    check(same, f"{debs[0]} and {debs[1]} differ")
    print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes, {'the same' if same else 'NOT the same'} from two runs")

    lintian(deb)
    files = files_of(deb)
    check(files == EXPECTED_FILES, f"files and modes: {files}")

    control = run(["dpkg-deb", "--field", deb])
    depends = re.search(r"^Depends: (.*)$", control, re.M)
    check(depends and all(lib in depends.group(1) for lib in ("libc6", "libx11-6", "libxext6", "libjpeg62-turbo",
                                                               "fonts-dejavu-core", "fonts-ipafont-gothic")),
          f"Depends from dpkg-shlibdeps and debian/control: {depends and depends.group(1)}")
    check(re.search(r"^Recommends: xscreensaver$", control, re.M), "Recommends: xscreensaver")
    check(re.search(r"^Suggests: swayidle$", control, re.M), "Suggests: swayidle")

    root = os.path.join(test, "root")
    shutil.rmtree(root, ignore_errors=True)
    run(["dpkg-deb", "--extract", deb, root])
    program = os.path.join(root, PROGRAM)
    hardened(program)
    sections = run(["readelf", "--section-headers", "--wide", program])
    check(".symtab" not in sections and ".debug" not in sections, "the program is stripped")
    copyright_text = open(os.path.join(root, "usr/share/doc/zarnekstyle/copyright"), encoding="utf-8").read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
          "copyright in the machine-readable format")
    for name in ("Expat", "bitstream-vera", "IPA-1"):
        check(f"\nLicense: {name}\n " in copyright_text, f"copyright holds the text of {name}")
    check("IPAフォントライセンスv1.0" in copyright_text and "Bitstream Vera" in copyright_text,
          "copyright holds the fonts' own words")
    with gzip.open(os.path.join(root, "usr/share/doc/zarnekstyle/changelog.Debian.gz"), "rt") as f:
        check(f.readline().startswith(f"zarnekstyle ({version}) "), "changelog.Debian.gz names the version")
    desktop = open(os.path.join(root, "usr/share/applications/screensavers/zarnekstyle.desktop")).read()
    check(f"\nExec=/{PROGRAM} --root\n" in desktop and "\nCategories=Screensaver;\n" in desktop, "the desktop entry")


def buildpackage(source, build):
    version = run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"), "-S", "Version"]).strip()
    test = os.path.join(build, "deb-test", "tree")
    shutil.rmtree(test, ignore_errors=True)
    tree = os.path.join(test, "zarnekstyle")
    # A tree as from a source package: no .git, no build of the tree it came from.
    leave_out = lambda folder, names: [n for n in names if folder == source and (
        n in (".git", "dist") or n.startswith(("build", "obj-")))]
    shutil.copytree(source, tree, symlinks=True, ignore=leave_out)
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"parallel={os.cpu_count()}")
    for name in ("SOURCE_DATE_EPOCH", "CXXFLAGS", "CPPFLAGS", "LDFLAGS", "DEB_BUILD_MAINT_OPTIONS"):
        env.pop(name, None)
    made = subprocess.run(["dpkg-buildpackage", "-b", "-us", "-uc"], cwd=tree, env=env, capture_output=True, text=True)
    if not check(made.returncode == 0, f"dpkg-buildpackage -b -us -uc: exit {made.returncode}"):
        print(made.stdout[-3000:], made.stderr[-3000:])
        return
    deb = os.path.join(test, f"zarnekstyle_{version}_amd64.deb")
    print(f"dpkg-buildpackage made {sorted(f for f in os.listdir(test) if f.endswith('.deb'))}")
    lintian(deb)
    root = os.path.join(test, "root")
    run(["dpkg-deb", "--extract", deb, root])
    hardened(os.path.join(root, PROGRAM))
    with gzip.open(os.path.join(root, "usr/share/man/man6/zarnekstyle.6.gz"), "rt") as f:
        page = f.read()
    date = run(["date", "-u", "-d", "@" + run(["dpkg-parsechangelog", "-l", os.path.join(tree, "debian", "changelog"),
                                                "-S", "Timestamp"]).strip(), "+%Y-%m-%d"]).strip()
    check(f'.TH ZARNEKSTYLE 6 "{date}" "ZarnekStyle ' in page, f"the manual page's date is the release's, {date}")

    # make_deb.sh from the same build, in the same tree without git: the same package.
    (build_dir,) = [d for d in os.listdir(tree) if d.startswith("obj-")]
    ours = make_deb(tree, os.path.join(tree, build_dir), os.path.join(test, "make_deb"))
    files = files_of(deb)
    check(files == files_of(ours) == EXPECTED_FILES, f"files and modes differ: {files} and {files_of(ours)}")
    fields = run(["dpkg-deb", "--field", deb])
    check(fields == run(["dpkg-deb", "--field", ours]), f"control fields differ:\n{fields}\n{run(['dpkg-deb', '--field', ours])}")
    print(f"{os.path.basename(deb)} from dpkg-buildpackage and make_deb.sh: the same files, modes and control fields")


def installed(build):
    root = os.path.join(build, "deb-test", "root")
    program = os.path.join(root, PROGRAM)
    with Xvfb() as x:
        env = dict(os.environ, DISPLAY=x.display)
        env.pop("XSCREENSAVER_WINDOW", None)
        p = subprocess.Popen([program, "-root"], env=env, stderr=subprocess.PIPE, text=True)
        share = rain_share(x.display, 0.01)
        check(share >= 0.01, f"the installed program draws rain: {share:.1%} of the screen green")
        p.send_signal(signal.SIGTERM)
        try:
            code = p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            code = "none in 10 s"
        check(code == 0, f"SIGTERM ends it with code 0, not {code}: {p.stderr.read()}")
        print(f"installed program: {share:.1%} of the screen green, exit code {code}")

    page = os.path.join(root, "usr/share/man/man6/zarnekstyle.6.gz")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", MANWIDTH="80")
    man = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
    check(man.returncode == 0 and man.stderr == "", f"man -l: exit {man.returncode}, {man.stderr}")
    text = man.stdout.replace("\u2010", "-")  # a hyphen at a line break
    help_text = run([program, "--help"])
    options = re.findall(r"^  (-\S+)", help_text, re.M)
    check(len(options) > 20, f"--help lists the options: {options}")
    missing = [o for o in options if o.rstrip(",") not in text]
    check(not missing, f"the manual page lacks options of --help: {missing}")
    check("zarnekstyle --add-to-xscreensaver" in text, "the manual page gives the step after installing")


def processes_of(uid, home):
    """pid -> command line of the processes that run as uid with that HOME: this test's own, also
    where other tests run as the same uid."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/status") as f:
                status = f.read()
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read().split(b"\0")[:-1]
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if re.search(rf"^Uid:\s+{uid}\s", status, re.M) and cmdline and f"HOME={home}".encode() in environment:
            found[int(pid)] = [c.decode(errors="replace") for c in cmdline]
    return found


def xscreensaver(build):
    if os.geteuid() != 0:
        print("needs root to run xscreensaver as another user (setpriv)")
        return SKIP
    # The other user must reach the program and its home: both go below a folder in /tmp, since the
    # build folder may lie where only root may enter (/root).
    scratch = tempfile.mkdtemp(prefix="zarnekstyle-deb-")
    os.chmod(scratch, 0o755)
    root = os.path.join(scratch, "root")
    (deb,) = [os.path.join(build, "deb-test", "one", f) for f in os.listdir(os.path.join(build, "deb-test", "one"))]
    run(["dpkg-deb", "--extract", deb, root])
    program = os.path.join(root, PROGRAM)
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    os.chown(home, HACK_USER, HACK_USER)
    env = {"HOME": home, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    as_user = ["setpriv", f"--reuid={HACK_USER}", f"--regid={HACK_USER}", "--clear-groups", "--"]
    on_path = os.path.join(root, "usr/bin/zarnekstyle")  # as the user types it
    said = [run(as_user + [on_path, "--add-to-xscreensaver"], env=env, cwd=home).strip() for _ in range(2)]
    print("\n".join(said))
    check(said[0].startswith("zarnekstyle: made ") and said[1].endswith("already lists zarnekstyle; nothing changed."),
          f"what --add-to-xscreensaver says: {said}")
    settings = os.path.join(home, ".xscreensaver")
    text = open(settings).read()
    check(text.count(ENTRY) == 1, f"the entry is in the list once: {text.count(ENTRY)}")
    # A user who chose deco (installed with xscreensaver) in mode "one", no fading, as
    # xscreensaver-settings writes it: the list holds a disabled entry and one of two lines.
    with open(settings, "w") as f:
        f.write(CHOSEN)

    with Xvfb() as x:
        # The hack is found on PATH, where xscreensaver's own folder of hacks comes first.
        env.update(DISPLAY=x.display, PATH=f"{os.path.dirname(program)}:/usr/bin:/bin")
        log_path = os.path.join(home, "xscreensaver.log")
        log = open(log_path, "w")
        saver = subprocess.Popen(as_user + ["xscreensaver", "-no-splash", "-verbose"], env=env, cwd=home,
                                 stdout=log, stderr=subprocess.STDOUT)

        def command(word):
            return saver.poll() is None and subprocess.run(
                as_user + ["xscreensaver-command", word], env=env, cwd=home, capture_output=True).returncode == 0

        def started_hack(name):
            """The pid of the hack xscreensaver starts on -activate, when it is `name`."""
            if not check(command("-activate"), f"xscreensaver takes -activate (for {name})"):
                return None
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                hacks = [(pid, c) for pid, c in processes_of(HACK_USER, home).items() if "--root" in c[1:]]
                if hacks:
                    pid, cmdline = hacks[0]
                    check(cmdline[0] == name, f"xscreensaver started {name}, not {cmdline}")
                    return pid if cmdline[0] == name else None
                time.sleep(0.2)
            check(False, f"xscreensaver started no hack, where {name} was chosen")
            return None

        def blank_ends(pid):
            check(command("-deactivate"), "xscreensaver takes -deactivate")
            deadline = time.monotonic() + 30
            while pid and os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
                time.sleep(0.2)

        def as_typed(option):
            said = run(as_user + [on_path, option], env=env, cwd=home).strip()
            print(said)
            return said

        try:
            # A command sent while xscreensaver still sets itself up can end it: first it says it
            # has started its helpers.
            deadline = time.monotonic() + 30
            while "launched xscreensaver-auth" not in open(log_path).read():
                if time.monotonic() > deadline or saver.poll() is not None:
                    break
                time.sleep(0.2)
            blank_ends(started_hack("deco"))
            check(as_typed("--add-to-xscreensaver").startswith("zarnekstyle: added ZarnekStyle first"), "added")
            blank_ends(started_hack("deco"))
            check(as_typed("--remove-from-xscreensaver").startswith("zarnekstyle: took ZarnekStyle out"), "taken out")
            check(open(settings).read() == CHOSEN, "taken out, the file is as it was before the entry came")
            blank_ends(started_hack("deco"))

            # Choosing ZarnekStyle, the first, in xscreensaver-settings.
            as_typed("--add-to-xscreensaver")
            text = open(settings).read()
            with open(settings, "w") as f:
                f.write(re.sub(r"^selected:.*$", "selected:\t0", text, flags=re.M))
            hack = started_hack("zarnekstyle")
            if check(hack, "xscreensaver started zarnekstyle --root from the entry"):
                exe = os.readlink(f"/proc/{hack}/exe")
                check(exe == os.path.realpath(program), f"the unpacked program runs: {exe}")
                # It takes xscreensaver's window: still running a while later. (xscreensaver runs its
                # hacks niced, so on a busy machine the rain itself may come late; deb.installed
                # shows the unpacked program's rain.)
                time.sleep(3)
                check(os.path.exists(f"/proc/{hack}") and hack in processes_of(HACK_USER, home),
                      "zarnekstyle still runs in xscreensaver's window 3 s later")
                print(f"xscreensaver started {exe} (pid {hack}) from the entry")
        finally:
            # Ending xscreensaver ends its hacks; nothing of the run may stay behind.
            saver.terminate()
            try:
                saver.wait(10)
            except subprocess.TimeoutExpired:
                saver.kill()
            log.close()
            for _ in range(50):
                left = processes_of(HACK_USER, home)
                if not left:
                    break
                time.sleep(0.2)
            if not check(not left, f"processes left behind: {left}"):
                for pid in left:
                    os.kill(pid, signal.SIGKILL)
            if failures:
                print(f"xscreensaver's exit code {saver.returncode}; its log:\n{open(log_path).read()}")
    shutil.rmtree(scratch, ignore_errors=True)


def window_of(display, name, other_than=()):
    """A shown window of that title and its size, or None."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$"], env=env,
                           capture_output=True, text=True).stdout.split()
    for window in found:
        if window in other_than:
            continue
        info = run(["xwininfo", "-id", window], env=env)
        if "IsViewable" in info:
            return window, tuple(int(re.search(rf"^\s*{k}: (\d+)$", info, re.M).group(1)) for k in ("Width", "Height"))
    return None


def settings_window(build):
    if os.geteuid() != 0:
        print("needs root to run xscreensaver-settings as another user with the package's settings (setpriv, unshare)")
        return SKIP
    scratch = tempfile.mkdtemp(prefix="zarnekstyle-settings-")
    os.chmod(scratch, 0o755)
    (deb,) = [os.path.join(build, "deb-test", "one", f) for f in os.listdir(os.path.join(build, "deb-test", "one"))]
    root = os.path.join(scratch, "root")
    run(["dpkg-deb", "--extract", deb, root])
    # xscreensaver-settings reads the descriptions from its own folder only: the system's with the
    # package's, put there in a mount of this test's own.
    config = os.path.join(scratch, "config")
    shutil.copytree(SYSTEM_CONFIG, config)
    shutil.copy(os.path.join(root, "usr/share/xscreensaver/config/zarnekstyle.xml"), config)
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write("mode:\t\tone\nselected:\t0\nprograms:\t\t\\\n\t\t\t\t" + ENTRY + "\t\\n\\\n\n")
    os.chown(home, SETTINGS_USER, SETTINGS_USER)
    os.chown(os.path.join(home, ".xscreensaver"), SETTINGS_USER, SETTINGS_USER)
    as_user = ["setpriv", f"--reuid={SETTINGS_USER}", f"--regid={SETTINGS_USER}", "--clear-groups", "--"]
    title = "XScreenSaver: ZarnekStyle Settings"
    with Xvfb("1280x720x24") as x:
        env = {"HOME": home, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "DISPLAY": x.display}
        log_path = os.path.join(home, "xscreensaver.log")
        log = open(log_path, "w")
        # With xscreensaver running, its settings ask nothing before they show.
        saver = subprocess.Popen(as_user + ["xscreensaver", "-no-splash", "-verbose"], env=env, cwd=home,
                                 stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while "launched xscreensaver-auth" not in open(log_path).read() and time.monotonic() < deadline:
            time.sleep(0.2)
        settings = subprocess.Popen(
            ["unshare", "--mount", "sh", "-c", f'mount --bind "$0" {SYSTEM_CONFIG} && exec "$@"', config, *as_user,
             "xscreensaver-settings"], env=env, cwd=home, stdout=log, stderr=subprocess.STDOUT)
        try:
            main = None
            while main is None and time.monotonic() < deadline + 30:
                main = window_of(x.display, title)
                time.sleep(0.2)
            if check(main, "xscreensaver-settings shows its window, ZarnekStyle chosen"):
                # Its Settings... button, where GTK puts it in a 1280 x 720 screen.
                time.sleep(1)
                subprocess.run(["xdotool", "mousemove", "--window", main[0], "983", "540", "click", "1"],
                               env=env, check=True)
                shown = None
                deadline = time.monotonic() + 30
                while shown is None and time.monotonic() < deadline:
                    shown = window_of(x.display, title, other_than=(main[0],))
                    time.sleep(0.2)
                if check(shown, "Settings... opens ZarnekStyle's settings"):
                    width, height = shown[1]
                    print(f"ZarnekStyle's settings window: {width}x{height} on 1280x720")
                    # Room for a window manager's title bar above it.
                    check(width <= 1280 and height <= 720 - 40, f"the settings window fits 1280x720: {width}x{height}")
        finally:
            for process in (settings, saver):
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
            log.close()
            for pid in processes_of(SETTINGS_USER, home):
                os.kill(pid, signal.SIGKILL)
            if failures:
                subprocess.run(["import", "-display", x.display, "-window", "root",
                                os.path.join(build, "deb-test", "settings-window.png")])
                print(f"its log:\n{open(log_path).read()}\nthe screen: {build}/deb-test/settings-window.png")
    shutil.rmtree(scratch, ignore_errors=True)


def main():
    commands = {"package": (package, 3), "buildpackage": (buildpackage, 3), "installed": (installed, 2),
                "xscreensaver": (xscreensaver, 2), "settings_window": (settings_window, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != commands[sys.argv[1]][1] + 1:
        sys.exit(__doc__)
    function, _ = commands[sys.argv[1]]
    code = function(*map(os.path.abspath, sys.argv[2:]))
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    sys.exit(code or 0)


if __name__ == "__main__":
    main()
