#!/usr/bin/env bash
# Requests per second of /GetImage for the borehole log of demo borehole 1
# (PNG) from two builds on the same machine, measured in turns: both services
# run side by side on freshly generated demos, and wrk asks one, then the
# other, in short slices (1 s each, 12 slices per build and connection count,
# at 1 connection and at 8 over 4 threads). On a machine whose cores change
# speed by the minute (a shared virtual machine) the slices of both builds
# see the same mix of fast and slow moments; two runs of getimage_wrk.sh one
# after the other do not.
#
# bash bench/getimage_compare.sh REFERENCE_BUILD_DIR [BUILD_DIR]
#   SLICES=12 SLICE=1 (seconds) CONNS="1 8" change the plan; CPUS=2,3 runs
#   both services on those cores (taskset) and WRK_CPUS=4 wrk on its own, so
#   that both builds run on the same cores in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
REF=${1:?usage: bash bench/getimage_compare.sh REFERENCE_BUILD_DIR [BUILD_DIR]}
BUILD_DIR=${2:-${BUILD_DIR:-build}}
SLICES=${SLICES:-12}
SLICE=${SLICE:-1}
CONNS=${CONNS:-1 8}
TARGET=${TARGET:-/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1}
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/setup" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start NAME BUILD: a service of the build on a demo of its own; its URL in $work/NAME.url
start() {
  local name=$1 build=$2 port admin
  "$build/sysdata/stavix-sysdata" "$work/$name" >/dev/null
  port=$(free_port)
  admin=$(free_port)
  ${CPUS:+taskset -c "$CPUS"} "$build/apps/stavix-service/stavix-service" --root "$work/$name" --listen 127.0.0.1 --port "$port" \
    --admin-port "$admin" >"$work/$name.log" 2>&1 &
  pids+=($!)
  echo "http://127.0.0.1:$port$TARGET" >"$work/$name.url"
}
start ref "$REF"
start new "$BUILD_DIR"
for name in ref new; do
  url=$(cat "$work/$name.url")
  for _ in $(seq 1 100); do curl -sf "$url" -o "$work/$name.png" && break; sleep 0.1; done
  # the answer must be a PNG page, or the figures measure an error
  if ! [ -s "$work/$name.png" ] || [ "$(head -c 8 "$work/$name.png" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    echo "the $name service did not answer $TARGET with a PNG" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  echo "$name: $(cat "$work/$name.url" | cut -d/ -f1-3) answer bytes $(stat -c %s "$work/$name.png")"
done

# slice NAME CONNS: one slice of wrk; adds its requests and seconds to the totals
declare -A requests seconds errors
slice() {
  local name=$1 c=$2 threads=$2 out
  [ "$threads" -gt 4 ] && threads=4
  out=$(${WRK_CPUS:+taskset -c "$WRK_CPUS"} wrk -t"$threads" -c"$c" -d"${SLICE}s" "$(cat "$work/$name.url")")
  local n s e
  n=$(awk '/requests in/{print $1}' <<<"$out")
  s=$(awk '/requests in/{sub(/s,$/, "", $4); print $4}' <<<"$out")
  e=$(awk '/Non-2xx|Socket errors/{n++} END{print n+0}' <<<"$out")
  requests[$name.$c]=$(( ${requests[$name.$c]:-0} + n ))
  seconds[$name.$c]=$(python3 -c "print(${seconds[$name.$c]:-0} + $s)")
  errors[$name.$c]=$(( ${errors[$name.$c]:-0} + e ))
}

for c in $CONNS; do
  # warm both: every worker that will take requests has run one
  slice ref "$c"; slice new "$c"
  requests[ref.$c]=0; requests[new.$c]=0; seconds[ref.$c]=0; seconds[new.$c]=0; errors[ref.$c]=0; errors[new.$c]=0
  for _ in $(seq 1 "$SLICES"); do
    slice ref "$c"
    slice new "$c"
  done
  for name in ref new; do
    if [ "${errors[$name.$c]}" -ne 0 ] || [ "${requests[$name.$c]}" -eq 0 ]; then
      echo "the $name service failed requests at $c connections" >&2
      exit 1
    fi
  done
  python3 - "$c" "${requests[ref.$c]}" "${seconds[ref.$c]}" "${requests[new.$c]}" "${seconds[new.$c]}" <<'PY'
import sys
c, rn, rs, nn, ns = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
print(f"== {c} connection(s): reference {rn / rs:.1f} requests/s ({rn} in {rs:.1f} s), "
      f"build {nn / ns:.1f} requests/s ({nn} in {ns:.1f} s), build / reference {nn / ns / (rn / rs):.2f}")
PY
done
