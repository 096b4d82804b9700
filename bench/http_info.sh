#!/usr/bin/env bash
# Requests per second of /Info (8 and 64 connections, loopback) beside nginx
# serving a static file of the same size, in the same run. Needs wrk and nginx
# (bash bench/http_info.sh after scripts/build; installs them if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${DURATION:-5s}
missing=()
command -v nginx >/dev/null || missing+=(nginx-light)
command -v wrk >/dev/null || missing+=(wrk)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=()
  [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
work=$(mktemp -d)
cleanup() {
  [ -n "${svc:-}" ] && kill "$svc" 2>/dev/null || true
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
"$BUILD_DIR/sysdata/stavix-sysdata" "$work/demo" >/dev/null
port=$(free_port)
admin=$(free_port)
"$BUILD_DIR/apps/stavix-service/stavix-service" --root "$work/demo" --listen 127.0.0.1 --port "$port" --admin-port "$admin" >"$work/svc.log" 2>&1 &
svc=$!
for _ in $(seq 1 50); do curl -sf "http://127.0.0.1:$port/Info" -o "$work/info.html" && break; sleep 0.1; done
size=$(stat -c %s "$work/info.html")
mkdir -p "$work/www"
head -c "$size" /dev/zero | tr '\0' 'x' >"$work/www/info.html"
nport=$(free_port)
cat >"$work/nginx.conf" <<CONF
daemon on;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work; uwsgi_temp_path $work; scgi_temp_path $work;
  server { listen 127.0.0.1:$nport; root $work/www; }
}
CONF
nginx -c "$work/nginx.conf"
sleep 0.3
rps() { wrk -t2 -c"$2" -d"$DURATION" "$1" | awk '/Requests\/sec/ {print $2}'; }
echo "body bytes: $size"
for c in 8 64; do
  s=$(rps "http://127.0.0.1:$port/Info" "$c")
  n=$(rps "http://127.0.0.1:$nport/info.html" "$c")
  echo "$c connections: stavix-service /Info $s requests/s, nginx static file $n requests/s"
  awk -v c="$c" -v s="$s" -v n="$n" 'BEGIN { printf "%d connections: ratio %.2f of nginx\n", c, s / n }'
done
