"""The private desktop the benchmark scripts run the application on, and what they read.

A run folder holds everything: Xvfb on a display of its own with openbox and xcompmgr, a
PulseAudio with a null sink, throwaway homes. Every process is started here and stopped by
its own process id. The readers take a process's CPU time, wake-ups and memory from /proc,
and frames from a frame log (the application's QUILLMERE_FRAME_LOG format, which the floor
program writes too).
"""

import os
import shutil
import signal
import subprocess
import sys
import time

SCREEN_W, SCREEN_H = 1920, 1080
# The pill sits at the top centre, 120 wide and 32 tall a few pixels below the edge.
PILL_X, PILL_Y = SCREEN_W // 2, 20
FAR_Y = 700  # well below the open panel (440 tall)
FRAME_BUDGET = 16.7  # ms, one frame at 60 Hz
# A strip inside the open panel (at least 600 x 240 on a pill screen) and below the closed pill.
OPEN_PROBE_W, OPEN_PROBE_TOP, OPEN_PROBE_BOTTOM = 400, 60, 200


def wait_for(seconds, check, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(step)
    return False


def quiet(cmd, env):
    return subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def stop_pid(pid):
    """SIGTERM, then SIGKILL after 5 s, to one process that is not our child."""
    try:
        os.kill(pid, signal.SIGTERM)
        if not wait_for(5, lambda: not alive(pid)):
            os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def stop_child(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


class Session:
    """A run folder and the processes started in it, stopped in reverse order."""

    def __init__(self, run_dir, name):
        self.run = run_dir
        self.name = name
        self.procs = []  # (name, Popen)
        self.pids = []   # processes that are not our children (an application under dbus-run-session)
        self.env = dict(os.environ)

    def fail(self, text):
        sys.exit(f"{self.name}: {text}")

    def start(self, name, cmd, env=None, stdout=None, stderr=subprocess.STDOUT, **kw):
        """Starts a process; its output goes to <name>.log in the run folder unless `stdout`
        says otherwise."""
        if stdout is None:
            stdout = open(os.path.join(self.run, f"{name}.log"), "ab")
        p = subprocess.Popen(cmd, env=env or self.env, stdout=stdout, stderr=stderr,
                             stdin=subprocess.DEVNULL, **kw)
        self.procs.append((name, p))
        return p

    def stop(self, p):
        stop_child(p)
        self.procs = [(n, q) for n, q in self.procs if q is not p]

    def stop_all(self):
        for pid in reversed(self.pids):
            stop_pid(pid)
        self.pids = []
        for _, p in reversed(self.procs):
            stop_child(p)
        self.procs = []


def setup_env(session):
    env = session.env
    home = os.path.join(session.run, "home")
    runtime = os.path.join(session.run, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    for var in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"):
        env.pop(var, None)
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, QT_SCALE_FACTOR="1")


def start_desktop(session):
    r, w = os.pipe()
    session.start("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                           "-nolisten", "tcp"], pass_fds=(w,))
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            session.fail("Xvfb did not start (see xvfb.log in the run folder)")
        number += chunk
    os.close(r)
    session.env["DISPLAY"] = ":" + number.decode().strip()
    env = session.env

    session.start("openbox", ["openbox"])
    if not wait_for(10, lambda: b"window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True).stdout):
        session.fail("openbox did not start")
    session.start("xcompmgr", ["xcompmgr"])
    if shutil.which("pulseaudio"):
        session.start("pulse", ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                                "--load=module-native-protocol-unix",
                                "--load=module-null-sink sink_name=bench_sink"])
        if not wait_for(10, lambda: quiet(["pactl", "info"], env)):
            print(f"{session.name}: PulseAudio did not start; going on without sound", flush=True)


class App:
    """A running application: its own pid, its output file and the dbus-run-session above it."""

    def __init__(self, pid, out_file, wrapper):
        self.pid = pid
        self.out_file = out_file
        self.wrapper = wrapper


def start_app(session, app, name, env, timeout=60):
    """Starts the application under a private session bus with `env` and waits for
    "Quillmere ready" on its output."""
    pid_file = os.path.join(session.run, f"{name}.pid")
    out_file = os.path.join(session.run, f"{name}.log")
    # The shell records its own pid, then becomes the application: that pid is the app's.
    wrapper = session.start(name, ["dbus-run-session", "--", "sh", "-c", f'echo $$ > "{pid_file}"; exec "{app}"'],
                            env=env)

    def ready():
        return os.path.exists(out_file) and b"Quillmere ready" in open(out_file, "rb").read()
    if not wait_for(timeout, ready):
        session.fail(f"the application did not say it was ready; see {out_file} (--keep)")
    pid = int(open(pid_file).read().strip())
    session.pids.append(pid)
    return App(pid, out_file, wrapper)


def stop_app(session, app):
    # The application is a grandchild (under dbus-run-session): stop it by its own pid; the
    # bus and dbus-run-session go away with it.
    stop_pid(app.pid)
    session.pids = [p for p in session.pids if p != app.pid]
    session.stop(app.wrapper)


def cpu_seconds(pid):
    """User and system time of the whole process, ended threads included (clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_mb(pid):
    """RSS, PSS and the private part (what no other process maps) in MB. PSS divides each
    shared page between every process that maps it, other programs' included."""
    rollup = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            head = line.split()
            if len(head) >= 2 and head[0].endswith(":"):
                rollup[head[0][:-1]] = int(head[1])
    private = rollup.get("Private_Clean", 0) + rollup.get("Private_Dirty", 0)
    return rollup.get("Rss", 0) / 1024, rollup.get("Pss", 0) / 1024, private / 1024


def thread_times(pid):
    """Per live thread: (name, ns on CPU, times scheduled in, voluntary context switches).
    Finer than clock ticks; threads that end during a stretch drop out."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns, _, runs = f.read().split()[:3]
            sleeps = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        sleeps = int(line.split()[1])
            threads[tid] = (name, int(ns), int(runs), sleeps)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return threads


def busiest_threads(before, after, seconds, top=3):
    rows = []
    for tid, (name, ns, runs, _) in after.items():
        _, ns0, runs0, _ = before.get(tid, (name, 0, 0, 0))
        if ns > ns0:
            rows.append(((ns - ns0) / 1e6, (runs - runs0) / seconds, name, tid))
    return sorted(rows, reverse=True)[:top]


def memory_by_mapping(pid, top):
    """The largest resident shares of the process by what is mapped: library path or [anon]."""
    totals = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if not head:
                continue
            if not head[0].endswith(":"):
                path = head[5] if len(head) > 5 else "[anon]"
                name = os.path.basename(path) if path.startswith("/") else path
            elif head[0] in ("Rss:", "Pss:"):
                rss, pss = totals.get(name, (0, 0))
                totals[name] = (rss + int(head[1]), pss) if head[0] == "Rss:" else (rss, pss + int(head[1]))
    ranked = sorted(totals.items(), key=lambda kv: kv[1][1], reverse=True)
    return [(n, r / 1024, p / 1024) for n, (r, p) in ranked[:top]]


class Usage:
    """What one process spends over a stretch: started on construction, read by finish()."""

    def __init__(self, pid, frame_log=None):
        self.pid = pid
        self.frame_log = frame_log
        self.threads = thread_times(pid)
        self.cpu = cpu_seconds(pid)
        self.start = time.monotonic()
        self.start_ms = now_ms()

    def finish(self):
        wall = time.monotonic() - self.start
        end_ms = now_ms()
        cpu = cpu_seconds(self.pid) - self.cpu
        threads = thread_times(self.pid)
        fine = sum(t[1] for t in threads.values()) - sum(
            self.threads[tid][1] for tid in threads if tid in self.threads)
        # Each voluntary switch is a sleep, ended by one wake-up.
        sleeps = {tid: t[3] - self.threads.get(tid, (None, 0, 0, 0))[3] for tid, t in threads.items()}
        frames = [t for t, *_ in read_frames(self.frame_log) if self.start_ms <= t <= end_ms] \
            if self.frame_log else []
        return {
            "seconds": wall,
            "cpu": 100.0 * cpu / wall,
            "cpu_fine": 100.0 * fine / 1e9 / wall,
            "wakeups": sum(sleeps.values()),
            "gui_wakeups": sleeps.get(str(self.pid), 0),
            "threads": len(threads),
            "busiest": busiest_threads(self.threads, threads, wall),
            "frames": len(frames),
        }


def read_frames(frame_log):
    """(epoch ms, window serial, interval ms or None, the frame's own time in ms or None) per
    swapped frame."""
    frames = []
    if frame_log and os.path.exists(frame_log):
        with open(frame_log) as f:
            for line in f:
                parts = line.split()
                if len(parts) in (3, 4):
                    number = lambda text: None if text == "-" else float(text)
                    frames.append((int(parts[0]), parts[1], number(parts[2]),
                                   number(parts[3]) if len(parts) == 4 else None))
    return frames


def intervals_between(frames, start_ms, end_ms):
    # Only intervals whose both frames fall inside the stretch: the first frame after a quiet
    # spell measures the quiet, not the animation.
    return [ms for t, _, ms, _ in frames
            if ms is not None and start_ms <= t - ms and t <= end_ms]


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    k = (len(sorted_values) - 1) * p / 100.0
    lo, hi = int(k), min(int(k) + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (k - lo)


def stretch_stats(frames, start_ms, end_ms):
    """Intervals inside the stretch, the delay to its first frame, how long frames kept
    coming, when the slowest one ended (ms after the move), and each frame's own time."""
    inside = [(t, ms) for t, _, ms, _ in frames if start_ms <= t <= end_ms]
    values = intervals_between(frames, start_ms, end_ms)
    works = [work for t, _, _, work in frames if start_ms <= t <= end_ms and work is not None]
    if not inside:
        return values, None, None, None, works
    first, last = inside[0][0], inside[-1][0]
    counted = [(ms, t) for t, ms in inside if ms is not None and start_ms <= t - ms]
    worst_at = max(counted)[1] - start_ms if counted else None
    return values, first - start_ms, last - first, worst_at, works


def panel_shot(env, path):
    """A screenshot of the panel's part of the screen, kept at `path`, and what it shows:
    (share of dark pixels inside the open panel, away from the pill; amber pixels). The
    open panel is black there and the closed notch leaves the desktop's grey; the amber is
    the colour of things waiting for the user (an approval's headline)."""
    if not shutil.which("import") or not shutil.which("convert"):
        return None, None
    x, w = SCREEN_W // 2 - OPEN_PROBE_W // 2, OPEN_PROBE_W
    if subprocess.run(["import", "-window", "root", "-crop", f"{w}x{OPEN_PROBE_BOTTOM}+{x}+0", "+repage", path],
                      env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        return None, None

    def figure(*ops):
        out = subprocess.run(["convert", path, *ops, "info:"], capture_output=True, text=True).stdout
        return float(out) if out.strip() else None
    dark = figure("-crop", f"{w}x{OPEN_PROBE_BOTTOM - OPEN_PROBE_TOP}+0+{OPEN_PROBE_TOP}", "+repage",
                  "-colorspace", "gray", "-threshold", "15%", "-format", "%[fx:1-mean]")
    amber = figure("-fuzz", "10%", "-fill", "white", "-opaque", "rgb(255,176,64)", "-fill", "black", "+opaque",
                   "white", "-format", "%[fx:round(mean*w*h)]")
    return dark, amber


def now_ms():
    return int(time.time() * 1000)


def hover_and_leave(env, frame_log, hover_delay, settle):
    """Moves the pointer onto the pill, waits for the open, moves it away, waits for the
    close; returns stretch_stats of the open and of the close."""
    xdo = lambda *args: subprocess.run(["xdotool", *map(str, args)], env=env, check=True)
    # A warp makes no raw motion event; XTest relative moves do. Warp below the panel, then
    # move in relatively so the application sees the pointer arrive.
    xdo("mousemove", PILL_X, FAR_Y)
    time.sleep(1.0)
    xdo("mousemove_relative", "--", 0, 1)
    time.sleep(0.5)

    enter = now_ms()
    xdo("mousemove_relative", "--", 0, PILL_Y - FAR_Y - 1)
    time.sleep(hover_delay + settle)
    leave = now_ms()
    xdo("mousemove_relative", "--", 0, FAR_Y - PILL_Y)
    time.sleep(settle)
    done = now_ms()

    frames = read_frames(frame_log)
    return stretch_stats(frames, enter, leave), stretch_stats(frames, leave, done)
