#!/usr/bin/env bash
# The demo's measurement import end to end: stavix-sysdata writes the demo
# with its parameter text and CSV file; stavix-dev imports them into a copy
# of DEMO.db (two new samples), again with UpdateRecords=1 (nothing added,
# both kept) and with a text naming an unknown database (its error).
# usage: mesimport_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
params="$work/root/import/MESIMPORT.TXT"
[ -f "$params" ] || fail "no parameter text"
cp "$work/root/DEMO.db" "$work/copy.db"

out=$("$dev" "$work/root" mesimport "$work/copy.db" "$params" 2>&1) || fail "first import: $out"
grep -q "^New data records: 2$" <<<"$out" || fail "two new records: $out"
grep -q "^STAVIX_MES_MESREG: 22 -> 24$" <<<"$out" || fail "register (five W01 and five WAS analyses, twelve filter readings) grows by 2: $out"
grep -q "^integrity_check: ok$" <<<"$out" || fail "integrity: $out"

sed 's/UpdateRecords=0/UpdateRecords=1/' "$params" >"$work/update.txt"
out=$("$dev" "$work/root" mesimport "$work/copy.db" "$work/update.txt" 2>&1) || fail "update import: $out"
grep -q "^Data records not updated: 2$" <<<"$out" || fail "both kept: $out"
grep -q "^STAVIX_MES_MESREG: 24 -> 24$" <<<"$out" || fail "nothing added: $out"
grep -q "^integrity_check: ok$" <<<"$out" || fail "integrity: $out"

sed 's/^Database=Demo/Database=Nowhere\r\nPassword=s3cret/' "$params" >"$work/unknown.txt"
if out=$("$dev" "$work/root" mesimport "$work/copy.db" "$work/unknown.txt" 2>&1); then fail "unknown database accepted"; fi
grep -q "The database Nowhere could not be found." <<<"$out" || fail "error text: $out"
grep -q "s3cret" <<<"$out" && fail "password printed: $out"
echo "mesimport demo ok"
