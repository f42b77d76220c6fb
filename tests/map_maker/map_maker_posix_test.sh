#!/bin/bash
# navlog-map, the map maker of Linux desktops, run as its menu entry runs
# it, each PART a test of its own:
#
# file: a track file gives the page beside it, byte for byte what
#   navlog-export writes for it, a page there already kept and the new one
#   under the next free name; the desktop's opener is started on it,
#   or sensible-browser where there is none; with neither, with one that
#   fails or without a display, a word that says where the page is.
# folder: a folder gives its track files and those of the folders within,
#   in the order of their paths, in any case of ".trk", links to folders
#   not followed, though the folder itself may be named through one; a
#   file named .trk that is no track file is left out with a word, and the
#   others make the page, named after the folder; more tracks than one
#   command line can name.
# none: nothing that is a track file: a word, status 1, no page.
# names: a name that begins with "-" is a file or a folder, "-" too;
#   control characters in a name do not reach the terminal; a link that
#   another user planted at the page's name in a shared folder is not
#   written through.
# read-only: a track file in a folder that takes no new file, as on a DVD:
#   the page goes to the user's Documents folder, or home where there is
#   none, and the map maker says so. A bind mount makes the folder
#   read-only; it is undone as the test ends. Skipped (status 77) where no
#   mount can be made.
# wait: with --wait in a terminal, it waits for a key after an error and
#   after a word on where the page went, and not after a page made without
#   a word.
#
#   map_maker_posix_test.sh PART MAP_MAKER EXPORTER TRACK SCRATCH
set -u
part=$1 maker=$2 exporter=$3 track=$4 scratch=$5
# A run killed before its end may have left its mount.
umount "$scratch/dvd" 2>/dev/null
rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/fake" "$scratch/files" || exit 1
# As the install lays them out: the map maker beside navlog-export.
cp "$maker" "$scratch/bin/navlog-map" && cp "$exporter" "$scratch/bin/navlog-export" || exit 1
trap 'umount "$scratch/dvd" 2>/dev/null' EXIT
failed=0
# shellcheck source=read_only_view.sh
. "$(dirname "$0")/read_only_view.sh"
fail() {
  printf '%s\n' "$@"
  failed=1
}
# make_map ARG...: the map maker's status in $status, what it said in $said.
make_map() {
  said=$(NAVLOG_NO_BROWSER=1 "$scratch/bin/navlog-map" "$@" </dev/null 2>&1 >/dev/null)
  status=$?
}
expect() {
  local want_status=$1 want_said=$2
  [ "$status" = "$want_status" ] || fail "status $status, not $want_status"
  [ "$said" = "$want_said" ] || fail "said:" "$said" "not:" "$want_said"
}
same_page() {
  local page=$1
  shift
  "$exporter" -f html -o "$scratch/expected.html" "$@" 2>/dev/null
  cmp "$scratch/expected.html" "$page" || fail "$page is not navlog-export's page"
}

case $part in
file)
  # opened OPENER: the stand-in OPENER, started in a session of its own,
  # must have been given the page.
  opened() {
    for _ in $(seq 100); do [ -e "$scratch/args" ] && break; sleep 0.1; done
    [ "$(cat "$scratch/args" 2>/dev/null)" = "$scratch/files/drive-map.html" ] ||
      fail "$1 was given: $(cat "$scratch/args" 2>/dev/null)"
  }
  cp "$track" "$scratch/files/drive.trk" || exit 1
  make_map "$scratch/files/drive.trk"
  expect 0 ""
  same_page "$scratch/files/drive-map.html" "$scratch/files/drive.trk"
  # A page that is there already is kept, and the new one takes the next
  # free name, which the map maker says.
  cp "$scratch/files/drive-map.html" "$scratch/first.html" && : >"$scratch/files/drive-map (2).html" || exit 1
  make_map "$scratch/files/drive.trk"
  expect 0 "$scratch/files/drive-map.html はすでにあるので、地図ページは $scratch/files/drive-map (3).html に作ります。
$scratch/files/drive-map.html is there already: the map page goes to $scratch/files/drive-map (3).html."
  same_page "$scratch/files/drive-map (3).html" "$scratch/files/drive.trk"
  cmp -s "$scratch/first.html" "$scratch/files/drive-map.html" || fail "the page that was there was replaced"
  [ ! -s "$scratch/files/drive-map (2).html" ] || fail "drive-map (2).html was replaced"
  rm -f "$scratch/files/drive-map"*.html
  # The opener records what it was given.
  # shellcheck disable=SC2016 # the fake's own words
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$ARGS.part" && mv "$ARGS.part" "$ARGS"\n' \
    >"$scratch/fake/xdg-open"
  chmod +x "$scratch/fake/xdg-open"
  rm -f "$scratch/files/drive-map.html"
  export DISPLAY=:0
  ARGS=$scratch/args PATH=$scratch/fake:$PATH "$scratch/bin/navlog-map" --wait \
    "$scratch/files/drive.trk" </dev/null || fail "status $? with the opener"
  opened xdg-open
  [ -s "$scratch/files/drive-map.html" ] || fail "no page with the opener"
  # Without xdg-utils, sensible-browser; without either, a word and status
  # 1. A PATH of its own holds only the tools that the map maker uses, and
  # mv for the stand-in.
  mkdir "$scratch/bare" "$scratch/sensible" || exit 1
  for tool in cmp dirname find mv readlink realpath sed setsid sleep sort tr; do
    ln -s "$(command -v "$tool")" "$scratch/bare/$tool" || exit 1
  done
  mv "$scratch/fake/xdg-open" "$scratch/sensible/sensible-browser"
  rm -f "$scratch/args" "$scratch/files/drive-map.html"
  ARGS=$scratch/args PATH=$scratch/bare:$scratch/sensible "$scratch/bin/navlog-map" \
    "$scratch/files/drive.trk" </dev/null || fail "status $? with sensible-browser"
  opened sensible-browser
  not_opened="地図ページ $scratch/files/drive-map.html を作りましたが、ブラウザーで開けませんでした。ブラウザーでこのファイルを開いてください。
The map page $scratch/files/drive-map.html was made, but no browser could open it: open that file in a browser."
  rm -f "$scratch/files/drive-map.html"
  said=$(PATH=$scratch/bare "$scratch/bin/navlog-map" "$scratch/files/drive.trk" 2>&1 </dev/null)
  status=$?
  expect 1 "$not_opened"
  # An opener that fails, as xdg-open does where no browser is set.
  printf '#!/bin/sh\nexit 3\n' >"$scratch/sensible/sensible-browser"
  rm -f "$scratch/files/drive-map.html"
  said=$(PATH=$scratch/bare:$scratch/sensible "$scratch/bin/navlog-map" "$scratch/files/drive.trk" 2>&1 </dev/null)
  status=$?
  expect 1 "$not_opened"
  # No display: no opener is started.
  # shellcheck disable=SC2016 # the fake's own words
  printf '#!/bin/sh\ntouch "$ARGS"\n' >"$scratch/sensible/sensible-browser"
  rm -f "$scratch/args" "$scratch/files/drive-map.html"
  said=$(unset DISPLAY WAYLAND_DISPLAY; ARGS=$scratch/args PATH=$scratch/bare:$scratch/sensible \
    "$scratch/bin/navlog-map" "$scratch/files/drive.trk" 2>&1 </dev/null)
  status=$?
  expect 1 "$not_opened"
  [ ! -e "$scratch/args" ] || fail "an opener was started without a display"
  ;;
folder)
  dvd=$scratch/files/DVD
  mkdir -p "$dvd/2003" "$dvd/2004" "$dvd/extra" "$dvd/old.trk" || exit 1
  cp "$track" "$dvd/2004/a.trk" && cp "$track" "$dvd/2003/b.TRK" && cp "$track" "$dvd/c.Trk" && cp "$track" "$dvd/old.trk/d.trk" &&
    echo "a note" >"$dvd/2003/note.trk" && cp "$track" "$dvd/2003/map.txt" &&
    ln -s .. "$dvd/extra/loop" && ln -s "$scratch/files" "$dvd/elsewhere" || exit 1
  make_map "$dvd/"
  expect 1 "$dvd/2003/note.trk は地図から除きました（軌跡ファイルではありません）。
Left out (not a track file): $dvd/2003/note.trk"
  same_page "$scratch/files/DVD-map.html" "$dvd/2003/b.TRK" "$dvd/2004/a.trk" "$dvd/c.Trk" \
    "$dvd/old.trk/d.trk"
  mkdir "$scratch/files/empty" || exit 1
  make_map "$scratch/files/empty" "$dvd/c.Trk"
  expect 1 "$scratch/files/empty は地図から除きました（フォルダーに軌跡ファイル (.trk) がありません）。
Left out (no track file (.trk) in the folder): $scratch/files/empty"
  same_page "$dvd/c-map.html" "$dvd/c.Trk"
  # A folder named through a link, as /media/cdrom is.
  mkdir "$scratch/files/disc" && cp "$track" "$scratch/files/disc/a.trk" &&
    ln -s disc "$scratch/files/link" || exit 1
  make_map "$scratch/files/link"
  expect 0 ""
  same_page "$scratch/files/link-map.html" "$scratch/files/link/a.trk"
  # More tracks, under long paths, than a command line can name: 1,000 of
  # 3 KB each, where the system takes 2 MB (a header without points each).
  long=$(printf '%0250d' 0)
  deep=$scratch/files
  for ((n = 0; n < 12; n++)); do deep=$deep/$long; done
  mkdir -p "$deep/many" && head -c 34 "$track" >"$deep/t" && printf '\0\0' >>"$deep/t" &&
    tail -c +37 "$track" | head -c 108 >>"$deep/t" || exit 1
  for ((n = 0; n < 1000; n++)); do
    ln "$deep/t" "$deep/many/$n.trk" || exit 1
  done
  make_map "$deep/many"
  expect 0 ""
  [ "$(grep -o '"points": ' "$deep/many-map.html" | wc -l)" = 1000 ] ||
    fail "the page of many tracks does not hold 1000"
  ;;
none)
  echo "a note" >"$scratch/files/note.txt"
  make_map "$scratch/files/note.txt"
  expect 1 "$scratch/files/note.txt は地図から除きました（軌跡ファイルではありません）。
Left out (not a track file): $scratch/files/note.txt
開いたものの中に軌跡ファイル (.trk) がありません。
None of the opened files is a track file."
  make_map
  expect 1 "軌跡ファイル (.trk) を「NAVLOG 地図を作る」で開いてください。
Open one or more track files with \"NAVLOG map maker\"."
  make_map --no-such-option
  expect 2 "navlog-map: unknown option --no-such-option
usage: navlog-map [--wait] [--] FILE|FOLDER..."
  [ "$(ls -A "$scratch/files")" = note.txt ] || fail "written: $(ls -A "$scratch/files")"
  ;;
names)
  cd "$scratch/files" || exit 1
  cp "$track" ./-drive.trk || exit 1
  make_map -- -drive.trk
  expect 0 ""
  same_page "$scratch/files/-drive-map.html" -- -drive.trk
  mkdir -- -DVD && cp "$track" -- -DVD/a.trk || exit 1
  make_map -- -DVD
  expect 0 ""
  same_page "$scratch/files/-DVD-map.html" -- -DVD/a.trk
  cp "$track" ./- || exit 1
  make_map -- -
  expect 0 ""
  same_page "$scratch/files/--map.html" -- ./-
  odd=$'\e]0;title\a\e[2Jx\xc2\x9b31m.txt'
  echo "a note" >"$odd"
  rm -f ./-drive-map.html
  make_map "$odd" ./-drive.trk
  expect 1 "]0;title[2Jx31m.txt は地図から除きました（軌跡ファイルではありません）。
Left out (not a track file): ]0;title[2Jx31m.txt"
  if [ "$(id -u)" = 0 ]; then
    # A link at the page's name in a shared folder, as another user could
    # plant it in /tmp, dangling or not: the page is not written through
    # it, but beside it.
    mkdir -m 1777 shared && cp "$track" shared/d.trk && echo notes >notes.txt &&
      ln -s ../notes.txt shared/d-map.html && chown -h 65534:65534 shared/d-map.html &&
      ln -s ../nowhere.html "shared/d-map (2).html" && chown -h 65534:65534 "shared/d-map (2).html" || exit 1
    make_map shared/d.trk
    expect 0 "$scratch/files/shared/d-map.html はすでにあるので、地図ページは $scratch/files/shared/d-map (3).html に作ります。
$scratch/files/shared/d-map.html is there already: the map page goes to $scratch/files/shared/d-map (3).html."
    { [ "$(cat notes.txt)" = notes ] && [ ! -e nowhere.html ]; } || fail "the page was written through a link"
    same_page "$scratch/files/shared/d-map (3).html" shared/d.trk
  fi
  ;;
read-only)
  mkdir -p "$scratch/dvd" "$scratch/home/書類" "$scratch/config" || exit 1
  cp "$track" "$scratch/files/drive.trk" || exit 1
  read_only_view "$scratch/files" "$scratch/dvd"
  # The Documents folder as xdg-user-dirs names it; where that tool is
  # missing, home.
  # shellcheck disable=SC2016 # as the file has it
  echo 'XDG_DOCUMENTS_DIR="$HOME/書類"' >"$scratch/config/user-dirs.dirs"
  documents=$scratch/home/書類
  command -v xdg-user-dir >/dev/null || documents=$scratch/home
  say_page() {
    printf '軌跡ファイルのフォルダーには書き込めないので、地図ページは %s に作ります。\nThe track files'"'"' folder cannot be written: the map page goes to %s.' "$1" "$1"
  }
  HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config make_map "$scratch/dvd/drive.trk"
  expect 0 "$(say_page "$documents/drive-map.html")"
  same_page "$documents/drive-map.html" "$scratch/dvd/drive.trk"
  # Without the tool, or where it fails, home.
  printf '#!/bin/sh\nexit 1\n' >"$scratch/fake/xdg-user-dir"
  chmod +x "$scratch/fake/xdg-user-dir"
  PATH=$scratch/fake:$PATH HOME=$scratch/home make_map "$scratch/dvd/drive.trk"
  expect 0 "$(say_page "$scratch/home/drive-map.html")"
  same_page "$scratch/home/drive-map.html" "$scratch/dvd/drive.trk"
  [ "$(ls -A "$scratch/files")" = drive.trk ] || fail "written beside the track: $(ls -A "$scratch/files")"
  ;;
wait)
  command -v script >/dev/null || { echo "no script(1) to give a terminal"; exit 77; }
  echo "a note" >"$scratch/files/note.txt"
  cp "$track" "$scratch/files/drive.trk" || exit 1
  # script(1) gives the map maker a terminal, and KEYS typed in it; what
  # of them it left is read after it ends and shown as "left:". script runs
  # its command with $SHELL, or sh where that is unset: it needs bash's read.
  in_terminal() {
    local keys=$1
    shift
    # shellcheck disable=SC2016 # expanded by the shell in the terminal
    printf '%b' "$keys" | NAVLOG_NO_BROWSER=1 SHELL=$BASH script -qec "$(printf '%q ' "$scratch/bin/navlog-map" "$@")"'
      status=$?; read -r -t 10 rest; printf "left:%s\n" "$rest"; exit $status' /dev/null
  }
  out=$(in_terminal 'Q\n' --wait "$scratch/files/note.txt")
  status=$?
  [ "$status" = 1 ] || fail "status $status after an error, not 1"
  [[ $out == *"何かキーを押すと閉じます。 Press any key to close."*"left:"$'\r' ]] ||
    fail "no wait for a key after an error:" "$out"
  out=$(in_terminal 'Q\n' --wait "$scratch/files/drive.trk")
  status=$?
  [ "$status" = 0 ] || fail "status $status, not 0"
  [[ $out == *"left:Q"$'\r' && $out != *"Press any key"* ]] ||
    fail "waits, after a page made without a word:" "$out"
  # The same again: the page there is kept, and the map maker says so.
  out=$(in_terminal 'Q\n' --wait "$scratch/files/drive.trk")
  status=$?
  [ "$status" = 0 ] || fail "status $status, not 0"
  [[ $out == *"drive-map (2).html"*"何かキーを押すと閉じます。 Press any key to close."*"left:"$'\r' ]] ||
    fail "no wait for a key after a word on the page's name:" "$out"
  out=$(in_terminal 'Q\n' "$scratch/files/note.txt")
  [[ $out == *"left:Q"$'\r' && $out != *"Press any key"* ]] || fail "waits without --wait:" "$out"
  ;;
*)
  echo "no part $part"
  exit 1
  ;;
esac
exit "$failed"
