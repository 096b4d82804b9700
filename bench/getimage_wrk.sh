#!/usr/bin/env bash
# Requests per second and latency of /GetImage for the borehole log of demo
# borehole 1 (PNG), through the service started on a freshly generated demo,
# with wrk at 1 connection (one request's own time) and then at 8 connections
# over 4 threads, 10 s each (loopback).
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
