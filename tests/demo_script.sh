# What the demo scripts share, sourced with their arguments: stavix-sysdata
# and stavix-dev from the first two, a work folder removed at the end, and
# fail, which says what failed and ends the script with 1.
set -u
sysdata=$1
dev=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
