#!/usr/bin/python3
"""The viewer as a user drives it, end to end: Xvfb with openbox, pelora on a
folder of the sample pictures, keys and mouse strokes from xdotool, and the
window's state read back from the screen (the Xvfb framebuffer file).

Every wait polls the screen or the window manager against a deadline; none
guesses a time. The only pauses are the ones inside a stroke, which give the
stroke library's sampling timer the pace of a hand on a mouse.

usage: xvfb_smoke.py BIN_DIR SOURCE_DIR
Screenshots are written to $PELORA_RENDER_DIR when it names a folder, else
to the temporary folder, which is removed at the end unless the run failed.
"""
import mmap
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image

DEADLINE = 20.0  # seconds for any one wait; a healthy run needs a fraction
PICTURES = ["harbour-intel.jpg", "meadow-motorola.jpg", "portrait-turned.jpg", "plain-no-exif.jpg",
            "grey-ramp.png", "stripes.tif"]


class Failure(Exception):
    pass


class Screen:
    """The framebuffer of an Xvfb started with -fbdir: an XWD file."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        field = struct.unpack(">25I", self.map[:100])
        header, self.width, self.height = field[0], field[4], field[5]
        self.bytes_per_line, colours, lsb_first = field[12], field[19], field[7] == 0
        if field[11] != 32:
            raise Failure("the screen must be 32 bits a pixel (depth 24)")
        self.offset = header + colours * 12
        self.raw_mode = "BGRX" if lsb_first else "XRGB"

    def image(self):
        data = self.map[self.offset:self.offset + self.bytes_per_line * self.height]
        return Image.frombuffer("RGBX", (self.width, self.height), data, "raw", self.raw_mode,
                                self.bytes_per_line, 1).convert("RGB")

    def region(self, box):
        return self.image().crop(box).tobytes()


def run(*args, env, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=DEADLINE)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)}: {result.stderr.strip()}")
    return result.stdout


def poll(what, test, deadline=DEADLINE, every=0.03):
    end = time.monotonic() + deadline
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(every)


class Smoke:
    def __init__(self, bin_dir, source_dir):
        self.bin_dir, self.source_dir = bin_dir, source_dir
        self.work = tempfile.mkdtemp(prefix="pelora-smoke-")
        self.shots = os.environ.get("PELORA_RENDER_DIR") or os.path.join(self.work, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.processes = []
        self.shot_count = 0

    # --- the desktop ---------------------------------------------------
    def start_desktop(self):
        fb = os.path.join(self.work, "fb")
        os.makedirs(fb)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                                 "-fbdir", fb, "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise Failure("Xvfb did not start")
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, DISPLAY=":" + display, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                        XDG_DATA_HOME=home + "/.local/share", XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                        # Leaks are the unit tests' to find; here the exit code says only how it ended.
                        ASAN_OPTIONS="detect_leaks=0")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.screen = Screen(os.path.join(fb, "Xvfb_screen0"))
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        poll("the window manager",
             lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env, check=False))

    def start_viewer(self, count_before):
        log = open(os.path.join(self.work, f"pelora-{count_before}.log"), "w")
        process = subprocess.Popen([os.path.join(self.bin_dir, "pelora"), self.pictures], env=self.env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        def more_windows():
            found = self.windows()
            return found if len(found) > count_before else None

        windows = poll("a pelora window", more_windows)
        return process, windows

    def windows(self):
        out = run("xdotool", "search", "--onlyvisible", "--name", "Pelora$", env=self.env, check=False)
        return [w for w in out.split()]

    def geometry(self, window):
        out = run("xdotool", "getwindowgeometry", "--shell", window, env=self.env)
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def wm_state(self, window):
        return run("xprop", "-id", window, "WM_STATE", "_NET_WM_STATE", env=self.env, check=False)

    # --- input ---------------------------------------------------------
    def key(self, *keys):
        run("xdotool", "key", "--clearmodifiers", *keys, env=self.env)

    def stroke(self, points):
        """One stroke as one chained xdotool command: press, the recorded
        points at their recorded pace, release, and the pointer away."""
        left, top = self.view[0] + 40 - 100, self.view[1] + 40 - 100
        t0, x0, y0 = points[0]
        chain = ["xdotool", "mousemove", str(left + x0), str(top + y0), "mousedown", "1"]
        last = t0
        for t, x, y in points[1:]:
            chain += ["sleep", f"{(t - last) / 1000:.3f}", "mousemove", str(left + x), str(top + y)]
            last = t
        chain += ["mouseup", "1", "mousemove", "1", "1"]
        run(*chain, env=self.env)

    # --- the screen ----------------------------------------------------
    def settled(self, differs_from=None, equals=None, what="the paint", deadline=DEADLINE, keep=True):
        """The picture area once it has stopped changing (three equal looks),
        and, when asked, differs from or equals a screen seen before."""
        looks = []

        def steady():
            looks.append(self.screen.region(self.view))
            del looks[:-3]
            if len(looks) < 3 or not (looks[0] == looks[1] == looks[2]):
                return None
            now = looks[-1]
            if differs_from is not None and now == differs_from:
                return None
            if equals is not None and now != equals:
                return None
            return now

        try:
            return poll(what, steady, deadline=deadline, every=0.05)
        except Failure:
            if keep:
                self.save("failed")
            raise

    def save(self, name):
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png")
        self.screen.image().save(path)
        return path

    # --- the run -------------------------------------------------------
    def main(self):
        started = time.monotonic()
        self.pictures = os.path.join(self.work, "pictures")
        os.makedirs(self.pictures)
        for name in PICTURES:
            shutil.copy(os.path.join(self.source_dir, "samples", "pictures", name), self.pictures)
        self.start_desktop()
        first, windows = self.start_viewer(0)
        window = windows[0]
        run("xdotool", "windowactivate", "--sync", window, env=self.env)
        x, y, w, h = self.geometry(window)
        # The image view: right of the side panel (355 pixels and the bar),
        # above the status bar.
        self.view = (x + 380, y + 20, x + w - 20, y + h - 60)
        run("xdotool", "mousemove", "1", "1", env=self.env)
        # A photograph has many colours; the empty window has few.
        poll("the first picture", lambda: len(set(Image.frombytes(
            "RGB", (self.view[2] - self.view[0], self.view[3] - self.view[1]),
            self.screen.region(self.view)).getdata())) > 200)
        s0 = self.settled(what="the first picture")
        self.save("first-picture")

        # Keys: stepping, zoom, rotation and back.
        self.key("Right")
        s1 = self.settled(differs_from=s0, what="the next picture")
        self.save("next-picture")
        self.key("Left")
        self.settled(equals=s0, what="the first picture again")
        self.key("plus")
        self.settled(differs_from=s0, what="zoomed in")
        self.save("zoomed-in")
        self.key("asterisk")
        self.settled(equals=s0, what="fitted again")
        self.key("ctrl+Left")
        self.settled(differs_from=s0, what="turned left")
        self.save("turned-left")
        self.key("ctrl+Up")
        self.settled(equals=s0, what="upright again")
        self.key("End")
        s_last = self.settled(differs_from=s0, what="the last picture")
        self.key("Home")
        self.settled(equals=s0, what="the first picture")

        # One stroke of each shape. Each either runs its command, whose
        # result is checked against the screens above, or runs none; the
        # overlay is cleared (Ctrl+L) before the screen is compared.
        strokes = read_strokes(os.path.join(self.source_dir, "samples", "strokes", "shapes.txt"))
        expected = {
            257: ("forward five: the last picture", s_last), 1: ("back five: the first", s0),
            769: ("history back: the last", s_last), 513: ("history forward: the first", s0),
            2: ("zoom in", None), 514: ("zoom out", None), 3: ("zoom to fit", s0),
            1026: ("rotate left", None), 1538: ("rotate right: upright", s0),
            128: ("half turn", None), 1152: ("half turn: upright", s0),
            1027: ("the last picture", s_last), 1795: ("the first picture", s0),
        }
        order = [257, 1, 769, 513, 2, 514, 3, 1026, 1538, 128, 1152, 1027, 1795]
        order += [code for code in strokes if code not in order]
        before = s0
        self.redrawn = []
        for code in order:
            what, after = expected.get(code, ("no command", before))
            # A hand redraws a stroke the viewer did not recognise; so does
            # this run, when the command's screen does not come (a stroke not
            # recognised changes nothing, so drawing it again is safe).
            for attempt in range(3):
                self.stroke(strokes[code])
                self.settled(what=f"the stroke {code}")
                self.save(f"stroke-{code}")
                self.key("ctrl+l")
                last = attempt == 2
                try:
                    if after is None:
                        before = self.settled(differs_from=before, what=f"stroke {code}: {what}",
                                              deadline=DEADLINE if last else 3.0, keep=last)
                    else:
                        before = self.settled(equals=after, what=f"stroke {code}: {what}",
                                              deadline=DEADLINE if last else 3.0, keep=last)
                    break
                except Failure:
                    if last:
                        raise
                    self.redrawn.append(code)
        if before != s0:
            raise Failure("the strokes did not end on the first picture")

        # A right click stops a slide show and opens no menu: the picture the
        # show's first step brought stays, without the show's badge.
        self.key("F5")
        self.settled(differs_from=s0, what="the slide show's first step")
        self.save("slide-show")
        run("xdotool", "mousemove", str(self.view[0] + 100), str(self.view[1] + 100), "click", "3",
            "mousemove", "1", "1", env=self.env)
        self.settled(equals=s1, what="the show stopped, no menu")
        self.save("slide-show-stopped")

        # A second copy, then Line up Pelora windows: both placed, both shown.
        second, windows = self.start_viewer(1)
        self.settled(what="the second copy")
        other = [w for w in windows if w != window][0]
        run("xdotool", "windowactivate", "--sync", other, env=self.env)
        before_line_up = {w: self.geometry(w)[:2] for w in windows}
        # The second copy opened where the line-up puts a second window; the
        # first one moves from its default place onto the circle. The command
        # is enabled by the frame's idle pass once it has counted the second
        # copy, so a key pressed before that pass is refused: press again
        # (lining up twice puts the windows in the same places).
        for attempt in range(5):
            self.key("ctrl+shift+l")
            try:
                poll("the first window moved", lambda: self.geometry(window)[:2] != before_line_up[window],
                     deadline=2.0 if attempt < 4 else DEADLINE)
                break
            except Failure:
                if attempt == 4:
                    self.save("not-lined-up")
                    raise Failure(f"the line-up left the windows at {[self.geometry(w)[:2] for w in windows]} "
                                  f"(from {list(before_line_up.values())})")
        self.save("lined-up")
        # They must stay shown: a late minimise was the fault.
        end = time.monotonic() + 1.0
        while time.monotonic() < end:
            for w in windows:
                state = self.wm_state(w)
                if "Iconic" in state or "HIDDEN" in state:
                    self.save("minimised")
                    raise Failure(f"window {w} was minimised by the line-up")
            time.sleep(0.05)
        if len(self.windows()) != 2:
            raise Failure("a window vanished after the line-up")

        # Both end through Ctrl+Q.
        for w, process in ((other, second), (window, first)):
            run("xdotool", "windowactivate", "--sync", w, env=self.env)
            self.key("ctrl+q")
            poll("pelora to end", lambda: process.poll() is not None)
        again = f"drawn again: {', '.join(map(str, self.redrawn))}" if self.redrawn else "none drawn again"
        kept = f"; screenshots in {self.shots}" if os.environ.get("PELORA_RENDER_DIR") else ""
        print(f"xvfb smoke: keys, {len(strokes)} strokes ({again}), right click and line-up passed in "
              f"{time.monotonic() - started:.1f} s{kept}")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()


def read_strokes(path):
    strokes, code, points = {}, None, []
    with open(path) as text:
        for line in text:
            line = line.strip()
            if line.startswith("# type "):
                code = int(line[len("# type "):].split(":")[0])
                points = []
                strokes[code] = points
            elif line and not line.startswith("#") and code is not None:
                t, x, y = (int(v) for v in line.split())
                points.append((t, x, y))
    return strokes


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 64
    smoke = Smoke(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    try:
        smoke.main()
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"xvfb smoke FAILED: {failure}", file=sys.stderr)
        for name in sorted(os.listdir(smoke.work)):
            if name.endswith(".log"):
                print(f"--- {name}", file=sys.stderr)
                print(open(os.path.join(smoke.work, name)).read()[-3000:], file=sys.stderr)
        print(f"screenshots and logs kept in {smoke.work}", file=sys.stderr)
        return 1
    finally:
        smoke.stop()
    if not os.environ.get("PELORA_RENDER_DIR"):
        shutil.rmtree(smoke.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
