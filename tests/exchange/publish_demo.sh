#!/usr/bin/env bash
# The publication methods of the demo end to end: stavix-sysdata writes the
# demo with its publication "Demo" and its AGS export definition; stavix-dev
# lists the methods of DEMO01's "All objects" query (the publication last)
# and runs the AGS export without a warning (read back by a CSV reader: TRAN,
# PROJ, LOCA, 15 GEOL rows, each with the legend number of its soil, DETL,
# ABBR, TYPE and UNIT), the shape
# export when the program has it (read back by OGR: three points) and the
# publication (the copy of DEMO.db gains PUBLISHED_DEMO01
# with three rows; the generated DEMO.db stays without it).
# usage: publish_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
[ -f "$work/root/CONFIG/Demo.SPC" ] || fail "no demo publication"
[ -f "$work/root/CONFIG/AGSExport.AED" ] || fail "no AGS export definition"
cp "$work/root/DEMO.db" "$work/copy.db"

out=$("$dev" "$work/root" publish "$work/copy.db" "$work/out" 2>"$work/publish.err") || fail "publish: $out"
methods=$(sed -n '1,/^AGS/p' <<<"$out" | grep -v '^AGS')
[ "$(tail -n 1 <<<"$methods")" = "Demo" ] || fail "the publication last: $out"
grep -qx "Export to AGS-format" <<<"$methods" || fail "the AGS export offered: $out"
grep -q "^AGS: $work/out/DEMO01.ags$" <<<"$out" || fail "AGS file: $out"
grep -q "^Demo: PUBLISHED_DEMO01 3 rows$" <<<"$out" || fail "the publication's table: $out"
# the demo's legend query classifies the layers: the export warns of nothing,
# neither in its result nor in a dialog
if grep -qi "AGS warning\|legend units" - "$work/publish.err" <<<"$out"; then
  fail "the AGS export warns: $out $(cat "$work/publish.err")"
fi

python3 - "$work/out/DEMO01.ags" <<'PY' || fail "AGS file read back"
import csv, io, sys
raw = open(sys.argv[1], "rb").read()
assert raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "CRLF line ends"
groups, current = {}, None
for line in raw.decode("cp1252").split("\r\n")[:-1]:
    if not line:
        current = None
        continue
    assert line.startswith('"') and line.endswith('"'), line
    fields = next(csv.reader(io.StringIO(line)))
    if fields[0] == "GROUP":
        current = fields[1]
        assert current not in groups, current
        groups[current] = []
        continue
    assert current, line
    groups[current].append(fields)
assert list(groups) == ["TRAN", "PROJ", "LOCA", "GEOL", "DETL", "ABBR", "TYPE", "UNIT"], list(groups)
tran = [f for f in groups["TRAN"] if f[0] == "DATA"]
assert len(tran) == 1 and tran[0][1] == "0" and tran[0][6:10] == ["4.0", "", "|", "+"], tran
geol = [f for f in groups["GEOL"] if f[0] == "DATA"]
assert len(geol) == 4 + 5 + 6, len(geol)
assert [sum(1 for f in geol if f[1] == "Borehole %d" % n) for n in (1, 2, 3)] == [4, 5, 6], geol
assert all(len(f) == 11 for f in groups["GEOL"])
# every layer carries the legend number of its soil (GEOL_LEG), as the demo's
# legend query SYSLIB/AGSLEGEND.SLQ classifies it
heading = next(f for f in groups["GEOL"] if f[0] == "HEADING")
desc, leg = heading.index("GEOL_DESC"), heading.index("GEOL_LEG")
legend = {"Clay": "201", "Silt": "301", "Sand": "401", "Gravel": "501"}
for f in geol:
    soil = f[desc].split(", ")[1]
    assert f[leg] == legend[soil], f
assert {f[leg] for f in geol} == set(legend.values()), geol
PY

if grep -q "^shape: not part of this program$" <<<"$out"; then
  echo "shape export not built: skipped"
else
  grep -q "^shape: $work/out/boreholes.shp$" <<<"$out" || fail "shape file: $out"
  n=$(ogrinfo -ro -so -al "$work/out/boreholes.shp" 2>/dev/null | sed -n 's/^Feature Count: //p')
  [ "$n" = 3 ] || fail "three points in the shape file: $n"
  ogrinfo -ro -so -al "$work/out/boreholes.shp" | grep -q "^Geometry: Point" || fail "points"
fi

python3 - "$work/copy.db" "$work/root/DEMO.db" <<'PY' || fail "database tables"
import sqlite3, sys
copy = sqlite3.connect(sys.argv[1])
assert copy.execute("SELECT COUNT(*) FROM PUBLISHED_DEMO01").fetchone()[0] == 3
assert copy.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
original = sqlite3.connect(sys.argv[2])
assert original.execute("SELECT COUNT(*) FROM sqlite_master WHERE name='PUBLISHED_DEMO01'").fetchone()[0] == 0
PY

# a second run finds the table there: the publication's command fails and says so
if out2=$("$dev" "$work/root" publish "$work/copy.db" "$work/out2" 2>&1); then fail "a second publication into the same table: $out2"; fi
grep -qi "PUBLISHED_DEMO01" <<<"$out2" || fail "the failure names the table: $out2"
echo "publish demo ok"
