#!/usr/bin/env python3
"""Checks a portal page in a real browser.

Starts chromedriver on a free loopback port and drives headless Chromium
through the W3C WebDriver protocol: opens the page, checks that its first
<IMG> loaded (natural width above 0) and, with --follow-link, clicks the
page where a user would follow its first link: at the centre of the first
<AREA> whose href is not "NULL". The element there must be that area (not
a block drawn over it), the click must lead to the area's address, and that
address must answer 200.

Exit codes: 0 the page passed, 1 it failed (the reason on stderr),
77 skipped because no browser could be started (the reason on stderr).

Only the Python standard library is used.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

EXIT_OK = 0
EXIT_FAILED = 1
EXIT_SKIPPED = 77


class Skip(Exception):
    """No browser can be started on this machine."""


class Failure(Exception):
    """The page did not pass a check."""


def find_program(explicit, env_name, candidates):
    """The program named on the command line, else in the environment, else the first candidate found."""
    named = explicit or os.environ.get(env_name)
    for name in [named] if named else candidates:
        if not name:
            continue
        path = name if os.path.sep in name else shutil.which(name)
        if path and os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    return None


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    """The few WebDriver commands the checks need."""

    def __init__(self, port, timeout):
        self.base = "http://127.0.0.1:%d" % port
        self.timeout = timeout
        self.session = None

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout + 10) as answer:
                return json.loads(answer.read().decode("utf-8")).get("value")
        except urllib.error.HTTPError as e:
            try:
                value = json.loads(e.read().decode("utf-8")).get("value", {})
                message = "%s: %s" % (value.get("error", e.code), value.get("message", ""))
            except (ValueError, AttributeError):
                message = str(e)
            raise Failure("WebDriver %s %s failed: %s" % (method, path, message.strip()))

    def wait_ready(self, process, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if process.poll() is not None:
                return False
            try:
                with urllib.request.urlopen(self.base + "/status", timeout=2) as answer:
                    if json.loads(answer.read().decode("utf-8")).get("value", {}).get("ready"):
                        return True
            except (OSError, ValueError):
                pass
            time.sleep(0.2)
        return False

    def start_session(self, browser, profile, extra_args=()):
        options = {"args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                            "--no-first-run", "--user-data-dir=" + profile] + list(extra_args)}
        if browser:
            options["binary"] = browser
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": options}}})
        self.session = value["sessionId"]
        ms = int(self.timeout * 1000)
        self.call("POST", self.path("/timeouts"), {"script": ms, "pageLoad": ms})

    def path(self, suffix):
        return "/session/%s%s" % (self.session, suffix)

    def open(self, url):
        self.call("POST", self.path("/url"), {"url": url})

    def run_async(self, script):
        return self.call("POST", self.path("/execute/async"), {"script": script, "args": []})

    def click_at(self, x, y):
        """A mouse click at the point of the viewport, as a user's."""
        self.call("POST", self.path("/actions"), {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "duration": 0, "x": int(x), "y": int(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def current_url(self):
        return self.call("GET", self.path("/url"))

    def end_session(self):
        if self.session:
            try:
                self.call("DELETE", self.path(""))
            except (Failure, OSError):
                pass
            self.session = None


# The first image of the page once it has loaded or failed.
IMAGE_SCRIPT = """
const done = arguments[arguments.length - 1];
const img = document.getElementsByTagName('img')[0];
if (!img) { done({error: 'the page has no <IMG>'}); return; }
const report = () => done({src: img.src, naturalWidth: img.naturalWidth});
if (img.complete) { report(); return; }
img.addEventListener('load', report);
img.addEventListener('error', report);
"""

# The first link of the image map that leads somewhere: its address, the
# centre of its rectangle in the viewport and the element found there.
LINK_SCRIPT = """
const done = arguments[arguments.length - 1];
const area = Array.from(document.getElementsByTagName('area'))
    .find(a => (a.getAttribute('href') || '').trim().toUpperCase() !== 'NULL');
if (!area) { done({error: 'the page has no <AREA> whose href is not NULL'}); return; }
const map = area.closest('map');
const img = map && document.querySelector('img[usemap="#' + map.name + '"]');
if (!img) { done({href: area.href, error: 'no image uses the map of the link'}); return; }
const c = area.coords.split(',').map(Number);
if (c.length !== 4 || c.some(isNaN)) { done({href: area.href, error: 'the link is no rectangle: ' + area.coords}); return; }
area.scrollIntoView({block: 'center', inline: 'center'});
const box = img.getBoundingClientRect();
const x = Math.round(box.left + (c[0] + c[2]) / 2), y = Math.round(box.top + (c[1] + c[3]) / 2);
const hit = document.elementFromPoint(x, y);
done({href: area.href, x: x, y: y, hit: hit === area, element: hit ? hit.outerHTML.slice(0, 200) : 'nothing'});
"""

# The page reached, fetched again from inside it for its status.
LANDED_SCRIPT = """
const done = arguments[arguments.length - 1];
fetch(location.href, {credentials: 'same-origin'})
    .then(r => done({href: location.href, status: r.status, title: document.title}))
    .catch(e => done({href: location.href, error: String(e)}));
"""


def check_page(driver, url, follow_link):
    driver.open(url)
    image = driver.run_async(IMAGE_SCRIPT) or {}
    if "error" in image:
        raise Failure("%s: %s" % (url, image["error"]))
    if not image.get("naturalWidth", 0) > 0:
        raise Failure("%s: the image %s did not load (natural width %s)"
                      % (url, image.get("src"), image.get("naturalWidth")))
    print("image %s loaded, natural width %d" % (image["src"], image["naturalWidth"]))
    if not follow_link:
        return
    link = driver.run_async(LINK_SCRIPT) or {}
    if "error" in link:
        raise Failure("%s: %s%s" % (url, link.get("href", "") + ": " if link.get("href") else "", link["error"]))
    if not link.get("hit"):
        raise Failure("%s: at the centre of the link %s (%s, %s) lies %s, not the link"
                      % (url, link.get("href"), link.get("x"), link.get("y"), link.get("element")))
    driver.click_at(link["x"], link["y"])
    deadline = time.monotonic() + driver.timeout
    while driver.current_url() != link["href"]:
        if time.monotonic() > deadline:
            raise Failure("%s: a click on the link %s led to %s" % (url, link["href"], driver.current_url()))
        time.sleep(0.1)
    landed = driver.run_async(LANDED_SCRIPT) or {}
    if landed.get("status") != 200:
        raise Failure("%s: the link %s answered %s, not 200%s" % (url, link["href"], landed.get("status"),
                                                               ": " + landed["error"] if "error" in landed else ""))
    print("a click on the link led to %s, which answered 200 (%s)" % (link["href"], landed.get("title")))


def run_in_browser(check, chromedriver=None, browser=None, timeout=30.0, extra_args=()):
    """Starts chromedriver and a headless Chromium session and runs check(driver).

    Returns EXIT_OK when the check passed, EXIT_FAILED with the reason on
    stderr when it raised Failure, and EXIT_SKIPPED when no browser could be
    started (or the check raised Skip)."""
    driver_program = find_program(chromedriver, "STAVIX_CHROMEDRIVER",
                                  ["/usr/bin/chromedriver", "chromedriver"])
    browser_program = find_program(browser, "STAVIX_CHROMIUM",
                                   ["/usr/lib/chromium/chromium", "/usr/bin/chromium", "chromium", "chromium-browser"])
    if not driver_program:
        print("SKIPPED: no browser can be started: chromedriver %s not found "
              "(Debian packages chromium and chromium-driver)"
              % (chromedriver or os.environ.get("STAVIX_CHROMEDRIVER") or "is"), file=sys.stderr)
        return EXIT_SKIPPED
    if not browser_program:
        print("SKIPPED: no browser can be started: Chromium %s not found "
              "(Debian packages chromium and chromium-driver)"
              % (browser or os.environ.get("STAVIX_CHROMIUM") or "is"), file=sys.stderr)
        return EXIT_SKIPPED

    port = free_port()
    profile = tempfile.mkdtemp(prefix="stavix-browser-")
    log = tempfile.TemporaryFile()
    process = None
    driver = WebDriver(port, timeout)
    try:
        try:
            process = subprocess.Popen([driver_program, "--port=%d" % port, "--allowed-ips=127.0.0.1"],
                                       stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        except OSError as e:
            raise Skip("chromedriver %s cannot be run: %s" % (driver_program, e))
        if not driver.wait_ready(process, timeout):
            raise Skip("chromedriver %s did not become ready" % driver_program)
        try:
            driver.start_session(browser_program, profile, extra_args)
        except (Failure, OSError, KeyError, TypeError) as e:
            raise Skip("%s cannot be started headless: %s" % (browser_program, e))
        check(driver)
        return EXIT_OK
    except Skip as e:
        log.seek(0)
        detail = log.read().decode("utf-8", "replace").strip()
        print("SKIPPED: no browser can be started: %s%s" % (e, ("\n" + detail[-2000:]) if detail else ""),
              file=sys.stderr)
        return EXIT_SKIPPED
    except (Failure, OSError) as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return EXIT_FAILED
    finally:
        driver.end_session()
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("url", help="the page to open")
    parser.add_argument("--follow-link", action="store_true",
                        help="also click the first <AREA> whose href is not NULL and expect its page with 200")
    parser.add_argument("--chromedriver", help="the chromedriver program (default: /usr/bin/chromedriver)")
    parser.add_argument("--browser", help="the Chromium program (default: found on the machine)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds for each step (default 30)")
    args = parser.parse_args()
    return run_in_browser(lambda driver: check_page(driver, args.url, args.follow_link),
                          args.chromedriver, args.browser, args.timeout)


if __name__ == "__main__":
    sys.exit(main())
