#!/bin/sh
# The map maker where the track files lie in places that a test inside
# Wine cannot make, each PART a test of its own:
#
# read-only: a track file in a folder that takes no new file, as on a CD.
#   The page goes to the user's Documents folder, under a name that nothing
#   else has, and the map maker says so. A bind mount makes the folder
#   read-only, as Wine's server, which opens the files, sees it; it is
#   undone as the test ends. Skipped (status 77) where no mount can be made.
# drive-top: the top folder of a drive dropped, as a CD drive's would be:
#   its track files, and those of the folders within, make a page named
#   "tracks" in it. The drive is a link among Wine's drives, removed as the
#   test ends.
#
#   map_maker_places.sh PART WINE MAP_MAKER EXPORTER TRACK SCRATCH
set -u
part=$1 wine=$2 maker=$3 exporter=$4 track=$5 scratch=$6
# A run killed before its end may have left its mount.
umount "$scratch/cd" 2>/dev/null
rm -rf "$scratch"
mkdir -p "$scratch/tools" || exit 1
cp "$maker" "$scratch/tools/地図を作る.exe" || exit 1
cp "$exporter" "$scratch/tools/navlog-export.exe" || exit 1
page=
drive=
trap 'umount "$scratch/cd" 2>/dev/null; [ -z "$page" ] || rm -f "$page"; [ -z "$drive" ] || rm -f "$drive"' EXIT
make_map() {
  NAVLOG_NO_BROWSER=1 "$wine" "$scratch/tools/地図を作る.exe" "$@" </dev/null 2>&1 >/dev/null
}
failed=0
# shellcheck source=read_only_view.sh
. "$(dirname "$0")/read_only_view.sh"

case $part in
read-only)
  mkdir -p "$scratch/files" "$scratch/cd" || exit 1
  name=navlog-read-only-test-$$
  cp "$track" "$scratch/files/$name.trk" || exit 1
  read_only_view "$scratch/files" "$scratch/cd"
  user=$(id -un)
  documents=$(cd "$WINEPREFIX/drive_c/users/$user/Documents" && pwd -P) || exit 1
  if [ -e "$documents/$name-map.html" ]; then
    echo "$documents/$name-map.html is there already"
    exit 1
  fi
  page=$documents/$name-map.html
  err=$(make_map "Z:$scratch/cd/$name.trk")
  status=$?
  shown="C:\\users\\$user\\Documents\\$name-map.html"
  expected=$(printf '軌跡ファイルのフォルダーには書き込めないので、地図ページは %s に作ります。\r\nThe track files'"'"' folder cannot be written: the map page goes to %s.\r' "$shown" "$shown")
  [ "$status" = 0 ] || { echo "status $status, not 0"; failed=1; }
  [ "$err" = "$expected" ] || { printf 'said:\n%s\nnot:\n%s\n' "$err" "$expected"; failed=1; }
  grep -q '"points": ' "$page" 2>/dev/null || { echo "no map page at $page"; failed=1; }
  [ "$(ls -A "$scratch/files")" = "$name.trk" ] || { echo "written beside the track:"; ls -A "$scratch/files"; failed=1; }
  ;;
drive-top)
  for letter in n o p q r s t; do
    if [ ! -e "$WINEPREFIX/dosdevices/$letter:" ] && [ ! -L "$WINEPREFIX/dosdevices/$letter:" ]; then
      drive=$WINEPREFIX/dosdevices/$letter:
      break
    fi
  done
  [ -n "$drive" ] || { echo "no drive letter free"; exit 1; }
  mkdir -p "$scratch/top/2003" && cp "$track" "$scratch/top/2003/a.trk" &&
    cp "$track" "$scratch/top/b.TRK" && ln -s "$scratch/top" "$drive" || exit 1
  letter=$(echo "$letter" | tr a-z A-Z)
  err=$(make_map "$letter:\\")
  status=$?
  [ "$status" = 0 ] || { echo "status $status, not 0: $err"; failed=1; }
  sources=$(grep -o '"source": "[^"]*"' "$scratch/top/tracks-map.html" 2>/dev/null)
  expected=$(printf '"source": "%s:\\\\2003\\\\a.trk"\n"source": "%s:\\\\b.TRK"' "$letter" "$letter")
  [ "$sources" = "$expected" ] || { printf 'tracks:\n%s\nnot:\n%s\n' "$sources" "$expected"; failed=1; }
  ;;
*)
  echo "no part $part"
  exit 1
  ;;
esac
exit "$failed"
