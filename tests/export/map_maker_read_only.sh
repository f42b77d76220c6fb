#!/bin/sh
# The map maker given a track file in a folder that takes no new file, as
# on a CD: the page goes to the user's Documents folder, under a name that
# nothing else has, and the map maker says so. A bind mount makes the
# folder read-only, as Wine's server, which opens the files, sees it; it is
# undone as the test ends. Skipped (status 77) where no mount can be made.
#
#   map_maker_read_only.sh WINE MAP_MAKER EXPORTER TRACK SCRATCH
set -u
wine=$1 maker=$2 exporter=$3 track=$4 scratch=$5
# A run killed before its end may have left its mount.
umount "$scratch/cd" 2>/dev/null
rm -rf "$scratch"
mkdir -p "$scratch/files" "$scratch/cd" "$scratch/tools" || exit 1
name=navlog-read-only-test-$$
cp "$track" "$scratch/files/$name.trk" || exit 1
cp "$maker" "$scratch/tools/地図を作る.exe" || exit 1
cp "$exporter" "$scratch/tools/navlog-export.exe" || exit 1
page=
trap 'umount "$scratch/cd" 2>/dev/null; [ -z "$page" ] || rm -f "$page"' EXIT
if ! { mount --bind "$scratch/files" "$scratch/cd" && mount -o remount,bind,ro "$scratch/cd"; } 2>/dev/null; then
  echo "no read-only bind mount can be made here"
  exit 77
fi
if touch "$scratch/cd/x" 2>/dev/null; then
  echo "the bind mount is not read-only"
  exit 1
fi

user=$(id -un)
documents=$(cd "$WINEPREFIX/drive_c/users/$user/Documents" && pwd -P) || exit 1
if [ -e "$documents/$name-map.html" ]; then
  echo "$documents/$name-map.html is there already"
  exit 1
fi
page=$documents/$name-map.html

err=$(NAVLOG_NO_BROWSER=1 "$wine" "$scratch/tools/地図を作る.exe" "Z:$scratch/cd/$name.trk" \
  </dev/null 2>&1 >/dev/null)
status=$?
shown="C:\\users\\$user\\Documents\\$name-map.html"
expected=$(printf '軌跡ファイルのフォルダーには書き込めないので、地図ページは %s に作ります。\r\nThe track files'"'"' folder cannot be written: the map page goes to %s.\r' "$shown" "$shown")
failed=0
[ "$status" = 0 ] || { echo "status $status, not 0"; failed=1; }
[ "$err" = "$expected" ] || { printf 'said:\n%s\nnot:\n%s\n' "$err" "$expected"; failed=1; }
grep -q '"points": ' "$page" 2>/dev/null || { echo "no map page at $page"; failed=1; }
[ "$(ls -A "$scratch/files")" = "$name.trk" ] || { echo "written beside the track:"; ls -A "$scratch/files"; failed=1; }
exit "$failed"
