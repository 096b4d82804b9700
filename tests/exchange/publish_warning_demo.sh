#!/usr/bin/env bash
# A warning of a publication method as the operator sees it: without the AGS
# legend query (SYSLIB/AGSLEGEND.SLQ) the demo's AGS export still writes its
# file, and its warning is said once, by the export's dialog, on one line
# whose wrapped lines are joined by single blanks.
# usage: publish_warning_demo.sh STAVIX-SYSDATA STAVIX-DEV
# shellcheck source=../demo_script.sh
source "$(dirname "$0")/../demo_script.sh"

"$sysdata" "$work/root" >/dev/null || fail "stavix-sysdata"
rm -f "$work/root/SYSLIB/AGSLEGEND.SLQ"
cp "$work/root/DEMO.db" "$work/copy.db"
out=$("$dev" "$work/root" publish "$work/copy.db" "$work/out" 2>&1) || fail "publish: $out"
grep -q "^AGS: $work/out/DEMO01.ags$" <<<"$out" || fail "AGS file: $out"
[ "$(grep -c "legend units" <<<"$out")" = 1 ] || fail "the warning once: $out"
warning=$(grep '^Dialog "AGS-Export": WARNING! ' <<<"$out") || fail "the warning's dialog: $out"
if grep -q "  " <<<"$warning"; then fail "doubled blanks: $warning"; fi
grep -q "legend units could not be executed properly\. These units are not included or incomplete in the export file\. The following error occurred: " <<<"$warning" ||
  fail "the warning's text: $warning"
grep -q "AGSLEGEND.SLQ does not exist\. -> " <<<"$warning" || fail "the warning's cause: $warning"
echo "publish warning demo ok"
