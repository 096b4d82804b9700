#!/usr/bin/env python3
"""Checks that a web map page shows its boreholes, in a real browser.

Opens the page in headless Chromium at the address given (the service's
getportalfile address, as a user's browser opens it), so that the page's
script and GeoJSON come from the service itself. The page loads its map and
projection libraries from the package CDN: the check answers those requests
from the copies that scripts/setup installs into tests/browser/node_modules,
through a local HTTPS server with a certificate of its own that the browser
reaches in place of the CDN. Every other host but 127.0.0.1 is unresolvable,
so nothing is fetched from the internet.

Once the page has made its map (the global SiteMap) and its vector layers
have loaded the expected number of features, every feature must lie inside
the map's view, and the features together must span at least the given
share of the view's width or height (the view shows the site, not a country
with the site as a dot). With --lon and --lat the centre of the view,
converted to longitude and latitude in the view's own projection, must also
lie within the tolerance of that point. With --names every name given must
be the SHORTNAME of one feature and stand on the page in a visible element
inside the map's view, next to where that feature is drawn, so that a user
can tell the features apart.

Exit codes: 0 the page passed, 1 it failed (the reason on stderr),
77 skipped because no browser could be started, the local libraries are not
installed or no certificate could be made (the reason on stderr).

Only the Python standard library and the openssl program are used.
"""

import argparse
import http.server
import json
import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse

from portal_check import EXIT_SKIPPED, Failure, run_in_browser

# The host the page loads its libraries from, and the libraries the check
# serves in its place: package name -> the file that must be installed.
CDN_HOST = "cdn.jsdelivr.net"
REQUIRED = {"ol": "dist/ol.js", "proj4": "dist/proj4.js"}
# A CDN path: /npm/<package>@<version>/<file>
CDN_PATH = re.compile(r"^/npm/(@?[A-Za-z0-9._\-]+(?:/[A-Za-z0-9._\-]+)?)@v?([0-9][0-9A-Za-z.\-]*)/(.+)$")

# Waits for the page's map and its features, then reports where the view
# lies and where each feature is drawn, in the map's pixels.
VIEW_SCRIPT = """
const done = arguments[arguments.length - 1];
const seconds = arguments[0], expected = arguments[1];
const deadline = Date.now() + seconds * 1000;
function features(map) {
  const found = [];
  map.getLayers().forEach(layer => {
    const source = layer.getSource && layer.getSource();
    if (source && source.getFeatures) found.push(...source.getFeatures());
  });
  return found;
}
(function poll() {
  const map = window.SiteMap;
  const found = map && window.ol ? features(map) : [];
  const view = map && map.getView();
  const size = map && map.getSize();
  if (found.length >= expected && size && size[0] > 0 && size[1] > 0 && !view.getAnimating()) {
    map.renderSync();
    const extent = view.calculateExtent(size);
    const drawn = found.map(f => {
      const g = f.getGeometry();
      const c = g.getType() === 'Point' ? g.getCoordinates() : ol.extent.getCenter(g.getExtent());
      const props = Object.assign({}, f.getProperties());
      delete props[f.getGeometryName()];
      return {coordinate: c, pixel: map.getPixelFromCoordinate(c), properties: props};
    });
    // the texts shown over the map: visible elements without child elements,
    // at their place in the map's pixels
    const box = map.getViewport().getBoundingClientRect();
    const labels = [];
    map.getViewport().querySelectorAll('*').forEach(el => {
      const text = el.children.length === 0 ? (el.textContent || '').trim() : '';
      if (!text) return;
      const r = el.getBoundingClientRect(), style = getComputedStyle(el);
      if (r.width <= 0 || r.height <= 0 || style.visibility === 'hidden' || style.display === 'none' ||
          Number(style.opacity) === 0) return;
      labels.push({text: text, left: r.left - box.left, top: r.top - box.top,
                   right: r.right - box.left, bottom: r.bottom - box.top});
    });
    const centre = view.getCenter();
    done({size: size, extent: extent, resolution: view.getResolution(), features: drawn, labels: labels,
          projection: view.getProjection().getCode(), centre: centre,
          lonLat: ol.proj.toLonLat(centre, view.getProjection())});
    return;
  }
  if (Date.now() > deadline) {
    done({error: 'the page made no map with ' + expected + ' features (window.SiteMap ' +
                 (map ? 'with ' + found.length + ' features' : 'is missing') +
                 ', map library ' + (window.ol ? 'loaded' : 'not loaded') + ')'});
    return;
  }
  setTimeout(poll, 100);
})();
"""


class TLSServer(http.server.ThreadingHTTPServer):
    """An HTTPS server whose TLS handshakes run in each connection's own thread.

    A connection that the browser opens ahead and never uses holds up only
    its own thread, never the acceptance of the next."""

    daemon_threads = True

    def __init__(self, address, handler, context, timeout):
        super().__init__(address, handler)
        self.context = context
        self.timeout_seconds = timeout

    def finish_request(self, request, client_address):
        request.settimeout(self.timeout_seconds)
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        super().finish_request(request, client_address)


def installed_version(library, name):
    try:
        with open(os.path.join(library, name, "package.json"), encoding="utf-8") as f:
            return json.load(f).get("version")
    except (OSError, ValueError):
        return None


def make_handler(library, log):
    """Answers CDN paths of the installed packages (at their installed versions) from the library folder."""
    root = os.path.realpath(library)

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send(self, status, body, kind):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            match = CDN_PATH.match(path)
            if match and installed_version(library, match.group(1)) == match.group(2):
                file = os.path.realpath(os.path.join(root, match.group(1), match.group(3)))
                # only files inside the installed libraries
                if file.startswith(root + os.sep) and os.path.isfile(file):
                    kind = "text/css" if file.endswith(".css") else "text/javascript"
                    with open(file, "rb") as f:
                        self.send(200, f.read(), kind)
                    log.append("200 " + path)
                    return
            log.append("404 " + path)
            self.send(404, b"not found", "text/plain")

    return Handler


def make_certificate(folder):
    """A key and a self-signed certificate for the CDN's host name, made by openssl."""
    openssl = shutil.which("openssl")
    if not openssl:
        return None
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    result = subprocess.run([openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                             "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + CDN_HOST,
                             "-addext", "subjectAltName=DNS:" + CDN_HOST],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if result.returncode != 0:
        print(result.stderr.decode("utf-8", "replace"), file=sys.stderr)
        return None
    return key, cert


def check_view(found, args):
    """Raises Failure unless every feature lies inside the view and they show the site."""
    if "error" in found:
        raise Failure("%s: %s" % (args.url, found["error"]))
    width, height = found["size"]
    print("the map is %d x %d pixels; the view (%s) spans %s at %.4f units a pixel"
          % (width, height, found["projection"], found["extent"], found["resolution"]))
    outside = []
    xs, ys = [], []
    for f in found["features"]:
        x, y = f["pixel"]
        xs.append(x)
        ys.append(y)
        name = json.dumps(f["properties"], sort_keys=True)
        print("feature %s at %s is drawn at pixel %.0f, %.0f" % (name, f["coordinate"], x, y))
        if not (0 <= x <= width and 0 <= y <= height):
            outside.append("%s at pixel %.0f, %.0f" % (name, x, y))
    if outside:
        raise Failure("%s: outside the %d x %d map's view lie %s" % (args.url, width, height, "; ".join(outside)))
    share = max((max(xs) - min(xs)) / width, (max(ys) - min(ys)) / height)
    if len(found["features"]) > 1 and share < args.min_share:
        raise Failure("%s: the features span only %.1f%% of the view's width or height, not %.0f%%"
                      % (args.url, share * 100, args.min_share * 100))
    if args.names:
        check_names(found, args, width, height)
    if args.lon is not None and args.lat is not None:
        lon, lat = found["lonLat"]
        print("the view centres on %s, which is %.6fE %.6fN" % (found["centre"], lon, lat))
        if abs(lon - args.lon) > args.tolerance or abs(lat - args.lat) > args.tolerance:
            raise Failure("%s: the view centres on %.6fE %.6fN, not within %g degrees of %gE %gN"
                          % (args.url, lon, lat, args.tolerance, args.lon, args.lat))


def check_names(found, args, width, height):
    """Raises Failure unless each name labels its feature visibly inside the view."""
    # how far a label may stand from its feature's point, in pixels
    near = 40
    missing = []
    for name in args.names.split(","):
        features = [f for f in found["features"] if str(f["properties"].get("SHORTNAME")) == name]
        if len(features) != 1:
            missing.append("%s (%d features carry that SHORTNAME)" % (name, len(features)))
            continue
        x, y = features[0]["pixel"]
        shown = [l for l in found.get("labels", []) if l["text"] == name]
        placed = [l for l in shown
                  if l["left"] >= 0 and l["top"] >= 0 and l["right"] <= width and l["bottom"] <= height
                  and l["left"] - near <= x <= l["right"] + near and l["top"] - near <= y <= l["bottom"] + near]
        if not placed:
            missing.append("%s (%s)" % (name, "shown at %s" % [(round(l["left"]), round(l["top"])) for l in shown]
                                        if shown else "shown nowhere"))
            continue
        l = placed[0]
        print("feature %s is labelled at pixel %.0f, %.0f - %.0f, %.0f"
              % (name, l["left"], l["top"], l["right"], l["bottom"]))
    if missing:
        raise Failure("%s: no visible label inside the view beside its feature for %s; texts shown: %s"
                      % (args.url, "; ".join(missing), ", ".join(sorted({l["text"] for l in found.get("labels", [])}))
                         or "none"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("url", help="the web map page, as the service serves it")
    parser.add_argument("--features", type=int, required=True, help="the number of features the map must show")
    parser.add_argument("--min-share", type=float, default=0.2,
                        help="least share of the view's width or height the features span (0.2)")
    parser.add_argument("--lon", type=float, help="expected longitude of the view's centre")
    parser.add_argument("--lat", type=float, help="expected latitude of the view's centre")
    parser.add_argument("--tolerance", type=float, default=0.01, help="allowed difference in degrees (0.01)")
    parser.add_argument("--names", help="comma-separated SHORTNAMEs each shown beside its feature")
    parser.add_argument("--library", default=os.path.join(here, "node_modules"),
                        help="the installed npm packages (default: node_modules beside this script)")
    parser.add_argument("--chromedriver", help="the chromedriver program (default: /usr/bin/chromedriver)")
    parser.add_argument("--browser", help="the Chromium program (default: found on the machine)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds for each step (default 30)")
    args = parser.parse_args()

    missing = [n for n in sorted(REQUIRED) if not os.path.isfile(os.path.join(args.library, n, REQUIRED[n]))]
    if missing:
        print("SKIPPED: the map libraries %s are not installed in %s (scripts/setup installs them)"
              % (", ".join(missing), args.library), file=sys.stderr)
        return EXIT_SKIPPED

    folder = tempfile.mkdtemp(prefix="stavix-webmap-")
    server = None
    try:
        made = make_certificate(folder)
        if not made:
            print("SKIPPED: openssl made no certificate for the local library server", file=sys.stderr)
            return EXIT_SKIPPED
        key, cert = made
        log = []
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        https = TLSServer(("127.0.0.1", 0), make_handler(args.library, log), context, args.timeout)
        threading.Thread(target=https.serve_forever, daemon=True).start()
        server = https
        port = server.server_address[1]

        def check(driver):
            driver.open(args.url)
            found = driver.call("POST", driver.path("/execute/async"),
                                {"script": VIEW_SCRIPT, "args": [args.timeout, args.features]}) or {}
            try:
                check_view(found, args)
            except Failure as e:
                raise Failure("%s\nlibrary requests: %s" % (e, ", ".join(log) or "none"))

        # The CDN's host leads to the local server, whose certificate the
        # browser takes; every other host but the local one is unresolvable,
        # so base-map tiles and anything else from outside fail instead of
        # going out.
        return run_in_browser(check, args.chromedriver, args.browser, args.timeout,
                              ["--host-resolver-rules=MAP %s 127.0.0.1:%d, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"
                               % (CDN_HOST, port), "--ignore-certificate-errors"])
    finally:
        if server:
            server.shutdown()
            server.server_close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
