#!/bin/bash
# navlog-export with too little memory for its list of files: under limits
# of address space from what the loader cannot start with to what is
# enough, every run ends with a word and status 1 (or starts not at all, or
# is done), none with an abort, and the file given to -o stays as it was.
#
#   out_of_memory.sh EXPORTER TRACK SCRATCH
set -u
exporter=$1 track=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch" && cd "$scratch" || exit 1
cp "$track" d.trk && echo old >out.gpx || exit 1
# 200,000 names of some 110 bytes: 22 MB of list, more again as names.
awk 'BEGIN { n = sprintf("%100s", ""); gsub(/ /, "x", n); for (i = 0; i < 200000; i++) print "./" n "/../d.trk" }' >list
said_so=0
failed=0
kb=4000
while [ "$kb" -le 64000 ]; do
  said=$( (ulimit -v "$kb" && exec "$exporter" -o out.gpx -T list) 2>&1)
  status=$?
  case $status:$said in
  0:* | 127:*"error while loading shared libraries"*) ;;
  "1:navlog-export: out of memory; the document is incomplete, and a file given to -o is left as it was")
    said_so=1 ;;
  *)
    printf 'at %s KB: status %s: %s\n' "$kb" "$status" "$said"
    failed=1
    ;;
  esac
  [ "$(cat out.gpx)" = old ] || { echo "at $kb KB out.gpx was replaced"; failed=1; }
  kb=$((kb + 4000))
done
[ "$said_so" = 1 ] || { echo "no limit gave the message"; failed=1; }
exit "$failed"
