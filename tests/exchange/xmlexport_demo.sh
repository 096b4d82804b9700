#!/usr/bin/env bash
# The XML export of the demo end to end: stavix-sysdata writes the demo with
# its template configuration; stavix-dev exports DEMO01's "All objects"
# through the template "Demo boreholes" into a zip archive. The archive is
# named "Export_<dd.mm.yyyy> (<hh.mm.ss>).zip", holds one deflated entry per
# borehole named "<name> (<n>).XML" with 4, 5 and 6 layer elements whose
# soil words come from the code list, each a well-formed UTF-8 document read
# back by Python's XML parser, and the log holds the success line only. A
# borehole whose short name holds a control character fails the command.
# usage: xmlexport_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
[ -s "$work/root/CONFIG/XMLTemplates.sxk" ] || fail "no template configuration"
out=$("$dev" "$work/root" xmlexport "$work/out" 2>&1) || fail "xmlexport: $out"
echo "$out"
echo "$out" | grep -qx "log: All objects successfully exported" || fail "log line"
[ "$(echo "$out" | grep -c '^log: ')" = 1 ] || fail "one log line"

python3 - "$work/out" <<'PY' || fail "archive content"
import glob, os, re, sys, zipfile
import xml.etree.ElementTree as ET
zips = glob.glob(os.path.join(sys.argv[1], "*.zip"))
assert len(zips) == 1, zips
assert re.fullmatch(r"Export_\d\d\.\d\d\.\d{4} \(\d\d\.\d\d\.\d\d\)\.zip", os.path.basename(zips[0])), zips[0]
with zipfile.ZipFile(zips[0]) as z:
    infos = z.infolist()
    assert [i.filename for i in infos] == ["Borehole 1 (1).XML", "Borehole 2 (2).XML", "Borehole 3 (3).XML"], infos
    counts = []
    for i in infos:
        assert i.compress_type == zipfile.ZIP_DEFLATED, i
        data = z.read(i)
        assert data.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'), data[:60]
        root = ET.fromstring(data)
        assert root.tag == "borehole" and root.get("name", "").startswith("B"), root.attrib
        lon, lat = map(float, root.find("position").text.split())
        assert 5 < lon < 15 and 45 < lat < 56, (lon, lat)
        layers = root.findall("layer")
        for l in layers:
            assert l.get("soil") in {"silt", "clay", "sand", "gravel"}, l.attrib
            float(l.get("depth"))
        counts.append(len(layers))
    assert counts == [4, 5, 6], counts
PY

# A short name holding a control character cannot be written as XML: that
# object is not exported, the log names it with the reason and holds no
# success line, the others are in the archive, and the command fails.
python3 - "$work/root/DEMO.db" <<'PY' || fail "changing the demo data"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE STAVIX_LOC_BHHEAD SET SHORTNAME='B1'||char(1) WHERE LOCID=1")
db.commit()
PY
if out=$("$dev" "$work/root" xmlexport "$work/bad" 2>&1); then fail "xmlexport succeeded with a failed object: $out"; fi
echo "$out"
echo "$out" | grep -qx "log: \[Borehole 1 (1)\]" || fail "the failed object is not logged"
echo "$out" | grep -q "^log: .*U+0001" || fail "the log does not say why"
if echo "$out" | grep -q "successfully exported"; then fail "success line after a failure"; fi
echo "$out" | grep -qx "Borehole 2 (2).XML: 5 layer elements" || fail "the other objects are missing"
if echo "$out" | grep -q "Borehole 1 (1).XML:"; then fail "the failed object is in the archive"; fi
echo "PASS"
