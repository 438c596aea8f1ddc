#!/usr/bin/env python3
"""kzat --watch over many saves: its resident memory after 1,000 re-runs of
the gallery's largest script against its memory after the first, and the
time a re-run of a 100-line script takes against a first run.

usage: watch_bench.py BIN_DIR [--reruns=N] [--runs=N | --quick]

Every re-run is started as an editor starts it, by saving the script (a new
file renamed over the old), and must print its "updated" line; a run that
says it failed stops the benchmark. The watching process's resident set
(VmRSS) is read after each run. The first run is a plain kzat process of the
same script and picture (its user + system time, and its wall time); a
re-run's CPU time is what the watching process spent over a batch of saves,
divided by the saves (the kernel counts it in ticks of 10 ms, so one run is
too short to time alone), and its wall time is from the save to the
"updated" line, the watch's wait for the editor to finish writing (5 ms of
quiet) included. Each save must make exactly one run. Figures are medians of the batches and of the plain runs.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import benchrun as br  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GALLERY = os.path.join(HERE, "..", "examples", "gallery")
TICK = os.sysconf("SC_CLK_TCK")
BATCH = 20  # saves a CPU figure is taken over


def save(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


class Watch:
    """A kzat --watch process and the lines it prints."""

    def __init__(self, kzat, script, picture, cwd):
        self.proc = subprocess.Popen([kzat, "--watch", script, "-o", picture], cwd=cwd, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.picture = picture
        self.lines, self.cv = [], threading.Condition()
        self.runs = 0  # "updated" lines seen
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cv:
                self.lines.append(line.rstrip("\n"))
                if line.startswith("the run failed"):
                    self.failed = line
                if line.startswith(f"updated {self.picture} in "):
                    self.runs += 1
                self.cv.notify_all()
        with self.cv:
            self.cv.notify_all()

    failed = None

    def wait_runs(self, n, timeout=30):
        """Waits for the n-th "updated" line; a failed run or an end is an error."""
        end = time.time() + timeout
        with self.cv:
            while self.runs < n:
                if self.failed or self.proc.poll() is not None or time.time() > end:
                    tail = "\n".join(self.lines[-20:])
                    raise br.BenchError(f"run {self.runs + 1} of kzat --watch did not update:\n{tail}")
                self.cv.wait(0.5)

    def exactly(self, n):
        """Every save made one run: no more than n came."""
        time.sleep(0.2)
        if self.runs != n:
            raise br.BenchError(f"{n - 1} saves made {self.runs - 1} re-runs")

    def rss(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
        raise br.BenchError("no VmRSS")

    def cpu(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime

    def end(self):
        self.proc.send_signal(2)
        if self.proc.wait(timeout=30) != 0:
            raise br.BenchError(f"kzat --watch ended with status {self.proc.returncode}")


def largest_script():
    scripts = [f for f in os.listdir(GALLERY) if f.endswith(".zat")]
    return max(scripts, key=lambda f: os.path.getsize(os.path.join(GALLERY, f)))


def slope(xs, ys):
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def memory(kzat, work, reruns):
    name = largest_script()
    text = open(os.path.join(work, name)).read()
    w = Watch(kzat, name, "fig.svg", work)
    try:
        w.wait_runs(1)
        rss = [w.rss()]
        for i in range(reruns):
            save(os.path.join(work, name), text)
            w.wait_runs(i + 2)
            rss.append(w.rss())
        w.exactly(reruns + 1)
    finally:
        w.end()
    # The growth is the slope over the second half: the first runs fill caches
    # (fonts, cairo's) that then stay.
    half = len(rss) // 2
    per_run = slope(range(half, len(rss)), rss[half:]) if reruns >= 4 else float("nan")
    return name, rss, per_run


def hundred_lines():
    lines = ["! 100 lines: shapes and text across a page", "size 20 20", "set hei 0.3"]
    i = 0
    while len(lines) < 100:
        x, y = 1 + (i % 6) * 3, 1 + (i // 6) * 4
        lines += [f"amove {x} {y}", f"aline {x + 2} {y + 1.5}", f"circle {0.3 + 0.05 * (i % 5)}",
                  f"text Line {i} at {x},{y}"]
        i += 1
    return "\n".join(lines[:100]) + "\n"


def rerun_time(kzat, work):
    script = os.path.join(work, "hundred.zat")
    save(script, hundred_lines())
    first = br.one(br.Side("first run", [kzat, "-o", "plain.svg", "hundred.zat"], cwd=work, quiet=True,
                           check=lambda r: br.check_picture(os.path.join(work, "plain.svg"), "svg", 20, 20)))
    text = open(script).read()
    w = Watch(kzat, "hundred.zat", "fig.svg", work)
    cpu, wall = [], []
    try:
        w.wait_runs(1)
        for _ in range(br.RUNS):
            before = w.cpu()
            for _ in range(BATCH):
                n = w.runs
                start = time.perf_counter()
                save(script, text)
                w.wait_runs(n + 1)
                wall.append(time.perf_counter() - start)
            cpu.append((w.cpu() - before) / BATCH)
        w.exactly(1 + br.RUNS * BATCH)
        br.check_picture(os.path.join(work, "fig.svg"), "svg", 20, 20)
        br.same_bytes(os.path.join(work, "fig.svg"), os.path.join(work, "plain.svg"))
    finally:
        w.end()
    return first, statistics.median(cpu), statistics.median(wall)


def main():
    args = br.options(sys.argv[1:])
    reruns = 1000
    for a in list(args):
        if a.startswith("--reruns="):
            reruns = int(a.split("=", 1)[1])
            args.remove(a)
    if len(args) != 1:
        sys.exit(__doc__)
    kzat = os.path.abspath(os.path.join(args[0], "kzat"))
    if br.QUICK:
        reruns = min(reruns, 10)
    with tempfile.TemporaryDirectory() as work:
        for f in os.listdir(GALLERY):
            shutil.copy(os.path.join(GALLERY, f), work)
        name, rss, per_run = memory(kzat, work, reruns)
        first, cpu, wall = rerun_time(kzat, work)
    print(f"kzat --watch ({br.machine()}; {br.note()})")
    print(f"memory, {reruns} re-runs of the gallery's largest script, {name}, to SVG:")
    print(f"  resident after the first run {rss[0] / 2**20:.1f} MiB, after the last {rss[-1] / 2**20:.1f} MiB "
          f"(last / first {br.ratio(rss[-1], rss[0]):.3f}); highest {max(rss) / 2**20:.1f} MiB")
    print(f"  growth per run over the second half: {per_run:.0f} bytes")
    print("time, a 100-line script to SVG:")
    print(f"  first run (a plain kzat process): {first.cpu * 1000:.1f} ms CPU, {first.seconds * 1000:.1f} ms wall")
    print(f"  re-run in the watch: {cpu * 1000:.1f} ms CPU (re-run / first run {br.ratio(cpu, first.cpu):.2f}), "
          f"{wall * 1000:.1f} ms from the save to its line "
          f"(/ first run's wall {br.ratio(wall, first.seconds):.2f})")


if __name__ == "__main__":
    try:
        main()
    except br.BenchError as e:
        sys.exit(f"watch_bench: {e}")
