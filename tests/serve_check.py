#!/usr/bin/env python3
"""kzat --serve: the page in headless chromium redraws the picture within a
second of a save without a reload; a script that fails keeps the picture
and shows its messages; only the page's own paths are served, and only to
its own host name; deleting the script ends the server and leaves no process;
every example picture served has each element it draws marked with its line.

usage: serve_check.py BIN_DIR
"""
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ET

try:
    import websocket
except ImportError:
    # Debian's python3-websocket, for a python3 that is not Debian's own.
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

SVG = "{http://www.w3.org/2000/svg}"

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from watch_check import Lines, save  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def other_addresses():
    """The machine's addresses other than the loopback ones."""
    run = subprocess.run(["hostname", "-I"], capture_output=True, text=True)
    return [a for a in run.stdout.split() if not a.startswith("127.") and a != "::1"]


def get(port, path, host=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    c.putrequest("GET", path, skip_host=True)
    c.putheader("Host", host or f"127.0.0.1:{port}")
    c.endheaders()
    r = c.getresponse()
    body = r.read()
    c.close()
    return r.status, body


class Page:
    """A page in headless chromium, driven through its DevTools protocol."""

    def __init__(self, url, profile):
        args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                "--window-size=800,600", "--remote-debugging-port=0", url]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        end = time.time() + 30
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if time.time() > end:
                raise AssertionError("chromium gave no DevTools port")
            time.sleep(0.1)
        dev = int(open(port_file).read().split()[0])
        while True:
            pages = [t for t in json.load(urllib.request.urlopen(f"http://127.0.0.1:{dev}/json"))
                     if t["type"] == "page"]
            if pages or time.time() > end:
                break
            time.sleep(0.1)
        self.ws = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=10)
        self.next_id = 0

    def send(self, method, params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get("id") == self.next_id:
                return m.get("result", {})

    def eval(self, expr):
        return self.send("Runtime.evaluate", {"expression": expr, "returnByValue": True})["result"].get("value")

    def wait(self, expr, timeout):
        end = time.time() + timeout
        while time.time() < end:
            v = self.eval(expr)
            if v:
                return v
            time.sleep(0.02)
        raise AssertionError(f"{expr} not true within {timeout} s")

    def close(self):
        self.ws.close()
        os.killpg(self.proc.pid, signal.SIGKILL)  # its helper processes too
        self.proc.wait()


def unmarked(svg):
    """The elements of the picture's page group, clipping groups looked into,
    that carry no data-line mark, and how many there are in all."""
    root = ET.fromstring(svg)
    page = next(g for g in root.iter(SVG + "g") if g.get("id", "").startswith("surface"))
    drawn, missing = 0, []

    def walk(el):
        nonlocal drawn
        for child in el:
            if child.tag == SVG + "g" and child.get("clip-path"):
                walk(child)
                continue
            drawn += 1
            if child.get("data-line") is None:
                missing.append(child.tag.split("}")[1])
    walk(page)
    return missing, drawn


def examples_marked(kzat):
    """Every example picture, served, has each element it draws marked."""
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    scripts = [os.path.join(examples, f) for f in sorted(os.listdir(examples)) if f.endswith(".zat")]
    gallery = os.path.join(examples, "gallery")
    scripts += [os.path.join(gallery, f) for f in sorted(os.listdir(gallery)) if f.endswith(".zat")]
    port = free_port()
    with tempfile.TemporaryDirectory() as d:
        for f in os.listdir(gallery):
            shutil.copy(os.path.join(gallery, f), d)
        script = os.path.join(d, "shown.zat")
        save(script, open(scripts[0]).read())
        p = subprocess.Popen([kzat, "--serve", "shown.zat", "--port", str(port)], cwd=d, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out = Lines(p.stdout)
        try:
            for n, path in enumerate(scripts, 1):
                if n > 1:
                    save(script, open(path).read())
                out.wait_for("updated the preview in ", n)
                missing, drawn = unmarked(get(port, "/picture.svg")[1])
                name = os.path.relpath(path, examples)
                assert drawn > 0, f"{name}: nothing drawn"
                assert not missing, f"{name}: {len(missing)} of {drawn} elements unmarked ({', '.join(set(missing))})"
        finally:
            p.send_signal(2)
            p.wait(timeout=10)
    return len(scripts)


def main():
    kzat = os.path.join(sys.argv[1], "kzat")
    examples_marked(kzat)
    port = free_port()
    with tempfile.TemporaryDirectory() as d, tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
        script = os.path.join(d, "s.zat")
        save(script, "SIZE 10 10\nAMOVE 1 1\nALINE 5 5\n")
        p = subprocess.Popen([kzat, "--serve", "s.zat", "--port", str(port)], cwd=d, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        out = Lines(p.stdout)
        page = None
        try:
            out.wait_for(f"on http://127.0.0.1:{port}/", 1)
            out.wait_for("updated", 1)
            # Only the page's own paths, and only to its own host name.
            for path, host, want in [("/../../etc/passwd", None, 404), ("/%2e%2e/%2e%2e/etc/passwd", None, 404),
                                     ("/s.zat", None, 404), ("/etc/passwd", None, 404),
                                     ("/", "evil.example", 403), ("/picture.svg", f"evil.example:{port}", 403)]:
                status, body = get(port, path, host)
                assert status == want, f"{path} Host {host}: {status}, not {want}"
                assert b"root:" not in body and b"ALINE" not in body, f"{path}: file content served"
            # Not reachable on the machine's other addresses.
            for addr in other_addresses():
                with socket.socket(socket.AF_INET6 if ":" in addr else socket.AF_INET) as s:
                    s.settimeout(2)
                    assert s.connect_ex((addr, port)) != 0, f"the server answers on {addr}"
            status, body = get(port, "/")
            assert status == 200 and b"EventSource" in body and b"http" not in body.split(b"<script>")[1]

            page = Page(f"http://127.0.0.1:{port}/", profile)
            page.wait("document.querySelector('#pic svg path') !== null", 10)
            page.eval("window.firstLoad = performance.timeOrigin")
            page.eval("window.before = document.querySelector('#pic svg').outerHTML")
            save(script, "SIZE 10 10\nAMOVE 1 1\nALINE 5 5\nAMOVE 2 8\nALINE 9 8\n")
            page.wait("document.querySelector('#pic svg').outerHTML.includes('M 56.69') && "
                      "document.querySelector('#pic svg').outerHTML !== window.before", 1)
            assert page.eval("window.firstLoad === performance.timeOrigin"), "the page was reloaded"
            drawn = page.eval("document.querySelector('#pic svg').outerHTML")
            # The element carries the line that drew it; hovering shows that line.
            assert page.eval("document.querySelector('#pic svg path').dataset.line") == "3"
            box = page.eval("(() => { const el = document.querySelector('#pic svg path');"
                            " const p = el.getPointAtLength(20), m = el.getScreenCTM();"
                            " return [p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f]; })()")
            page.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": box[0], "y": box[1]})
            page.wait("document.getElementById('tip').textContent === '3: ALINE 5 5'", 1)

            # A script that fails: its messages with their line, the last picture kept.
            save(script, "SIZE 10 10\nAMOVE 1 1\nNOSUCHVERB\n")
            page.wait("document.getElementById('msgs').textContent.includes('NOSUCHVERB')", 2)
            assert "3: " in page.eval("document.getElementById('msgs').textContent")
            assert page.eval("document.getElementById('status').className") == "kept"
            assert page.eval("document.querySelector('#pic svg').outerHTML") == drawn

            os.remove(script)
            out.wait_for("s.zat was deleted; watching ends", 1)
            assert p.wait(timeout=10) == 0
            left = subprocess.run(["pgrep", "-f", f"--serve s.zat --port {port}"], capture_output=True, text=True)
            assert not left.stdout.strip(), "a process was left: " + left.stdout
            try:
                get(port, "/")
                raise AssertionError("the server still answers")
            except OSError:
                pass
        finally:
            if page:
                page.close()
            if p.poll() is None:
                p.kill()
                p.wait()
                raise AssertionError("kzat --serve did not end:\n" + "\n".join(out.lines))
    print("serve: 4 passed, 0 failed")


if __name__ == "__main__":
    if not shutil.which("chromium"):
        sys.exit("serve_check: chromium is not installed (tools/setup.sh installs it)")
    main()
