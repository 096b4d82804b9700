#!/usr/bin/env bash
# Requests per second and latency of /GetImage for the borehole log of demo
# borehole 1 (PNG), through the service started on a freshly generated demo,
# with wrk at 1 connection (one request's own time) and then at 8 connections
# over 4 threads, 10 s each (loopback); then the same 8 connections spread over
# two project databases (a second service on a demo root with a second web site
# "Demo2" on a copy of the demo database).
# bash bench/getimage_wrk.sh after scripts/build (wrk comes with scripts/setup).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${DURATION:-10s}
TARGET=${TARGET:-/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1}
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup" >&2; exit 1; }
work=$(mktemp -d)
cleanup() {
  [ -n "${svc:-}" ] && kill "$svc" 2>/dev/null && wait "$svc" 2>/dev/null || true
  [ -n "${svc2:-}" ] && kill "$svc2" 2>/dev/null && wait "$svc2" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
"$BUILD_DIR/sysdata/stavix-sysdata" "$work/demo" >/dev/null
port=$(free_port)
admin=$(free_port)
"$BUILD_DIR/apps/stavix-service/stavix-service" --root "$work/demo" --listen 127.0.0.1 --port "$port" \
  --admin-port "$admin" >"$work/svc.log" 2>&1 &
svc=$!
url="http://127.0.0.1:$port$TARGET"
for _ in $(seq 1 100); do curl -sf "$url" -o "$work/first.png" && break; sleep 0.1; done
if ! [ -s "$work/first.png" ]; then
  echo "the service did not answer $TARGET" >&2
  cat "$work/svc.log" >&2
  exit 1
fi
echo "answer bytes: $(stat -c %s "$work/first.png")"
echo "== 1 connection"
wrk -t1 -c1 -d"$DURATION" --latency "$url"
echo "== 8 connections"
wrk -t4 -c8 -d"$DURATION" --latency "$url"

# ---- 8 connections over two databases: each connection asks in turn for the
# log through the web site "Demo" and through "Demo2", whose project database
# is a copy of the demo's with the project DEMO02.
kill "$svc" 2>/dev/null && wait "$svc" 2>/dev/null || true
svc=
"$BUILD_DIR/sysdata/stavix-sysdata" "$work/two" >/dev/null
"$BUILD_DIR/bench/demo_second_site" "$work/two" Demo2
# a project id is unique over the open databases: the copy's project becomes DEMO02
python3 - "$work/two/Demo2.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (table,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'").fetchall():
    for column in [row[1] for row in db.execute('PRAGMA table_info("%s")' % table)]:
        db.execute('UPDATE "%s" SET "%s" = \'DEMO02\' || substr("%s", 7) WHERE "%s" LIKE \'DEMO01%%\''
                   % (table, column, column, column))
db.commit()
PY
target2=${TARGET/DEMO01/DEMO02}
port2=$(free_port)
admin2=$(free_port)
"$BUILD_DIR/apps/stavix-service/stavix-service" --root "$work/two" --listen 127.0.0.1 --port "$port2" \
  --admin-port "$admin2" >"$work/svc2.log" 2>&1 &
svc2=$!
# The first site answers the log itself; the second the same page of its own
# project (the head names the project): a PNG of the same signature and size.
for path in "$TARGET&WEBSITE=Demo" "$target2&WEBSITE=Demo2"; do
  rm -f "$work/site.png"
  for _ in $(seq 1 100); do curl -sf "http://127.0.0.1:$port2$path" -o "$work/site.png" && break; sleep 0.1; done
  if [ "$path" = "$TARGET&WEBSITE=Demo" ]; then
    same() { cmp -s "$work/first.png" "$work/site.png"; }
  else
    same() { [ -s "$work/site.png" ] && cmp -s <(head -c 24 "$work/first.png") <(head -c 24 "$work/site.png"); }
  fi
  if ! same; then
    echo "$path does not answer the log of $TARGET" >&2
    cat "$work/svc2.log" >&2
    exit 1
  fi
done
cat >"$work/two.lua" <<LUA
local paths = { "$TARGET&WEBSITE=Demo", "$target2&WEBSITE=Demo2" }
local n = 0
request = function()
  n = n + 1
  return wrk.format("GET", paths[n % 2 + 1])
end
LUA
echo "two databases:"
wrk -t4 -c8 -d"$DURATION" --latency -s "$work/two.lua" "http://127.0.0.1:$port2"
