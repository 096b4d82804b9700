#!/usr/bin/env bash
# The object-manager tree over the demo end to end: stavix-sysdata writes
# the demo; stavix-dev builds the tree down to DEMO01's "All objects" query
# (three boreholes), selects borehole 1 through a selection text and writes
# the project node's plug-in text into a new owner-only file, read back with
# an INI reader; an existing file is never written over.
# usage: tree_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
out=$("$dev" "$work/root" tree "$work/plugin.ini" 2>&1) || fail "tree: $out"
grep -q "^  Databases \[" <<<"$out" || fail "Databases below the root: $out"
grep -q "^  System configuration \[" <<<"$out" || fail "system node below the root: $out"
grep -q "^    Demo \[.*Close database" <<<"$out" || fail "Demo open with its methods: $out"
grep -q "^      Demo project \[.*Close project" <<<"$out" || fail "DEMO01 open: $out"
grep -q "^          All objects \[222\]" <<<"$out" || fail "all-objects query: $out"
[ "$(grep -c '^            Borehole [0-9] \[' <<<"$out")" = 3 ] || fail "three borehole nodes: $out"
grep -q "^      All boreholes \[235\]" <<<"$out" || fail "the system query below the database: $out"
grep -q "^selected: Borehole 1 \[230\]" <<<"$out" || fail "borehole 1 selected: $out"

[ "$(stat -c %a "$work/plugin.ini")" = 600 ] || fail "plug-in text not owner-only"
python3 - "$work/plugin.ini" <<'PY' || fail "plug-in text read back"
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8")
assert ini["Params"]["PRJID"] == "DEMO01", ini["Params"].get("PRJID")
assert ini["Params"]["DBNode"] == "3"
assert ini["Params"]["Database"].startswith("Demo:")
assert not ini.has_section("Objects"), "a project node lists no objects"
PY

if out=$("$dev" "$work/root" tree "$work/plugin.ini" 2>&1); then fail "an existing file was written over"; fi
echo "tree demo ok"
