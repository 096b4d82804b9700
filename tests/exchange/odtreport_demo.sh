#!/usr/bin/env bash
# The database report of the demo end to end: stavix-sysdata writes the demo
# with its report template web/DemoReport.odt; stavix-dev fills it in for the
# database "Demo". The written package starts with its stored "mimetype",
# its content.xml and styles.xml are well-formed, the title is filled in and
# Pictures/log.png is the rendered log (a PNG larger than the template's
# one-pixel picture). A macro that cannot be resolved fails the command.
# usage: odtreport_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
out=$("$dev" "$work/root" odtreport "$work/report.odt" 2>&1) || fail "odtreport: $out"
echo "$out"
echo "$out" | grep -q "^success: Log.slo" || fail "log picture"
if echo "$out" | grep -q "^error:"; then fail "errors in the protocol"; fi

python3 - "$work/report.odt" <<'PY' || fail "package content"
import sys, zipfile
import xml.dom.minidom as minidom
with zipfile.ZipFile(sys.argv[1]) as z:
    infos = z.infolist()
    assert infos[0].filename == "mimetype" and infos[0].compress_type == zipfile.ZIP_STORED, infos[0]
    assert z.read("mimetype") == b"application/vnd.oasis.opendocument.text"
    content = z.read("content.xml")
    minidom.parseString(content)
    minidom.parseString(z.read("styles.xml"))
    assert b">Demo report</text:h>" in content, content
    assert b"TextParam?" not in content
    png = z.read("Pictures/log.png")
    assert png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 1000, len(png)
PY

# A macro that cannot be resolved is an error of the protocol: the report
# is written with the placeholder marked, and the command fails.
# A layout named by its absolute path inside the template's folder is used
# (its element is missing here, which is not a path's fault); the report
# names a missing layout in the template's folder, never by the server's
# folders.
python3 - "$work/root/web/DemoReport.odt" "$work/root/web/Log.slo" <<'PY' || fail "changing the template"
import os, sys, zipfile
src, log = sys.argv[1], sys.argv[2]
added = ("<text:p>#Stavix:getmakro$NOFIELD$#</text:p>"
         "<text:p>#Stavix:gettext?LAYOUT=" + log + "&amp;ElementName=nothing#</text:p>"
         "<text:p>#Stavix:gettext?LAYOUT=Missing.slo&amp;ElementName=x#</text:p>"
         "<text:p>#Stavix:gettext?LAYOUT=&amp;ElementName=y#</text:p>"
         "<text:p>#Stavix:gettext?LAYOUT=DemoRefs&amp;ElementName=z#</text:p>").encode()
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(src + ".new", "w", zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        data = zin.read(info)
        if info.filename == "content.xml":
            data = data.replace(b"</office:text>", added + b"</office:text>", 1)
        zout.writestr(info, data)
os.replace(src + ".new", src)
PY
if out=$("$dev" "$work/root" odtreport "$work/bad.odt" 2>&1); then fail "odtreport succeeded with errors: $out"; fi
echo "$out"
echo "$out" | grep -q '^error: .*\$NOFIELD\$' || fail "no error entry: $out"
[ -s "$work/bad.odt" ] || fail "the report with the marked placeholder was not written"
if echo "$out" | grep -q "outside the folder"; then fail "a layout inside the folder refused: $out"; fi
absolute=$(echo "$out" | grep "^error: .*LAYOUT=$work/root/web/Log.slo.*nothing") || fail "the absolute layout: $out"
if echo "${absolute#*ElementName=nothing#}" | grep -q "$work"; then fail "a server path in the message: $absolute"; fi
# a placeholder that names no layout says so, and one that names a folder
# says it is one
echo "$out" | grep -q "^error: #Stavix:gettext?LAYOUT=&amp;ElementName=y# No layout is named: LAYOUT= is empty\.$" ||
  fail "no layout: $out"
echo "$out" | grep -q "^error: #Stavix:gettext?LAYOUT=DemoRefs&amp;ElementName=z# DemoRefs is a folder, not a file\.$" ||
  fail "the folder: $out"
missing=$(echo "$out" | grep "^error: .*Missing.slo") || fail "no error for the missing layout: $out"
if echo "${missing#*ElementName=x#}" | grep -q "$work"; then fail "a server path in the message: $missing"; fi
python3 - "$work/bad.odt" "$work" <<'PY' || fail "a server path in the report"
import sys, zipfile
content = zipfile.ZipFile(sys.argv[1]).read("content.xml").decode()
start = content.index("LAYOUT=Missing.slo")
end = content.index("</text:p>", start)
assert sys.argv[2] not in content[start:end], content[start:end]
PY
echo "PASS"
