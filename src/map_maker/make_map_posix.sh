#!/bin/bash
# navlog-map, the map maker of Linux desktops: the track files opened with
# it from the file manager (its menu entry takes the type of track files)
# become one map page beside the first, named after it (drive.trk gives
# drive-map.html), written by the navlog-export beside this script and then
# opened in the browser, as 地図を作る.exe does on Windows. Where that
# folder takes no new file (a DVD, a read-only mount), the page goes to the
# user's Documents folder instead, and the map maker says so. A folder
# gives the files in it and in the folders within whose names end in
# ".trk", in any case, in the order of their paths, and the page is named
# after it (DVD gives DVD-map.html beside it). A file that is no track file
# is left out of the map with a word, and the others make it. With
# NAVLOG_NO_BROWSER set, it only writes the page; where no browser opens
# it (no desktop, no opener, or one that fails), it says where the page is.
#
# A page that is there already is kept: the new one takes the next free
# name (DVD-map (2).html), and the map maker says so.
#
# The menu entry runs it with --wait in a terminal window of its own, which
# closes with it: then it waits for a key before it ends whenever it has
# said something (an error, a file left out, where the page went, or what
# navlog-export said), so that the message can be read.
#
#   navlog-map [--wait] [--] FILE|FOLDER...
set -u

said_anything=false
say() {
  printf '%s\n' "$@" >&2
  said_anything=true
}

# A name as a message shows it: without control characters, which could
# steer the terminal or break the line (C1 ones as UTF-8 has them too).
shown() {
  printf '%s' "$1" | LC_ALL=C tr -d '\000-\037\177' | LC_ALL=C sed 's/\xc2[\x80-\x9f]//g'
}

after_a_key() {
  if $wait_at_end && [ -t 0 ]; then
    say "何かキーを押すと閉じます。 Press any key to close."
    read -rsn 1
  fi
  exit "$1"
}

usage() {
  echo "usage: navlog-map [--wait] [--] FILE|FOLDER..."
}
wait_at_end=false
while (($#)); do
  case $1 in
  --wait) wait_at_end=true ;;
  --help)
    usage
    exit 0
    ;;
  --) shift; break ;;
  -?*)
    printf 'navlog-map: unknown option %s\n' "$(shown "$1")" >&2
    usage >&2
    exit 2
    ;;
  *) break ;;
  esac
  shift
done

# Whether a file that can be read begins otherwise than a track file does.
# One that cannot be read is left to navlog-export, which says why.
is_no_track_file() {
  local file=$1
  # cmp takes "-" for its standard input.
  [ "$file" = - ] && file=./-
  cmp -s -n 8 -- "$file" - <<<"TRAC1.00"
  [ $? = 1 ]
}

# A folder's track files, in the order of their paths from it, added to
# the list files. The folder itself may be named through a link (as
# /media/cdrom is); links to folders within it are not followed, so that
# no loop can hold the walk.
tracks_in() {
  local folder=$1 start=$1 path
  # find would take a name that begins with "-" for an option.
  [[ $start == -* ]] && start=./$start
  while IFS= read -r -d '' path; do
    files+=("${folder%/}/$path")
  done < <(find -H "$start" -mindepth 1 -xtype f -iname '*.trk' -printf '%P\0' 2>/dev/null |
    LC_ALL=C sort -z)
}

# The map page for the first name that gives the map a track: in the
# folder that holds it, its name (a file's without the last extension) and
# "-map.html"; for the top folder, "tracks-map.html" in it.
page_for() {
  local full name
  full=$(realpath -ms -- "$1")
  [ "$full" = / ] && { printf '/tracks-map.html'; return; }
  name=${full##*/}
  if [ "$2" = file ] && [[ $name == ?*.* ]]; then
    full=${full%.*}
  fi
  printf '%s-map.html' "$full"
}

if (($# == 0)); then
  say "軌跡ファイル (.trk) を「NAVLOG 地図を作る」で開いてください。" \
    "Open one or more track files with \"NAVLOG map maker\"."
  after_a_key 1
fi

tracks=()
page=
any_left_out=false
leave_out() {
  say "$(shown "$1") は地図から除きました（$2）。" "Left out ($3): $(shown "$1")"
  any_left_out=true
}
for dropped in "$@"; do
  files=()
  kind="file"
  if [ -d "$dropped" ]; then
    kind="folder"
    tracks_in "$dropped"
    ((${#files[@]})) || leave_out "$dropped" "フォルダーに軌跡ファイル (.trk) がありません" \
      "no track file (.trk) in the folder"
  else
    files=("$dropped")
  fi
  for file in "${files[@]}"; do
    if is_no_track_file "$file"; then
      leave_out "$file" "軌跡ファイルではありません" "not a track file"
      continue
    fi
    [ -n "$page" ] || page=$(page_for "$dropped" "$kind")
    tracks+=("$file")
  done
done
if ((${#tracks[@]} == 0)); then
  say "開いたものの中に軌跡ファイル (.trk) がありません。" \
    "None of the opened files is a track file."
  after_a_key 1
fi

# Where the first file's folder takes no new file, the user's Documents
# folder takes the page. A folder that is not there is left to
# navlog-export to report.
folder=${page%/*}
folder=${folder:-/}
if [ -d "$folder" ] && [ ! -w "$folder" ]; then
  documents=$(xdg-user-dir DOCUMENTS 2>/dev/null) || documents=
  [ -d "$documents" ] || documents=${HOME:-}
  if [ -d "$documents" ]; then
    page=${documents%/}/${page##*/}
    say "軌跡ファイルのフォルダーには書き込めないので、地図ページは $(shown "$page") に作ります。" \
      "The track files' folder cannot be written: the map page goes to $(shown "$page")."
  fi
fi

# A page that this run did not make is never replaced.
if [ -e "$page" ] || [ -L "$page" ]; then
  n=2
  fresh="${page%.html} ($n).html"
  while ((n < 999)) && { [ -e "$fresh" ] || [ -L "$fresh" ]; }; do
    fresh="${page%.html} ($((++n))).html"
  done
  say "$(shown "$page") はすでにあるので、地図ページは $(shown "$fresh") に作ります。" \
    "$(shown "$page") is there already: the map page goes to $(shown "$fresh")."
  page=$fresh
fi

here=$(dirname -- "$(readlink -f -- "$0")")
# The names go to navlog-export as a list, which no limit of a command
# line's length cuts short and in which "-" is a file's name.
said=$(printf '%s\0' "${tracks[@]}" | "$here/navlog-export" -f html -o "$page" -T - 2>&1 >/dev/null)
status=$?
# navlog-export speaks English; its manual page and the Japanese guide say
# what each of its messages means.
if [ -n "$said" ]; then
  guide=$here/../share/doc/navlog/README.ja.md
  [ -e "$guide" ] && guide=$(realpath -- "$guide") || guide=README.ja.md
  say "$said" "上の英語のメッセージの意味は $(shown "$guide") の「メッセージ」にあります。"
fi
((status == 0)) || after_a_key 1

# Whether the opener took the page: its status where it ends within five
# seconds, as xdg-open does once it handed the page on; one still running
# then (a browser that it waits for) has the page open. It runs in a
# session of its own, so that closing the window leaves the browser open.
opens_page() {
  setsid -w "$1" "$page" </dev/null >/dev/null 2>&1 &
  local pid=$! tick
  for ((tick = 0; tick < 50; tick++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || wait "$pid"
}

if [ -z "${NAVLOG_NO_BROWSER+set}" ]; then
  # The desktop's own opener where there is one. Without a desktop (no
  # display), no browser can show the map.
  opener=
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    for candidate in xdg-open sensible-browser; do
      command -v "$candidate" >/dev/null && { opener=$candidate; break; }
    done
  fi
  if [ -z "$opener" ] || ! opens_page "$opener"; then
    say "地図ページ $(shown "$page") を作りましたが、ブラウザーで開けませんでした。ブラウザーでこのファイルを開いてください。" \
      "The map page $(shown "$page") was made, but no browser could open it: open that file in a browser."
    after_a_key 1
  fi
fi
# The map is open; what was left out or said stays to be read.
$any_left_out && after_a_key 1
$said_anything && after_a_key 0
exit 0
