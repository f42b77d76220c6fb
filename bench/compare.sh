#!/usr/bin/env bash
# Whole-process CPU time (user + system) of navlog against cat copying
# navlog's own report, and of navlog-export against navlog's listing of the
# same file, in interleaved rounds; then the peak resident memory of both
# programs for 0 points and for 65535. Each target is checked, but with
# NAVLOG_BENCH_FIGURES_ONLY set (one round on a busy machine, as CI runs
# it), where the figures are shown and nothing is judged. Needs GNU time
# (Debian's package time).
#
#   bench/compare.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-201}

cmake --workflow --preset bench >/dev/null
build=$root/build/bench
navlog=$build/navlog
export=$build/src/export/navlog-export
cputime=$build/bench/navlog_cputime

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A track file that counts N points and stores RECORDS of them: a drive
# that wanders from Tokyo station, so that every point is a position.
make_track() {
  perl -e '
    my ($n, $records) = @ARGV;
    my $out = "TRAC1.00" . ("\xee" x 4) . "\x20\x03\x05\x18\x10\x15\x30" . ("\0" x 15)
      . pack("n", $n) . ("\0" x 36) . "BENCH" . ("\0" x 67);
    srand(1);
    my ($lat, $lon) = (1027530, 4025290);
    for (1 .. $records) {
      $lat += int(rand(201)) - 100;
      $lon += int(rand(201)) - 100;
      $out .= substr(pack("N", $lon), 1) . "\0" . substr(pack("N", $lat), 1) . "\0";
    }
    print $out;' "$1" "$2" >"$3"
}

failed=0
figures_only=${NAVLOG_BENCH_FIGURES_ONLY:-}
# A verdict as it is shown: none where only figures are asked for.
shown() {
  if [ -n "$figures_only" ]; then echo "-"; else echo "$1"; fi
}
# compare WHAT TARGET A... -- B...: one row of the table; the ratio A / B
# must be at most TARGET, or at least it where TARGET begins with ">=";
# a TARGET of "-" shows the ratio alone.
compare() {
  local what=$1 target=$2
  shift 2
  read -r t_a t_b ratio least most < <("$cputime" "$rounds" "$work/out" "--" "$@")
  local verdict bound=${target#>=}
  if [ "$target" = - ]; then
    target="none" verdict=""
  elif [ "$bound" = "$target" ]; then
    verdict=$(awk -v r="$ratio" -v t="$bound" 'BEGIN { print (r <= t ? "met" : "NOT met") }')
    target="<= $bound"
  else
    verdict=$(awk -v r="$ratio" -v t="$bound" 'BEGIN { print (r >= t ? "met" : "NOT met") }')
    target=">= $bound"
  fi
  [ "$verdict" = met ] || [ "$target" = none ] || failed=1
  printf '| %-44s | %7d | %7d | %5.2f | %5.2f | %5.2f | %-7s %-7s |\n' \
    "$what" "$t_a" "$t_b" "$ratio" "$least" "$most" "$target" "$(shown "$verdict")"
}

make_track 65535 65535 "$work/full.trk"
make_track 65535 0 "$work/header-only.trk"
make_track 500 500 "$work/short.trk"
make_track 0 0 "$work/empty.trk"
make_track 1 1 "$work/one.trk"
for f in full header-only short; do
  "$navlog" /# "$work/$f.trk" >"$work/$f.report"
done
# The files just made go to the disk now, not during the first rows.
sync

echo "cores: $(nproc); $rounds interleaved rounds; CPU time in microseconds, median"
echo "| work                                         |       A |       B | ratio |   min |   max | target          |"
echo "|---|---|---|---|---|---|---|"
compare "navlog, 65535 points (A) / cat (B)" 1.3 \
  "$navlog" /# "$work/full.trk" -- cat "$work/full.report"
compare "navlog, header only, 65535 counted / cat" 1.3 \
  "$navlog" /# "$work/header-only.trk" -- cat "$work/header-only.report"
compare "navlog, 500 points / cat" 0.8 \
  "$navlog" /# "$work/short.trk" -- cat "$work/short.report"
for format in gpx kml geojson csv summary html; do
  compare "navlog-export -f $format, 65535 points / navlog" 5 \
    "$export" -f "$format" "$work/full.trk" -- "$navlog" /# "$work/full.trk"
done
# The same documents from positions taken as they are (-d wgs84): what is
# left of the work without the datum shift. No target.
for format in kml csv; do
  compare "navlog-export -f $format -d wgs84 / navlog" - \
    "$export" -f "$format" -d wgs84 "$work/full.trk" -- "$navlog" /# "$work/full.trk"
done

# gpsbabel, the converter a user would otherwise pick, on the same track:
# from the GPX document to KML, against navlog-export's KML from the file.
if command -v gpsbabel >/dev/null; then
  "$export" "$work/full.trk" >"$work/full.gpx"
  compare "gpsbabel gpx to kml / navlog-export -f kml" ">=20" \
    gpsbabel -t -i gpx -f "$work/full.gpx" -o kml,points=0 -F - -- \
    "$export" -f kml "$work/full.trk"
fi

# GNU time reports the peak of the process it starts itself. Where the
# loader puts things adds to it by chance, by up to some 200 KiB from run to
# run; the least of 21 runs is what the program itself needs.
peak_rss() {
  for _ in $(seq 21); do
    /usr/bin/time -f %M -o "$work/rss" "$@" >"$work/out" 2>/dev/null
    cat "$work/rss"
  done | sort -n | head -n 1
}
for program in navlog navlog-export; do
  if [ "$program" = navlog ]; then cmd=("$navlog" /#); else cmd=("$export"); fi
  rss0=$(peak_rss "${cmd[@]}" "$work/empty.trk")
  rss1=$(peak_rss "${cmd[@]}" "$work/full.trk")
  more=$((rss1 - rss0))
  verdict=met
  [ "$more" -le 256 ] || { verdict="NOT met"; failed=1; }
  echo "$program peak resident memory: $rss0 KiB for 0 points, $rss1 KiB for 65535," \
    "$more KiB apart (target <= 256): $(shown "$verdict")"
  # What the points themselves add, without what the first one brings in
  # (the pages of code and tables it is the first to use): no target.
  rss_one=$(peak_rss "${cmd[@]}" "$work/one.trk")
  echo "$program peak resident memory: $rss_one KiB for 1 point," \
    "$((rss1 - rss_one)) KiB less than for 65535"
done
# A correction grid the size of GSI's TKY2JGD.par, some 390,000 nodes over
# Japan, read once for a run: its CPU time and the memory it takes.
perl -e '
  srand(3);
  print "JGD2000-TokyoDatum Ver.2.1.2\r\nMeshCode   dB(sec)   dL(sec)\r\n";
  for my $i (24 * 120 .. 46 * 120 - 1) {
    for my $j (123 * 80 .. 146 * 80 - 1) {
      next if rand() >= 0.0805;
      printf "%02d%02d%d%d%d%d %10.5f %10.5f\r\n", int($i / 80), int($j / 80) - 100,
        int($i % 80 / 10), int($j % 80 / 10), $i % 10, $j % 10, rand(30) - 15, rand(30) - 15;
    }
  }' >"$work/TKY2JGD.par"
read -r grid_seconds grid_rss < <(
  for _ in $(seq 5); do
    /usr/bin/time -f '%U %S %M' -o "$work/grid" "$export" --grid "$work/TKY2JGD.par" \
      -f summary "$work/empty.trk" >"$work/out" 2>/dev/null
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/grid"
  done | sort -n | head -n 1)
verdict=met
awk -v t="$grid_seconds" -v m="$grid_rss" 'BEGIN { exit !(t <= 0.5 && m <= 65536) }' ||
  { verdict="NOT met"; failed=1; }
echo "navlog-export reading a grid of $(($(wc -l <"$work/TKY2JGD.par") - 2)) nodes:" \
  "$grid_seconds s of CPU, $grid_rss KiB at its peak (targets <= 0.5 s, <= 65536 KiB): $(shown "$verdict")"
if [ -n "$figures_only" ]; then
  echo "figures only: no target judged"
  exit 0
fi
if [ "$failed" = 0 ]; then echo "every target met"; else echo "some target NOT met"; fi
exit "$failed"
