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
import re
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


class Browser:
    """A page in a headless browser: what the test asks of it, whichever
    protocol drives it (run and click are the driver's)."""
    name = ""

    def __init__(self, url, profile):
        """Starts the browser (start) and connects to it (connect); a browser
        that cannot be reached is not left running."""
        self.proc = self.start(url, profile)
        self.ws = None
        try:
            self.connect(url, profile)
        except BaseException:
            self.close()
            raise

    def send(self, method, params):
        """The result of a command of the protocol; its failure (the
        driver's failure(message)) is an error."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get("id") == self.next_id:
                if self.failure(m):
                    raise AssertionError(f"{self.name}: {method}: {self.failure(m)}")
                return m.get("result", {})

    def eval(self, expr):
        """The value of expr (a promise's, once it settles), through JSON."""
        got = self.run(f"Promise.resolve(({expr})).then(v => JSON.stringify(v === undefined ? null : v))")
        return json.loads(got)

    def wait(self, expr, timeout):
        end = time.time() + timeout
        while time.time() < end:
            v = self.eval(expr)
            if v:
                return v
            time.sleep(0.02)
        raise AssertionError(f"{self.name}: {expr} not true within {timeout} s")

    def on_first_path(self, expr_at_point):
        """Evaluates expr_at_point (a function of x, y) at a point on the
        first path of the picture, in page coordinates."""
        x, y = self.eval("(() => { const el = document.querySelector('#pic svg path');"
                         " const p = el.getPointAtLength(20), m = el.getScreenCTM();"
                         " return [p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f]; })()")
        return expr_at_point(x, y)

    def close(self):
        if self.ws:
            self.ws.close()
        os.killpg(self.proc.pid, signal.SIGKILL)  # its helper processes too
        self.proc.wait()


class Chromium(Browser):
    """Headless chromium through its DevTools protocol."""
    name = "chromium"

    def start(self, url, profile):
        args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                "--window-size=800,600", "--remote-debugging-port=0", url]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def connect(self, url, profile):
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

    @staticmethod
    def failure(m):
        return m.get("error")

    def run(self, expr):
        r = self.send("Runtime.evaluate", {"expression": expr, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            raise AssertionError(f"chromium: {expr}: {r['exceptionDetails']}")
        return r["result"]["value"]

    def mouse(self, x, y, click=False):
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        if click:
            for kind in ("mousePressed", "mouseReleased"):
                self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def clipboard_from(self, origin):
        """Lets the page at origin use the clipboard; returns an expression
        that reads it back."""
        self.send("Browser.grantPermissions", {"origin": origin,
                                               "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        return "navigator.clipboard.readText()"


class Firefox(Browser):
    """Headless Firefox through WebDriver BiDi, on its remote debugging port."""
    name = "firefox"

    def start(self, url, profile):
        os.makedirs(profile, exist_ok=True)
        args = ["firefox-esr", "--headless", "--no-remote", "--profile", profile, "--window-size=800,600",
                "--remote-debugging-port=0", "about:blank"]
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, start_new_session=True)

    def connect(self, url, profile):
        listening = Lines(self.proc.stderr)
        listening.wait_for("WebDriver BiDi listening on ws://", 1, timeout=60)
        address = next(l for l in listening.lines if "WebDriver BiDi listening on" in l).split()[-1]
        # It refuses a connection that names an origin, as a page's would.
        self.ws = websocket.create_connection(address + "/session", timeout=10, suppress_origin=True)
        self.next_id = 0
        self.send("session.new", {"capabilities": {}})
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    @staticmethod
    def failure(m):
        return m.get("type") == "error" and f"{m.get('error')}: {m.get('message')}"

    def run(self, expr):
        r = self.send("script.evaluate", {"expression": expr, "target": {"context": self.context},
                                          "awaitPromise": True, "resultOwnership": "none"})
        if r.get("type") == "exception":
            raise AssertionError(f"firefox: {expr}: {r['exceptionDetails']['text']}")
        return r["result"]["value"]

    def mouse(self, x, y, click=False):
        steps = [{"type": "pointerMove", "x": round(x), "y": round(y)}]
        if click:
            steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]})

    def clipboard_from(self, origin):
        # Reading the clipboard back asks the user in Firefox: what the page
        # hands to writeText is caught on its way there instead.
        self.eval("(() => { const write = navigator.clipboard.writeText.bind(navigator.clipboard);"
                 " navigator.clipboard.writeText = t => { window.copied = t; return write(t); }; })()")
        return "window.copied"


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
                svg = get(port, "/picture.svg")[1]
                missing, drawn = unmarked(svg)
                name = os.path.relpath(path, examples)
                assert drawn > 0, f"{name}: nothing drawn"
                assert not missing, f"{name}: {len(missing)} of {drawn} elements unmarked ({', '.join(set(missing))})"
                # A data set's curve or markers are marked with its Dn line,
                # though the graph is drawn at its END GRAPH.
                marked = set(re.findall(rb'data-line="(\d+)"', svg))
                for n, line in enumerate(open(path).read().split("\n"), 1):
                    if re.match(r"\s*d\d+\s.*\b(line|marker)\b", line, re.I):
                        assert str(n).encode() in marked, f"{name}: nothing marked with line {n}, {line.strip()}"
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
        pages = []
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

            url = f"http://127.0.0.1:{port}/"
            pages = [Chromium(url, os.path.join(profile, "chromium"))]
            pages.append(Firefox(url, os.path.join(profile, "firefox")))
            pic = "document.querySelector('#pic svg')"
            for page in pages:
                page.wait(f"{pic} && {pic}.querySelector('path') !== null", 10)
                page.eval(f"window.firstLoad = performance.timeOrigin, window.before = {pic}.outerHTML")
            # A save redraws the picture in every page within a second, without a reload.
            saved = time.time()
            save(script, "SIZE 10 10\nAMOVE 1 1\nALINE 5 5\nAMOVE 2 8\nALINE 9 8\n")
            for page in pages:
                page.wait(f"{pic}.outerHTML.includes('M 56.69') && {pic}.outerHTML !== window.before",
                          max(0.05, saved + 1 - time.time()))
                assert page.eval("window.firstLoad === performance.timeOrigin"), f"{page.name}: the page was reloaded"
            drawn = pages[0].eval(f"{pic}.outerHTML")
            for page in pages:
                # The element carries the line that drew it; hovering shows that
                # line, a click copies where it is.
                assert page.eval(f"{pic}.querySelector('path').dataset.line") == "3", page.name
                page.on_first_path(lambda x, y: page.mouse(x, y))
                page.wait("document.getElementById('tip').textContent === '3: ALINE 5 5'", 1)
                copied = page.clipboard_from(url.rstrip("/"))
                page.on_first_path(lambda x, y: page.mouse(x, y, click=True))
                page.wait("document.getElementById('status').textContent === 'copied s.zat:3'", 1)
                assert page.eval(copied) == "s.zat:3", f"{page.name}: the clipboard holds {page.eval(copied)!r}"

            # A message's line is highlighted when that line drew something
            # (line 5's text), not when it drew nothing (line 6's).
            save(script, "SIZE 10 10\nAMOVE 1 1\nALINE 5 5\nAMOVE 2 8\nTEXT Hello \\nosuch there\nTEXT \\nosuch\n")
            for page in pages:
                page.wait("document.querySelectorAll('#msgs div').length === 2", 2)
                shown = page.eval("[...document.querySelectorAll('#msgs div')].map(m => [m.textContent, m.className])")
                assert [m[1] for m in shown] == ["drew", ""], f"{page.name}: {shown}"
                assert shown[0][0].startswith("5: ") and shown[1][0].startswith("6: "), f"{page.name}: {shown}"
            drawn = pages[0].eval(f"{pic}.outerHTML")

            # A script that fails: its messages with their line, the last picture kept.
            save(script, "SIZE 10 10\nAMOVE 1 1\nNOSUCHVERB\n")
            for page in pages:
                page.wait("document.getElementById('msgs').textContent.includes('NOSUCHVERB')", 2)
                assert "3: " in page.eval("document.getElementById('msgs').textContent"), page.name
                assert page.eval("document.getElementById('status').className") == "kept", page.name
                assert page.eval(f"{pic}.outerHTML") == drawn, page.name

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
            for page in pages:
                page.close()
            if p.poll() is None:
                p.kill()
                p.wait()
                raise AssertionError("kzat --serve did not end:\n" + "\n".join(out.lines))
    print("serve: 4 passed, 0 failed")


if __name__ == "__main__":
    for browser in ("chromium", "firefox-esr"):
        if not shutil.which(browser):
            sys.exit(f"serve_check: {browser} is not installed (tools/setup.sh installs it)")
    main()
