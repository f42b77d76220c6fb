#!/usr/bin/env bash
# Whole-process CPU time of navlog against cat copying navlog's own report,
# on the largest track file and on a typical journey, and navlog's peak
# resident memory. Needs GNU time (Debian's package time).
#
#   bench/compare.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-301}

cmake --workflow --preset bench >/dev/null
build=$root/build/bench
navlog=$build/navlog
cputime=$build/bench/navlog_cputime

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A track file that counts and stores N points, with coordinates at random.
make_track() {
  local n=$1 file=$2
  {
    printf 'TRAC1.00\xee\xee\xee\xee\x20\x03\x05\x18\x10\x15\x30'
    head -c 15 /dev/zero
    printf "\\x$(printf %02x $((n >> 8)))\\x$(printf %02x $((n & 255)))"
    head -c 36 /dev/zero
    printf 'BENCH'
    head -c 103 /dev/zero
    head -c $((n * 8)) /dev/urandom
  } >"$file"
}

echo "cores: $(nproc); rounds: $rounds, alternating navlog and cat"
for n in 65535 500; do
  make_track "$n" "$work/t$n.trk"
  "$navlog" /# "$work/t$n.trk" >"$work/report$n"
  read -r t_navlog t_cat < <("$cputime" "$rounds" "$work/out" \
    -- "$navlog" /# "$work/t$n.trk" -- cat "$work/report$n")
  awk -v n="$n" -v a="$t_navlog" -v b="$t_cat" -v size="$(stat -c %s "$work/report$n")" \
    'BEGIN { printf "%5d points (%d-byte report): navlog %d us, cat %d us, ratio %.2f\n", n, size, a, b, a / b }'
done

# GNU time reports the peak of the process it starts itself, so it runs
# navlog directly; the median of 21 runs evens out where the loader puts
# things.
peak_rss() {
  for _ in $(seq 21); do
    /usr/bin/time -f %M "$navlog" /# "$1" 2>&1 >"$work/out"
  done | sort -n | sed -n 11p
}
make_track 0 "$work/t0.trk"
rss0=$(peak_rss "$work/t0.trk")
rss65535=$(peak_rss "$work/t65535.trk")
echo "peak resident memory (median): ${rss0} KiB for 0 points, ${rss65535} KiB for 65535" \
  "points, $((rss65535 - rss0)) KiB more"
