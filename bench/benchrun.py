"""Running the benchmark programs' commands the same honest way.

Every command runs as a whole process: its wall time is taken here, of the
command started on its own; its peak memory is the maximum resident set GNU
time reports for it (and anything it waited for), in one more run of each
side started under GNU time, whose own start (some 0.7 ms) is thus never in
a time. Not the kernel's figure for a child of this process: a child forked
from Python keeps Python's resident set as its high-water mark past its
exec, some 20 MB that are not the program's. A run that exits with another status, writes to
stderr when it should not, or whose output its check rejects is an error that
stops the benchmark; it is never counted as a time. Sides are run in turn,
so that a busy neighbour slows both alike, and each figure is the median of
at least MIN_RUNS runs. What the sides print is compared: the same bytes, or
the same number to a stated tolerance.

  import benchrun as br
  a = br.Side("kzat", [kzat, "g.zat"], cwd=work, check=lambda r: br.digest(work + "/g.hp"))
  b = br.Side("gnuplot", ["gnuplot", "g.gp"], cwd=work, check=...)
  got = br.interleave([a, b])            # {name: Figures}
  got["kzat"].seconds / got["gnuplot"].seconds

Options every benchmark program takes (br.options(argv) removes them):
  --runs=N   runs of each side (at least MIN_RUNS; default MIN_RUNS)
  --quick    one run of each side, to see that the program works: its
             figures are marked as no figures at all
"""
import hashlib
import os
import pty
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

MIN_RUNS = 5
RUNS = MIN_RUNS  # set by options()
QUICK = False


class BenchError(SystemExit):
    """A run that failed or an output that is wrong: the benchmark stops with
    the message on stderr and exit status 1."""

    def __init__(self, message):
        super().__init__(message)


def options(argv):
    """Takes --runs=N and --quick out of argv (a list), sets RUNS and QUICK;
    returns the remaining arguments."""
    global RUNS, QUICK
    rest = []
    for a in argv:
        if a == "--quick":
            QUICK, RUNS = True, 1
        elif a.startswith("--runs="):
            n = int(a.split("=", 1)[1])
            if n < MIN_RUNS:
                raise BenchError(f"--runs={n}: a median needs at least {MIN_RUNS} runs (--quick for one)")
            RUNS = n
        else:
            rest.append(a)
    return rest


def note():
    """The line a table is headed with, saying how its figures were taken."""
    if QUICK:
        return "QUICK: one run of each side, these are no figures"
    return f"medians of {RUNS} interleaved runs of each side, every run's exit status and output checked"


@dataclass
class Run:
    seconds: float  # wall time of the whole process
    max_rss: int  # bytes, the maximum resident set of the process
    cpu: float  # user + system seconds (more than seconds when threads ran)
    stdout: bytes
    stderr: bytes


def _describe(cmd, why, out, err):
    tail = (out[-1500:] + b"\n" + err[-1500:]).decode("utf-8", "replace").strip()
    return f"{' '.join(map(str, cmd))}: {why}" + (f"\n{tail}" if tail else "")


def run(cmd, cwd=None, stdin=None, env=None, status=0, quiet=False, terminal=False, memory=True):
    """Runs cmd (a list) once and returns its Run. stdin is bytes or str to
    feed it (else it reads /dev/null); status the exit status it must end
    with; quiet=True makes anything on stderr an error too. terminal=True
    gives it a pseudo-terminal as standard input and output (what it writes
    there comes back as stdout), as from an interactive shell. memory=False
    starts it on its own, for its time: its Run then has no max_rss."""
    cmd = [str(c) for c in cmd]
    exe = cmd[0] if os.sep in cmd[0] else shutil.which(cmd[0])
    if exe and cwd and not os.path.isabs(exe):
        exe = os.path.join(cwd, exe)  # as the child, started in cwd, finds it
    if not exe or not os.access(exe, os.X_OK):
        raise BenchError(f"{' '.join(cmd)}: cannot run it: no such program")
    with tempfile.NamedTemporaryFile(prefix="benchrun.", suffix=".time") as tf:
        started = [TIME, "-f", "%M", "-o", tf.name, exe] + cmd[1:] if memory else [exe] + cmd[1:]
        if terminal:
            r, code, o, e = _run_in_terminal(started, cwd, env)
        else:
            r, code, o, e = _run_piped(started, cwd, stdin, env)
        with open(tf.name) as f:
            report = f.read().split("\n")
    got = os.waitstatus_to_exitcode(code)
    signal = re.search(r"^Command terminated by signal (\d+)", "\n".join(report), re.M)
    if signal or got < 0:
        raise BenchError(_describe(cmd, f"killed by signal {signal[1] if signal else -got}", o, e))
    if got != status:
        where = " (in a terminal)" if terminal else ""
        raise BenchError(_describe(cmd, f"exit status {got}, expected {status}{where}", o, e))
    if quiet and e:
        raise BenchError(_describe(cmd, "wrote to stderr", b"", e))
    r.max_rss = int(report[-2]) * 1024 if memory else None  # the last line is empty
    r.stdout, r.stderr = o, e
    return r


TIME = "/usr/bin/time"  # GNU time (Debian's package time)


def _run_piped(cmd, cwd, stdin, env):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, tempfile.TemporaryFile() as inp:
        if isinstance(stdin, str):
            stdin = stdin.encode()
        inp.write(stdin or b"")
        inp.seek(0)
        # Outputs go to files, not pipes: nothing here reads while the process
        # runs, so the process never waits for us and wait4 sees it whole.
        start = time.perf_counter()
        try:
            proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=inp, stdout=out, stderr=err)
        except OSError as e:
            raise BenchError(f"{' '.join(cmd)}: cannot run it: {e}")
        _, code, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(code)  # already reaped: keep Popen from waiting
        out.seek(0)
        err.seek(0)
        return Run(seconds, 0, usage.ru_utime + usage.ru_stime, b"", b""), code, out.read(), err.read()


def _run_in_terminal(cmd, cwd, env):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            if cwd:
                os.chdir(cwd)
            os.execve(cmd[0], cmd, env if env is not None else os.environ)
        finally:
            os._exit(127)
    chunks = []
    while True:
        try:
            b = os.read(fd, 65536)
        except OSError:  # EIO: the other side closed
            break
        if not b:
            break
        chunks.append(b)
    _, code, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    os.close(fd)
    return Run(seconds, 0, usage.ru_utime + usage.ru_stime, b"", b""), code, b"".join(chunks), b""


@dataclass
class Side:
    """One command of a comparison. check(run) looks at a finished run (its
    stdout, the files it wrote) and raises BenchError when the output is wrong;
    what it returns is the run's result, which must be the same in every run
    and is what the benchmark compares between sides (steady=False: a result
    that may change, a file holding the time it was made; the last counts).
    prepare() runs before each run, untimed (removing an old output, say)."""
    name: str
    cmd: list
    cwd: str = None
    stdin: object = None
    env: dict = None
    status: int = 0
    quiet: bool = False
    terminal: bool = False
    check: object = None
    prepare: object = None
    steady: bool = True

    def once(self, memory=False):
        if self.prepare:
            self.prepare()
        r = run(self.cmd, self.cwd, self.stdin, self.env, self.status, self.quiet, self.terminal, memory)
        try:
            value = self.check(r) if self.check else None
        except BenchError as e:
            raise BenchError(f"{self.name}: {e}")
        return r, value


@dataclass
class Figures:
    """The runs of one side and their medians."""
    name: str
    runs: list = field(default_factory=list)  # the timed runs
    result: object = None  # what check returned (the same in every run)
    memory_run: object = None  # the run under GNU time

    @property
    def seconds(self):
        return statistics.median(r.seconds for r in self.runs)

    @property
    def max_rss(self):
        return self.memory_run.max_rss

    @property
    def cpu(self):
        return statistics.median(r.cpu for r in self.runs)

    @property
    def last(self):
        return self.runs[-1]


def interleave(sides, runs=None):
    """Runs every Side in turn, runs times each (RUNS by default), and returns
    {name: Figures}. Every other round goes in the opposite order, so that no
    side always runs right after another (a cache it warms, a file it wrote).
    A side whose result differs from one run to the next is an error. One
    more round first runs each side under GNU time for its memory (checked
    like the others, its time not counted)."""
    runs = runs or RUNS
    if runs < MIN_RUNS and not QUICK:
        raise ValueError(f"a median needs at least {MIN_RUNS} runs")
    got = {s.name: Figures(s.name) for s in sides}
    if len(got) != len(sides):
        raise ValueError("two sides have the same name")
    for i in range(runs + 1):
        for s in (sides if i % 2 == 0 else sides[::-1]):
            r, value = s.once(memory=i == 0)
            f = got[s.name]
            if (f.runs or f.memory_run) and s.steady and value != f.result:
                raise BenchError(f"{s.name}: run {len(f.runs) + 2} gave {value!r}, run 1 gave {f.result!r}")
            if i == 0:
                f.memory_run = r
            else:
                f.runs.append(r)
            f.result = value
    return got


def one(side, runs=None):
    """The Figures of a command that has no peer to take turns with."""
    return interleave([side], runs)[side.name]


# Inputs.

def walk(path, n, digits=6):
    """n points of a random walk from seed n, "i y" lines with digits
    decimals, written once (the name taken when the file is whole)."""
    if os.path.exists(path):
        return path
    rng = random.Random(n)
    y = 0.0
    part = f"{path}.{os.getpid()}"
    with open(part, "w") as f:
        lines = []
        for i in range(n):
            y += rng.uniform(-1, 1)
            lines.append(f"{i} {y:.{digits}f}\n")
            if len(lines) == 100000:
                f.write("".join(lines))
                lines = []
        f.write("".join(lines))
    os.rename(part, path)
    return path


# Comparing results.

def digest(path):
    """The SHA-256 of a file's bytes, as a check's result."""
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def same_bytes(a, b):
    """Raises BenchError unless files a and b hold the same bytes."""
    if digest(a) != digest(b):
        raise BenchError(f"{a} and {b} differ")


def close(what, a, b, rel):
    """Raises BenchError unless a and b agree to rel relative to the larger;
    returns their relative difference."""
    d = abs(a - b) / max(abs(a), abs(b)) if a != b else 0.0
    if not d <= rel:  # also catches a NaN
        raise BenchError(f"{what}: {a!r} against {b!r}, {d:.3g} apart relative, more than {rel:g}")
    return d


def number(pattern, text, what=None):
    """The float that pattern's first group finds in text (str or bytes);
    BenchError when it is not there."""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "replace")
    m = re.search(pattern, text, re.M)
    if not m:
        raise BenchError(f"no {what or pattern} in the output:\n{text[-1500:]}")
    return float(m.group(1))


# Checking pictures.

PT_PER_CM = 72 / 2.54
_SVG_UNITS = {"pt": 1.0, "px": 0.75, "": 0.75, "cm": PT_PER_CM, "mm": PT_PER_CM / 10, "in": 72.0}


def picture_size(path):
    """(kind, width, height) of a picture file, found from its own bytes:
    ("png", pixels, pixels), ("pdf", points, points) of the first page (by
    pdfinfo), ("svg", points, points). BenchError when the file is not a
    picture of a kind it knows or cannot be read."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if head.startswith(b"\x89PNG\r\n\x1a\n") and head[12:16] == b"IHDR":
        w, h = struct.unpack(">II", head[16:24])
        return "png", w, h
    if head.startswith(b"%PDF-"):
        if not shutil.which("pdfinfo"):
            raise BenchError("pdfinfo (poppler-utils) is needed to check a PDF")
        r = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
        m = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", r.stdout)
        if r.returncode or not m:
            raise BenchError(f"{path}: pdfinfo does not read it: {r.stderr.strip()}")
        return "pdf", float(m[1]), float(m[2])
    text = head.decode("latin-1")
    m = re.search(r"<svg\b[^>]*>", text)
    if m:
        w = re.search(r'\bwidth="([\d.]+)([a-z]*)"', m[0])
        h = re.search(r'\bheight="([\d.]+)([a-z]*)"', m[0])
        if w and h and w[2] in _SVG_UNITS and h[2] in _SVG_UNITS:
            return "svg", float(w[1]) * _SVG_UNITS[w[2]], float(h[1]) * _SVG_UNITS[h[2]]
        raise BenchError(f"{path}: an SVG without a width and height it can read")
    raise BenchError(f"{path}: not a PNG, PDF or SVG file")


def check_picture(path, kind, width_cm, height_cm, dpi=None, tolerance=0.01):
    """Raises BenchError unless path is a picture of kind ("png", "pdf",
    "svg") of width_cm x height_cm (a PNG: at dpi, to a pixel; the others to
    tolerance relative). Returns the file's size in bytes."""
    got, w, h = picture_size(path)
    if got != kind:
        raise BenchError(f"{path}: a {got} file, expected {kind}")
    if kind == "png":
        want = (round(width_cm * dpi / 2.54), round(height_cm * dpi / 2.54))
        if abs(w - want[0]) > 1 or abs(h - want[1]) > 1:
            raise BenchError(f"{path}: {w} x {h} pixels, expected {want[0]} x {want[1]}")
    else:
        want = (width_cm * PT_PER_CM, height_cm * PT_PER_CM)
        if abs(w - want[0]) > tolerance * want[0] or abs(h - want[1]) > tolerance * want[1]:
            raise BenchError(f"{path}: {w:.1f} x {h:.1f} pt, expected {want[0]:.1f} x {want[1]:.1f}")
    return os.path.getsize(path)


def require(*programs):
    """Raises BenchError naming the first program not on PATH."""
    for p in programs:
        if not shutil.which(p):
            raise BenchError(f"{p} is not installed; this benchmark needs it")


def machine():
    """A line naming the machine: CPU model, cores, memory."""
    model, cores = "unknown CPU", os.cpu_count()
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"^model name\s*:\s*(.+)$", f.read(), re.M)
            model = m[1].strip() if m else model
        with open("/proc/meminfo") as f:
            kb = int(re.search(r"MemTotal:\s+(\d+)", f.read())[1])
        return f"{model}, {cores} cores, {kb / 2**20:.0f} GiB"
    except OSError:
        return f"{model}, {cores} cores"


def ratio(a, b):
    return a / b if b else float("inf")


if __name__ == "__main__":
    sys.exit(__doc__)
