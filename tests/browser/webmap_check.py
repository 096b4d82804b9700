#!/usr/bin/env python3
"""Checks where a web map page centres its view, in a real browser.

Fetches the page, points its map and projection libraries (loaded from the
package CDN) at the copies that scripts/setup installs into
tests/browser/node_modules, serves the page and the libraries from a local
server and opens it in headless Chromium, which resolves no host but
127.0.0.1 (so nothing is fetched from the internet). Once the page has made
its map (the global SiteMap), the centre of its view is converted to
longitude and latitude in the view's own projection and must lie within the
tolerance of the expected point.

Exit codes: 0 the page passed, 1 it failed (the reason on stderr),
77 skipped because no browser could be started or the local libraries are
not installed (the reason on stderr).

Only the Python standard library is used.
"""

import argparse
import http.server
import os
import re
import sys
import threading
import urllib.parse
import urllib.request

from portal_check import EXIT_SKIPPED, Failure, run_in_browser

# The libraries the page may load from the CDN, and the file of each that
# must be installed locally.
LIBRARY_URL = re.compile(r"https://cdn\.jsdelivr\.net/npm/(ol|proj4)@v?([0-9][0-9A-Za-z.\-]*)/")
REQUIRED = {"ol": "dist/ol.js", "proj4": "dist/proj4.js"}
# Largest page the check reads.
MAX_PAGE = 4 * 1024 * 1024

# Waits for the page's map and reports its view's centre in degrees.
CENTRE_SCRIPT = """
const done = arguments[arguments.length - 1];
const deadline = Date.now() + arguments[0] * 1000;
(function poll() {
  if (window.SiteMap && window.ol) {
    const view = window.SiteMap.getView();
    const centre = view.getCenter();
    if (centre) {
      const lonLat = ol.proj.toLonLat(centre, view.getProjection());
      done({lon: lonLat[0], lat: lonLat[1], projection: view.getProjection().getCode(), centre: centre});
      return;
    }
  }
  if (Date.now() > deadline) {
    done({error: 'the page made no map (window.SiteMap ' + (window.SiteMap ? 'has no centre' : 'is missing') +
                 ', map library ' + (window.ol ? 'loaded' : 'not loaded') + ')'});
    return;
  }
  setTimeout(poll, 100);
})();
"""


def fetch_page(url, timeout):
    with urllib.request.urlopen(url, timeout=timeout) as answer:
        if answer.status != 200:
            raise Failure("%s answered %s" % (url, answer.status))
        data = answer.read(MAX_PAGE + 1)
    if len(data) > MAX_PAGE:
        raise Failure("%s: the page is larger than %d bytes" % (url, MAX_PAGE))
    return data.decode("utf-8", "replace")


def localise(page):
    """The page with its CDN library addresses replaced by local ones, and the libraries it named."""
    names = set()

    def local(match):
        names.add(match.group(1))
        return "/lib/%s/" % match.group(1)

    localised = LIBRARY_URL.sub(local, page)
    left = re.findall(r"""(?:src|href)\s*=\s*["'](https?://(?!127\.0\.0\.1)[^"']*)""", localised, re.I)
    if left:
        raise Failure("the page loads %s from outside, which the check cannot serve" % ", ".join(left))
    return localised, names


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def make_handler(page, library):
    root = os.path.realpath(library)

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send(self, status, body, kind):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path == "/page.html":
                self.send(200, page.encode("utf-8"), "text/html; charset=utf-8")
                return
            if path.startswith("/lib/"):
                file = os.path.realpath(os.path.join(root, path[len("/lib/"):]))
                # only files inside the installed libraries
                if file.startswith(root + os.sep) and os.path.isfile(file):
                    kind = "text/css" if file.endswith(".css") else "text/javascript"
                    with open(file, "rb") as f:
                        self.send(200, f.read(), kind)
                    return
            self.send(404, b"not found", "text/plain")

    return Handler


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("url", help="the web map page")
    parser.add_argument("--lon", type=float, required=True, help="expected longitude of the view's centre")
    parser.add_argument("--lat", type=float, required=True, help="expected latitude of the view's centre")
    parser.add_argument("--tolerance", type=float, default=0.01, help="allowed difference in degrees (0.01)")
    parser.add_argument("--library", default=os.path.join(here, "node_modules"),
                        help="the installed npm packages (default: node_modules beside this script)")
    parser.add_argument("--chromedriver", help="the chromedriver program (default: /usr/bin/chromedriver)")
    parser.add_argument("--browser", help="the Chromium program (default: found on the machine)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds for each step (default 30)")
    args = parser.parse_args()

    try:
        page, names = localise(fetch_page(args.url, args.timeout))
    except (Failure, OSError) as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1
    missing = [n for n in sorted(names | set(REQUIRED))
               if not os.path.isfile(os.path.join(args.library, n, REQUIRED.get(n, "package.json")))]
    if missing:
        print("SKIPPED: the map libraries %s are not installed in %s (scripts/setup installs them)"
              % (", ".join(missing), args.library), file=sys.stderr)
        return EXIT_SKIPPED

    server = Server(("127.0.0.1", 0), make_handler(page, args.library))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    local = "http://127.0.0.1:%d/page.html" % server.server_address[1]

    def check(driver):
        driver.open(local)
        found = driver.call("POST", driver.path("/execute/async"),
                            {"script": CENTRE_SCRIPT, "args": [args.timeout]}) or {}
        if "error" in found:
            raise Failure("%s: %s" % (args.url, found["error"]))
        lon, lat = found["lon"], found["lat"]
        print("the view (%s) centres on %s, which is %.6fE %.6fN" % (found["projection"], found["centre"], lon, lat))
        if abs(lon - args.lon) > args.tolerance or abs(lat - args.lat) > args.tolerance:
            raise Failure("%s: the view centres on %.6fE %.6fN, not within %g degrees of %gE %gN"
                          % (args.url, lon, lat, args.tolerance, args.lon, args.lat))

    try:
        # every host but the local ones unresolvable: base-map tiles and
        # anything else from outside fail instead of going out
        return run_in_browser(check, args.chromedriver, args.browser, args.timeout,
                              ["--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"])
    finally:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
