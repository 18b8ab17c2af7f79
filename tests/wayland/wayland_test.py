#!/usr/bin/env python3
"""The real zarnekstyle on a private headless sway, driven and read from outside.

Each case starts its own sway (wlroots' headless back end, pixman renderer) as an unprivileged
user, since sway refuses root: uid 4731 through setpriv when the test runs as root, else the
user the test runs as. Screenshots come from grim (per output, in the output's own pixels), keys
from wtype (a virtual keyboard that the program binds before the key comes: -s 1500), hidden
workspaces and outputs from swaymsg.

usage: wayland_test.py PROGRAM CASE
cases: rain, input, signals, hidden, outputs, scale, fps, fractional (on KWin), weston, refused, measure
Exit code 77 (skipped) only when sway, grim, wtype or swaymsg is not installed.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

USER = 4731  # apart from the xscreensaver tests' users (4711, 4712), which end every process of theirs
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(condition, seconds, step=0.1):
    """The condition's first true value within the time, else None."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value or None
        time.sleep(step)


def cpu_ticks(pid):
    """User and system time of a process so far, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))


class Sway:
    """A headless sway of its own, as an unprivileged user, with the program copied where that user reaches it.

    nested: a sway inside this one instead (wlroots' Wayland back end), whose outputs are windows of
    the outer sway, so that closing one takes an output away, which sway 1.7's headless outputs
    cannot do."""

    def __init__(self, program, outputs=1, nested=None):
        self.outer = nested
        self.as_root = os.geteuid() == 0
        if nested:
            self.scratch, self.runtime, self.program = nested.scratch, nested.runtime, nested.program
        else:
            self.scratch = tempfile.mkdtemp(prefix="zarnekstyle-wayland-")
            os.chmod(self.scratch, 0o755)
            self.runtime = os.path.join(self.scratch, "run")
            os.mkdir(self.runtime, 0o700)
            if self.as_root:
                os.chown(self.runtime, USER, USER)
            self.program = os.path.join(self.scratch, "zarnekstyle")
            shutil.copy(program, self.program)
            os.chmod(self.program, 0o755)
        cfg = os.path.join(self.scratch, "nested.cfg" if nested else "sway.cfg")
        with open(cfg, "w") as f:
            f.write("default_border none\nfocus_follows_mouse no\n")
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.scratch, "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8"}
        self.log = open(os.path.join(self.scratch, "nested.log" if nested else "sway.log"), "w")
        env = dict(self.env, WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        if nested:
            env.update(WLR_BACKENDS="wayland", WLR_WL_OUTPUTS=str(outputs), WAYLAND_DISPLAY=nested.env["WAYLAND_DISPLAY"])
        else:
            env.update(WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS="0")
        before = set(os.listdir(self.runtime))
        self.sway = subprocess.Popen(self.user() + ["sway", "-c", cfg], env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT, cwd=self.scratch)
        new = lambda prefix: [n for n in set(os.listdir(self.runtime)) - before
                              if n.startswith(prefix) and not n.endswith(".lock")]
        ipc = wait_for(lambda: new("sway-ipc."), 30)
        display = wait_for(lambda: new("wayland-"), 30)
        if not ipc or not display:
            raise RuntimeError("sway did not start: " + open(self.log.name).read())
        self.env.update(SWAYSOCK=os.path.join(self.runtime, ipc[0]), WAYLAND_DISPLAY=display[0])
        self.programs = []
        # Outputs of 1920 x 1080, HEADLESS-1 on: sway 1.7 can neither change a headless output's
        # mode nor take one away.
        wait_for(lambda: self.msg("-t", "get_version"), 10)
        for _ in range(0 if nested else outputs):
            self.msg("create_output")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for p in self.programs:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.sway.terminate()
        try:
            self.sway.wait(10)
        except subprocess.TimeoutExpired:
            self.sway.kill()
            self.sway.wait()
        self.log.close()
        if not self.outer:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def user(self):
        return ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups", "--"] if self.as_root else []

    def run(self, *command, **kw):
        return subprocess.run(self.user() + list(command), env=self.env, capture_output=True, cwd=self.scratch, **kw)

    def msg(self, *words):
        return json.loads(self.run("swaymsg", "-r", *words).stdout or "null")

    def outputs(self):
        """The active outputs by name: their logical rectangles and scales."""
        return {o["name"]: o for o in self.msg("-t", "get_outputs") if o.get("active")}

    def start(self, *args, env=None):
        errors = open(os.path.join(self.scratch, f"errors-{len(self.programs)}"), "w+")
        p = subprocess.Popen(self.user() + [self.program, *args], env=dict(self.env, **(env or {})),
                             stdout=subprocess.DEVNULL, stderr=errors, cwd=self.scratch)
        p.errors = errors
        self.programs.append(p)
        return p

    def shot(self, output):
        """The output's pixels: (width, height, RGB bytes)."""
        ppm = self.run("grim", "-t", "ppm", "-o", output, "-").stdout
        header = ppm.split(b"\n", 3)
        if len(header) < 4 or header[0] != b"P6":
            return 0, 0, b""
        w, h = map(int, header[1].split())
        return w, h, header[3]

    def green(self, output, part=None):
        """Pixels of the rain's green in (a part x0, y0, x1, y1 of) an output, every second one counted."""
        w, h, px = self.shot(output)
        x0, y0, x1, y1 = part or (0, 0, w, h)
        count = 0
        for y in range(y0, min(y1, h), 2):
            row = px[y * w * 3:(y + 1) * w * 3]
            for x in range(x0, min(x1, w), 2):
                r, g, b = row[3 * x:3 * x + 3]
                count += g > 60 and g > r + 30 and g > b + 30
        return count

    def wait_rain(self, outputs, seconds=30):
        return wait_for(lambda: all(self.green(o) > 50 for o in outputs), seconds, 0.3)


def ended(p, seconds):
    try:
        return p.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


def errors_of(p):
    p.errors.seek(0)
    return p.errors.read()


def rain(program):
    """Two outputs, each with rain of its own pixels; SIGTERM ends it with 0."""
    with Sway(program, 2) as sway:
        outputs = sorted(sway.outputs())
        check(len(outputs) == 2, f"two outputs: {outputs}")
        for mode in ("span", "each", "main"):
            p = sway.start("-monitors", mode)
            if mode == "main":
                shown = sway.wait_rain(outputs[:1])
                check(shown and sway.green(outputs[1]) == 0, f"-monitors main: rain on {outputs[0]} only")
            else:
                check(sway.wait_rain(outputs), f"-monitors {mode}: rain on every output")
            windows = [n for n in walk(sway.msg("-t", "get_tree")) if n.get("app_id") == "zarnekstyle"]
            check(len(windows) == 2 and all(n.get("fullscreen_mode") == 1 for n in windows),
                  f"a full-screen window on each output: {[(n.get('rect'), n.get('fullscreen_mode')) for n in windows]}")
            p.send_signal(signal.SIGTERM)
            check(ended(p, 5) == 0, f"SIGTERM ends it with 0 ({p.returncode}): {errors_of(p)}")


def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)


def input_ends(program):
    """A key from a virtual keyboard ends it with 0, and fast."""
    with Sway(program) as sway:
        p = sway.start()
        check(sway.wait_rain(["HEADLESS-1"]), "rain")
        started = time.monotonic()
        typed = subprocess.Popen(sway.user() + ["wtype", "-s", "1500", "-k", "space"], env=sway.env, cwd=sway.scratch)
        code = wait_for(lambda: p.poll() is not None, 10, 0.001) and p.returncode
        gone = time.monotonic()
        check(typed.wait(10) == 0 and code == 0, f"a key ends it with 0 ({code}; wtype {typed.returncode})")
        # wtype types 1.5 s after it starts (its own start-up adds to the figure).
        print(f"figure: from the key to the process's end at most {(gone - started - 1.5) * 1000:.0f} ms")


def signals(program):
    """SIGTERM, SIGINT and SIGHUP end it at once with 0; so do a close from the compositor and its end."""
    with Sway(program) as sway:
        for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            p = sway.start()
            check(sway.wait_rain(["HEADLESS-1"]), "rain")
            sent = time.monotonic()
            p.send_signal(s)
            code = ended(p, 5)
            late = (time.monotonic() - sent) * 1000
            check(code == 0, f"{s.name} ends it with 0 ({code})")
            print(f"figure: from {s.name} to the process's end {late:.0f} ms")
        # The compositor closing its window ends the run with 0.
        p = sway.start()
        check(sway.wait_rain(["HEADLESS-1"]), "rain")
        sway.msg("[app_id=zarnekstyle]", "kill")
        check(ended(p, 5) == 0, f"the compositor closing the window ends it with 0 ({p.returncode})")
        # The compositor going away ends the run too, with 0.
        p = sway.start()
        check(sway.wait_rain(["HEADLESS-1"]), "rain")
        sway.sway.terminate()
        check(ended(p, 10) == 0, f"the compositor's end ends it with 0 ({p.returncode}): {errors_of(p)}")


def hidden(program):
    """Another workspace hides it: no frame is asked for, it rests and takes no CPU; shown again, it rains."""
    with Sway(program) as sway:
        p = sway.start()
        check(sway.wait_rain(["HEADLESS-1"]), "rain")
        sway.msg("workspace", "2")
        check(wait_for(lambda: sway.green("HEADLESS-1") == 0, 10), "the workspace hides the rain")
        time.sleep(1)  # two periods without a frame asked for, and the rest begins
        before = cpu_ticks(p.pid)
        time.sleep(5)
        used = cpu_ticks(p.pid) - before
        hz = os.sysconf("SC_CLK_TCK")
        check(used <= 2, f"hidden: {used * 1000 // hz} ms of CPU over 5 s")
        print(f"figure: CPU while hidden {used * 1000 // hz} ms over 5 s")
        sway.msg("workspace", "1")
        # The compositor shows the last picture again at once; then the rain goes on from it.
        check(sway.wait_rain(["HEADLESS-1"]), "shown again, the rain is there")
        last = sway.shot("HEADLESS-1")
        check(wait_for(lambda: sway.shot("HEADLESS-1") != last, 10), "and falls again")
        p.send_signal(signal.SIGTERM)
        check(ended(p, 5) == 0, f"SIGTERM ends it with 0 ({p.returncode}): {errors_of(p)}")


def crisp(sway, output):
    """The share of 2 x 2 blocks with rain that are not one colour: near 0 when the compositor doubled every pixel."""
    w, h, px = sway.shot(output)
    blocks = mixed = 0
    for y in range(0, h - 1, 2):
        for x in range(0, w - 1, 2):
            quad = [px[3 * ((y + j) * w + x + i):3 * ((y + j) * w + x + i) + 3] for j in (0, 1) for i in (0, 1)]
            if max(q[1] for q in quad) > 60:
                blocks += 1
                mixed += len(set(quad)) > 1
    return mixed / blocks if blocks else 0


def outputs_followed(program):
    """Outputs added, moved, scaled and removed during a run: each is followed."""
    with Sway(program) as sway:
        p = sway.start()
        check(sway.wait_rain(["HEADLESS-1"]), "rain on the first output")
        sway.msg("create_output")
        check(sway.wait_rain(["HEADLESS-1", "HEADLESS-2"]), "an output added gets rain")
        sway.msg("output", "HEADLESS-2", "scale", "2")
        check(wait_for(lambda: sway.outputs()["HEADLESS-2"]["scale"] == 2, 10), "sway scaled HEADLESS-2")
        # The window now asks for 960 x 540 logical pixels: rain in the output's last quarter shows a
        # buffer of its 1920 x 1080 pixels, and single-pixel detail shows that nothing stretched it.
        check(wait_for(lambda: sway.green("HEADLESS-2", (1440, 810, 1920, 1080)) > 20 and crisp(sway, "HEADLESS-2") > 0.5,
                       20, 0.5), "a scaled output keeps rain in its own pixels, not stretched")
        sway.msg("output", "HEADLESS-2", "pos", "0", "0")
        sway.msg("output", "HEADLESS-1", "pos", "960", "0")
        check(wait_for(lambda: sway.outputs()["HEADLESS-1"]["rect"]["x"] == 960, 10), "sway moved the outputs")
        check(sway.wait_rain(["HEADLESS-1", "HEADLESS-2"]) and p.poll() is None, "outputs moved: rain on both")
        p.send_signal(signal.SIGTERM)
        check(ended(p, 5) == 0, f"SIGTERM ends it with 0 ({p.returncode}): {errors_of(p)}")
        # Taken away and added: a sway inside this one, whose outputs are windows that can close.
        with Sway(program, 2, nested=sway) as inner:
            p = inner.start("-monitors", "each")
            check(inner.wait_rain(["WL-1", "WL-2"]), "rain on both outputs of the nested sway")
            sway.msg('[title="wlroots - WL-2"]', "kill")
            check(wait_for(lambda: list(inner.outputs()) == ["WL-1"], 10), "the nested sway lost WL-2")
            inner.msg("create_output")
            check(wait_for(lambda: sorted(inner.outputs()) == ["WL-1", "WL-3"], 10), "and gained WL-3")
            check(inner.wait_rain(["WL-1", "WL-3"]) and p.poll() is None,
                  "an output removed and one added during the run: rain on both")
            p.send_signal(signal.SIGTERM)
            check(ended(p, 5) == 0, f"SIGTERM ends it with 0 ({p.returncode}): {errors_of(p)}")


def cells_of(sway, output, cell):
    """Whether glyphs sit in cells `cell` pixels wide: a glyph leaves the first column of its cell
    dark, so one column in every `cell` stays dark under a dense rain."""
    w, h, px = sway.shot(output)
    columns = [0] * w
    for y in range(0, h, 2):
        row = px[y * w * 3:(y + 1) * w * 3]
        for x in range(w):
            r, g, b = row[3 * x:3 * x + 3]
            columns[x] += g > 60 and g > r + 30 and g > b + 30
    return sum(columns) > 3000 and any(sum(columns[phase::cell]) == 0 for phase in range(cell))


def scale_with_display(program):
    """-scale-with-display takes each output's scale, also a new one during the run; without it the
    glyphs keep their pixels."""
    with Sway(program, 2) as sway:
        sway.msg("output", "HEADLESS-2", "scale", "2")
        dense = ["-volume", "300", "-letter-width", "16", "-letter-height", "16", "-monitors", "each"]
        p = sway.start(*dense, "-scale-with-display")
        check(wait_for(lambda: cells_of(sway, "HEADLESS-1", 16) and cells_of(sway, "HEADLESS-2", 32)
                       and not cells_of(sway, "HEADLESS-2", 16), 20, 0.5),
              "cells of 16 pixels at scale 1, of 32 at scale 2")
        sway.msg("output", "HEADLESS-1", "scale", "2")
        check(wait_for(lambda: cells_of(sway, "HEADLESS-1", 32) and not cells_of(sway, "HEADLESS-1", 16), 20, 0.5),
              "a new scale during the run: cells of 32 pixels")
        p.send_signal(signal.SIGTERM)
        check(ended(p, 5) == 0, "SIGTERM ends it with 0")
        p = sway.start(*dense)
        check(wait_for(lambda: cells_of(sway, "HEADLESS-2", 16), 20, 0.5), "without it, cells of 16 pixels at scale 2")
        p.send_signal(signal.SIGTERM)
        check(ended(p, 5) == 0, "SIGTERM ends it with 0")


def fps(program):
    """-fps: white text on a black box in the lower left corner of every output."""
    with Sway(program, 2) as sway:
        p = sway.start("-fps")

        def white(output):
            w, h, px = sway.shot(output)
            return sum(1 for y in range(h - 40, h) for x in range(0, 120)
                       if px[3 * (y * w + x):3 * (y * w + x) + 3] == b"\xff\xff\xff")

        check(wait_for(lambda: white("HEADLESS-1") > 30 and white("HEADLESS-2") > 30, 20, 0.5),
              "the frame rate's text in the lower left corner of each output")
        p.send_signal(signal.SIGTERM)
        check(ended(p, 5) == 0, "SIGTERM ends it with 0")


def fractional(program):
    """KWin's virtual back end at scale 1.5 offers wp_fractional_scale_v1: the buffers have the output's
    physical pixels (2880 x 1620 for 1920 x 1080 logical ones), shown through the viewport at the
    logical size, at buffer scale 1. KWin has no screenshot protocol: the program's own protocol
    log says what it committed."""
    if not shutil.which("kwin_wayland"):
        print("skipped: kwin_wayland not installed (scripts/install-deps.sh installs kwin-wayland)")
        sys.exit(77)
    with Sway(program) as sway:  # for its scratch folder, runtime folder and user
        home = os.path.join(sway.scratch, "kwin-home")
        os.mkdir(home)
        if sway.as_root:
            os.chown(home, USER, USER)
        # A copy without the file capabilities Debian gives kwin_wayland, which a container's
        # bounding set may refuse to an unprivileged user.
        kwin = os.path.join(sway.scratch, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        env = dict(sway.env, HOME=home)
        env.pop("WAYLAND_DISPLAY")
        log = open(os.path.join(sway.scratch, "kwin.log"), "w")
        compositor = subprocess.Popen(sway.user() + [kwin, "--virtual", "--width", "1920", "--height", "1080",
                                                     "--scale", "1.5", "--socket", "zarnek-kwin", "--no-lockscreen"],
                                      env=env, stdout=log, stderr=subprocess.STDOUT, cwd=sway.scratch)
        try:
            if not check(wait_for(lambda: os.path.exists(os.path.join(sway.runtime, "zarnek-kwin")), 30),
                         "KWin started"):
                return
            time.sleep(1)
            p = sway.start("-wayland", env={"WAYLAND_DISPLAY": "zarnek-kwin", "WAYLAND_DEBUG": "client"})

            def committed():
                log = errors_of(p)
                return ("create_buffer(new id wl_buffer" in log and ", 0, 2880, 1620, 11520, 1)" in log
                        and "wp_viewport" in log and ".set_destination(1920, 1080)" in log
                        and ".set_buffer_scale(1)" in log and "preferred_scale(180)" in log
                        and log.count("wl_surface") > 20)

            check(wait_for(committed, 20, 0.5), "at scale 1.5: 2880 x 1620 buffers shown at 1920 x 1080, unstretched")
            check(".set_buffer_scale(2)" not in errors_of(p), "never the integer scale the output rounds up to")
            p.send_signal(signal.SIGTERM)
            check(ended(p, 5) == 0, "SIGTERM ends it with 0")
        finally:
            compositor.terminate()
            try:
                compositor.wait(10)
            except subprocess.TimeoutExpired:
                compositor.kill()
                compositor.wait()
            log.close()


def weston(program):
    """A second compositor: weston's headless back end has xdg-shell but neither a virtual keyboard
    nor a screenshot its clients may take, so the program's own protocol log says that it drew:
    frames committed at its pace and the compositor's frame callbacks answered; SIGTERM ends it."""
    if not shutil.which("weston"):
        print("skipped: weston not installed (scripts/install-deps.sh installs it)")
        sys.exit(77)
    with Sway(program) as sway:  # for its scratch folder, runtime folder and user
        env = dict(sway.env)
        env.pop("WAYLAND_DISPLAY")
        log = open(os.path.join(sway.scratch, "weston.log"), "w")
        compositor = subprocess.Popen(sway.user() + ["weston", "--backend=headless-backend.so", "--width=1280",
                                                     "--height=720", "--socket=zarnek-weston", "--use-pixman"],
                                      env=env, stdout=log, stderr=subprocess.STDOUT, cwd=sway.scratch)
        try:
            if not check(wait_for(lambda: os.path.exists(os.path.join(sway.runtime, "zarnek-weston")), 30),
                         "weston started"):
                return
            p = sway.start(env={"WAYLAND_DISPLAY": "zarnek-weston", "WAYLAND_DEBUG": "client"})
            drawn = lambda: (errors_of(p).count("-> wl_shm_pool@") >= 1 and errors_of(p).count(".commit()") > 20
                             and errors_of(p).count("wl_callback@") > 20)
            check(wait_for(drawn, 20, 0.5), "frames committed in its buffers, the compositor asking for them")
            p.send_signal(signal.SIGTERM)
            check(ended(p, 5) == 0, f"SIGTERM ends it with 0 ({p.returncode})")
        finally:
            compositor.terminate()
            try:
                compositor.wait(10)
            except subprocess.TimeoutExpired:
                compositor.kill()
                compositor.wait()
            log.close()


def refused(program):
    """-wayland with an X window or display is refused in one line; a missing compositor is named."""
    for args in (["-wayland", "-root"], ["-window-id", "7", "-wayland"], ["-wayland", "-display", ":0"]):
        r = subprocess.run([program, *args], capture_output=True, text=True, env={"PATH": "/usr/bin:/bin"})
        check(r.returncode == 1 and r.stderr.count("\n") == 1 and "-wayland:" in r.stderr,
              f"{args} refused in one line: {r.returncode} {r.stderr!r}")
    with tempfile.TemporaryDirectory() as runtime:
        r = subprocess.run([program], capture_output=True, text=True,
                           env={"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "nowhere-9"})
        check(r.returncode == 1 and r.stderr == 'zarnekstyle: cannot connect to the Wayland display "nowhere-9"\n',
              f"no compositor: {r.returncode} {r.stderr!r}")


# The digits of the -fps text's bitmap (wayland/FpsText.cpp), five dots a row, to read the figure back.
DIGITS = {(0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E): "0", (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E): "1",
          (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F): "2", (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E): "3",
          (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02): "4", (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E): "5",
          (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E): "6", (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08): "7",
          (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E): "8", (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C): "9",
          (0, 0, 0, 0, 0, 0x0C, 0x0C): ".", (0, 0, 0, 0, 0, 0, 0): " "}


def read_fps(sway, output):
    """The -fps figure in the lower left corner of an output at scale 1, or None."""
    w, h, px = sway.shot(output)
    left, top = 10 + 1, h - 10 - 9 + 1  # the box 10 pixels from the corner, its edge a dot wide
    text = ""
    for index in range(5, 10):  # "FPS: " and five characters of the figure
        rows = tuple(sum(1 << (4 - c) for c in range(5)
                         if px[3 * ((top + r) * w + left + 6 * index + c)] == 255) for r in range(7))
        text += DIGITS.get(rows, "?")
    try:
        return float(text)
    except ValueError:
        return None


def measure(program):
    """Figures (not a test): CPU at the defaults on 1920 x 1080 under sway and, in the same minutes, on
    Xvfb through the X11 host, with each display server's share apart; peak memory; CPU while the
    workspace is hidden and while a locker is above the rain, over 10 s; the densest 4K period."""
    hz = os.sysconf("SC_CLK_TCK")
    share = lambda ticks, seconds: f"{100 * ticks / hz / seconds:.2f}%"
    with Sway(program) as sway:
        p = sway.start()
        # The X11 host beside it, on a 1920 x 1080 Xvfb of its own.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = ":" + xvfb.stdout.readline().decode().strip()
        x = subprocess.Popen([program, "-x11"], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                             stderr=subprocess.DEVNULL)
        try:
            sway.wait_rain(["HEADLESS-1"])
            time.sleep(10)
            pids = {"wayland": p.pid, "sway": sway.sway.pid, "x11": x.pid, "xvfb": xvfb.pid}
            before = {k: cpu_ticks(v) for k, v in pids.items()}
            time.sleep(60)
            used = {k: cpu_ticks(v) - before[k] for k, v in pids.items()}
            if not check(p.poll() is None and x.poll() is None, "both ran throughout"):
                print(errors_of(p), p.returncode, x.returncode)
            print(f"figure: 1920x1080 defaults, the same 60 s: zarnekstyle on sway {share(used['wayland'], 60)} of a "
                  f"core (sway {share(used['sway'], 60)}), on Xvfb {share(used['x11'], 60)} (Xvfb "
                  f"{share(used['xvfb'], 60)}); peak memory on sway {peak_kib(p.pid) // 1024} MiB, on Xvfb "
                  f"{peak_kib(x.pid) // 1024} MiB")
        finally:
            x.kill()
            x.wait()
            xvfb.terminate()
            xvfb.wait()
        sway.msg("workspace", "2")
        time.sleep(2)
        h0 = cpu_ticks(p.pid)
        time.sleep(10)
        print(f"figure: hidden workspace, 10 s: {(cpu_ticks(p.pid) - h0) * 1000 // hz} ms of CPU")
        sway.msg("workspace", "1")
        sway.wait_rain(["HEADLESS-1"])
        if shutil.which("swaylock"):
            # swaylock 1.7 crashes on a seat without a keyboard: wtype lends one (its key comes
            # after the figure, and it is ended first).
            keyboard = subprocess.Popen(sway.user() + ["wtype", "-s", "60000", "x"], env=sway.env, cwd=sway.scratch)
            time.sleep(1.5)
            lock = subprocess.Popen(sway.user() + ["swaylock", "-c", "203040"], env=sway.env, cwd=sway.scratch,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            locked = wait_for(lambda: sway.green("HEADLESS-1") == 0 and lock.poll() is None, 10)
            time.sleep(2)
            l0 = cpu_ticks(p.pid)
            time.sleep(10)
            print(f"figure: a locker above it (swaylock, {'covering' if locked else 'NOT covering'} the rain), 10 s: "
                  f"{(cpu_ticks(p.pid) - l0) * 1000 // hz} ms of CPU")
            lock.kill()
            lock.wait()
            keyboard.kill()
            keyboard.wait()
        p.send_signal(signal.SIGTERM)
        ended(p, 5)
    # The densest settings the dialog offers, at the default speed (a 100 ms period), at 4K.
    densest = ["-volume", "700", "-letter-width", "4", "-letter-height", "4", "-suka-rate", "0", "-fill-rate", "100",
               "-change-speed", "0"]
    # 4K as four 1920 x 1080 outputs in a square, one rain across them (sway 1.7's headless
    # outputs keep their size).
    with Sway(program, 4) as sway:
        for name, x, y in (("HEADLESS-1", 0, 0), ("HEADLESS-2", 1920, 0), ("HEADLESS-3", 0, 1080),
                           ("HEADLESS-4", 1920, 1080)):
            sway.msg("output", name, "pos", str(x), str(y))
        p = sway.start(*densest)
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "3840x2160x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = ":" + xvfb.stdout.readline().decode().strip()
        x = subprocess.Popen([program, "-x11", *densest], env={"DISPLAY": display, "PATH": "/usr/bin:/bin"},
                             stderr=subprocess.DEVNULL)
        try:
            sway.wait_rain(["HEADLESS-1", "HEADLESS-4"], 60)
            time.sleep(15)
            pids = {"wayland": p.pid, "sway": sway.sway.pid, "x11": x.pid, "xvfb": xvfb.pid}
            before = {k: cpu_ticks(v) for k, v in pids.items()}
            time.sleep(30)
            used = {k: cpu_ticks(v) - before[k] for k, v in pids.items()}
            print(f"figure: densest 4K, the same 30 s: zarnekstyle on sway {share(used['wayland'], 30)} of a core "
                  f"(sway {share(used['sway'], 30)}), on Xvfb {share(used['x11'], 30)} (Xvfb "
                  f"{share(used['xvfb'], 30)}); peak memory on sway {peak_kib(p.pid) // 1024} MiB, on Xvfb "
                  f"{peak_kib(x.pid) // 1024} MiB")
        finally:
            x.kill()
            x.wait()
            xvfb.terminate()
            xvfb.wait()
        # The run's frames per second as -fps draws them (the driver's frames, whatever the
        # compositor shows), read every few seconds.
        p = sway.start(*densest, "-fps")
        sway.wait_rain(["HEADLESS-1", "HEADLESS-4"], 60)
        time.sleep(10)
        rates = []
        for _ in range(8):
            rates.append(read_fps(sway, "HEADLESS-3"))
            time.sleep(3)
        p.send_signal(signal.SIGTERM)
        ended(p, 5)
        periods = [f"{1000 / r:.1f}" for r in rates if r]
        print(f"figure: densest 4K period from -fps, read 8 times 3 s apart: {', '.join(periods)} ms ({rates})")


CASES = {"rain": rain, "input": input_ends, "signals": signals, "hidden": hidden, "outputs": outputs_followed,
         "scale": scale_with_display, "fps": fps, "fractional": fractional, "weston": weston, "refused": refused, "measure": measure}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        sys.exit(__doc__)
    program, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = [t for t in ("sway", "swaymsg", "grim", "wtype") if not shutil.which(t)]
    if missing and case != "refused":
        print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps.sh installs them)")
        sys.exit(77)
    CASES[case](program)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
