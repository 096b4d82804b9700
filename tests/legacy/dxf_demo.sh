#!/usr/bin/env bash
# The DXF export of the demo's log end to end: stavix-sysdata writes the demo;
# stavix-dev writes the layout "Log" of borehole 1 as DXF; the file is a
# release 14 drawing that OGR's DXF driver reads, its blocks are named
# "<stem>_<n>", and its texts hold the log's depth labels 2.00 ... 8.00 from
# top to bottom. Every other demo layout either exports drawings that ezdxf
# audits without an error or a repair (where installed), or fails and
# writes nothing.
# usage: dxf_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
out=$("$dev" "$work/root" dxf Log 1 "$work/log.dxf" 2>&1) || fail "dxf: $out"
[ -s "$work/log.dxf" ] || fail "no file: $out"
if "$dev" "$work/root" dxf "../Log" 1 "$work/x.dxf" >/dev/null 2>&1; then fail "a layout name with a path"; fi

python3 - "$work/log.dxf" <<'PY' || fail "DXF structure"
import re, sys
data = open(sys.argv[1], "rb").read()
assert b"\r\n" in data and data.count(b"\n") == data.count(b"\r\n"), "CR LF line ends"
lines = data.decode("cp1252").split("\r\n")
pairs = list(zip(lines[0::2], lines[1::2]))
assert ("1", "AC1014") in pairs, "release 14"
names = []
for i, (c, v) in enumerate(pairs):
    if c.strip() == "0" and v == "BLOCK":
        for c2, v2 in pairs[i + 1:]:
            if c2.strip() == "2":
                names.append(v2)
                break
assert names[:2] == ["*MODEL_SPACE", "*PAPER_SPACE"], names
assert len(names) > 2, "the log's groups are blocks"
for n in names[2:]:
    assert re.fullmatch(r".+_[0-9]+", n), n
# the depth labels of the log, read from the MTEXT entities
texts = []
for i, (c, v) in enumerate(pairs):
    if c.strip() == "0" and v == "MTEXT":
        y = text = None
        for c2, v2 in pairs[i + 1:]:
            if c2.strip() == "0":
                break
            if c2.strip() == "20":
                y = float(v2)
            if c2.strip() == "1":
                text = v2.split(";", 1)[1] if ";" in v2 else v2
        texts.append((text, y))
depths = [(t, y) for t, y in texts if t in ("2.00", "4.00", "6.00", "8.00")]
order = [t for t, y in sorted(depths, key=lambda p: -p[1])]
seen = []
for t in order:
    if t not in seen:
        seen.append(t)
assert seen == ["2.00", "4.00", "6.00", "8.00"], (seen, texts[:40])
PY

if command -v ogrinfo >/dev/null 2>&1; then
  ogrinfo -ro -so "$work/log.dxf" entities >"$work/ogr.txt" 2>&1 || fail "OGR: $(cat "$work/ogr.txt")"
  grep -q "Feature Count: [1-9]" "$work/ogr.txt" || fail "OGR read no features: $(cat "$work/ogr.txt")"
fi
# The map layout draws its map as a picture, which exports nothing to DXF,
# and the DIN 4022 layout prints its sheet instead of its pages: the command
# fails naming the layout and writes no drawing.
for layout in Map DIN4022; do
  if out=$("$dev" "$work/root" dxf "$layout" 1 "$work/$layout.dxf" 2>&1); then fail "an empty drawing of $layout: $out"; fi
  echo "$out" | grep -q "$layout.slo" || fail "the layout $layout is not named: $out"
  [ ! -e "$work/$layout.dxf" ] || fail "a drawing of $layout was written"
done
# Every demo layout either writes drawings that ezdxf reads and audits
# without an error or a repair, each with something in model space, or
# fails and writes nothing.
if ! /usr/bin/python3 -c "import ezdxf" 2>/dev/null; then
  echo "dxf demo ok (ezdxf not installed: no audit)"
  exit 0
fi
exported=0
for slo in "$work"/root/web/*.slo; do
  layout=$(basename "$slo" .slo)
  mkdir -p "$work/all/$layout"
  if ! out=$("$dev" "$work/root" dxf "$layout" 1 "$work/all/$layout/page.dxf" 2>&1); then
    [ -z "$(ls -A "$work/all/$layout")" ] || fail "$layout failed but wrote a drawing: $out"
    continue
  fi
  exported=$((exported + 1))
  /usr/bin/python3 - "$work/all/$layout"/*.dxf <<'PY' || fail "ezdxf audit of $layout"
import sys, ezdxf
for name in sys.argv[1:]:
    doc = ezdxf.readfile(name)
    audit = doc.audit()
    for e in audit.errors:
        print(name, "error", e.code, e.message)
    for e in audit.fixes:
        print(name, "fixed", e.code, e.message)
    assert doc.loaded_dxfversion == "AC1014", doc.loaded_dxfversion
    assert len(doc.modelspace()) > 0, name + ": nothing in model space"
    if audit.has_errors or audit.has_fixes:
        sys.exit(1)
PY
done
[ "$exported" -ge 1 ] || fail "no demo layout exported"
echo "dxf demo ok"
