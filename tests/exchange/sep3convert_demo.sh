#!/usr/bin/env bash
# The SEP to SEP3 object conversion on the demo: stavix-sysdata writes the
# demo with its SEP3 dictionaries and code list, stavix-dev converts a small
# SEP object with the first conversion of the demo's configuration.
# usage: sep3convert_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
[ -f "$work/root/SYSLIB/SEPTOLGRB2.INI" ] || fail "no SEPTOLGRB2.INI in the system library"
out=$("$dev" "$work/root" sep3convert 2>&1) || fail "sep3convert: $out"
grep -q "^S3STAMM .*KFIND=M .*BVER=TB" <<<"$out" || fail "head data: $out"
[ "$(grep -c '^S3SCHDAT .*LAYERCNTR=0 .*VERSCODE=ERST$' <<<"$out")" = 2 ] || fail "one ERST record a layer: $out"
grep -q "^S3SCHDAT .*DEPTHTO=2.0000 PETRO=T " <<<"$out" || fail "converted petrography: $out"
head=$(grep -n -A1 "^SEP 1/S1: $" <<<"$out" | tail -1)
[ "${head#*-}" = "==========" ] || fail "report head: $out"
grep -q "^Petrografie => Der Code 'Ton' wurde durch den Code 'T' ersetzt.$" <<<"$out" || fail "9277 line: $out"
"$dev" "$work/root" sep3convert extra >/dev/null 2>&1
[ $? = 2 ] || fail "an argument too many exits with 2"
echo ok
