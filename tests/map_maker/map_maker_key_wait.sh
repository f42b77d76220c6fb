#!/bin/sh
# The map maker as Explorer starts it, in a console window of its own:
# whatever it has said stays in the window until a key is pressed, and a
# run that said nothing closes by itself.
#
# Wine shows the window on a display of the test's own (Xvfb), with a Wine
# of its own whose home is in SCRATCH, so that the Documents folder is the
# test's; xdotool presses the key. Skipped (status 77) where Xvfb or
# xdotool is missing, or where no read-only mount can be made.
#
#   map_maker_key_wait.sh WINE WINESERVER MAP_MAKER EXPORTER TRACK SCRATCH
set -u
wine=$1 wineserver=$2 maker=$3 exporter=$4 track=$5 scratch=$6
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool here"; exit 77; }
done
# A run killed before its end may have left its mount.
umount "$scratch/cd" 2>/dev/null
rm -rf "$scratch"
mkdir -p "$scratch/tools" "$scratch/home" "$scratch/files" "$scratch/cd" "$scratch/beside" || exit 1
cp "$maker" "$scratch/tools/地図を作る.exe" || exit 1
cp "$exporter" "$scratch/tools/navlog-export.exe" || exit 1
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
xvfb=
runner=
trap '[ -z "$runner" ] || kill "$runner" 2>/dev/null
  "$wineserver" -k 2>/dev/null
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null
  umount "$scratch/cd" 2>/dev/null
  rm -rf "$scratch/prefix"' EXIT

# until SECONDS COMMAND...: whether COMMAND succeeds within SECONDS.
until_true() {
  tries=$(($1 * 5))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    tries=$((tries - 1))
    sleep 0.2
  done
  return 1
}
has_text() { [ -s "$1" ]; }

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" \
  </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
until_true 30 has_text "$scratch/display" || { echo "Xvfb gave no display"; exit 1; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
# Wine's desktop takes the display that its first program had.
"$wine" wineboot.exe </dev/null >/dev/null 2>&1

# The map maker as Explorer starts it, with the files' Windows names; its
# status goes to SCRATCH/status once it has ended.
windows_name() { printf 'Z:%s' "$1" | tr / "\\\\"; }
start_maker() {
  rm -f "$scratch/status"
  (
    NAVLOG_NO_BROWSER=1 "$wine" start /wait "$(windows_name "$scratch/tools/地図を作る.exe")" \
      "$(windows_name "$1")" </dev/null >/dev/null 2>&1
    echo $? >"$scratch/status"
  ) &
  runner=$!
}
# ends_well SECONDS WHY: whether the map maker ended within SECONDS with
# status 0; where it did not, it says WHY, or which status it had.
ends_well() {
  if ! until_true "$1" has_text "$scratch/status"; then
    echo "$2"
    return 1
  fi
  [ "$(cat "$scratch/status")" = 0 ] || { echo "status $(cat "$scratch/status"), not 0"; return 1; }
}
window() { xdotool search --onlyvisible --name '地図を作る' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window)" ]; }
failed=0
# shellcheck source=read_only_view.sh
. "$(dirname "$0")/read_only_view.sh"

# A track file on a "CD": the page goes to Documents, the map maker says
# so, and the window waits for a key.
cp "$track" "$scratch/files/drive.trk" || exit 1
read_only_view "$scratch/files" "$scratch/cd"
page=$scratch/home/drive-map.html
start_maker "$scratch/cd/drive.trk"
if ! until_true 120 has_text "$page"; then
  echo "no map page in Documents ($page)"
  failed=1
elif sleep 5; [ -e "$scratch/status" ]; then
  echo "the window closed with no key pressed (status $(cat "$scratch/status"))"
  failed=1
elif ! has_window; then
  echo "no console window"
  failed=1
else
  xdotool windowfocus --sync "$(window)" && xdotool key Return
  ends_well 30 "a key did not close the window" || failed=1
fi
kill "$runner" 2>/dev/null
wait "$runner" 2>/dev/null

# A track file in a folder that takes the page: nothing is said, and the
# window closes by itself.
cp "$track" "$scratch/beside/drive.trk" || exit 1
start_maker "$scratch/beside/drive.trk"
ends_well 120 "with nothing said, the window waited" || failed=1
has_text "$scratch/beside/drive-map.html" || { echo "no map page beside the track file"; failed=1; }
exit "$failed"
