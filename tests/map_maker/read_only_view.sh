# shellcheck shell=sh
# Sourced by the map makers' tests. read_only_view FOLDER VIEW makes VIEW a
# read-only view of FOLDER, as a CD or a DVD is, by a bind mount that the
# test undoes (umount VIEW) as it ends. Where no mount can be made here,
# the test is skipped (status 77).
read_only_view() {
  if ! { mount --bind "$1" "$2" && mount -o remount,bind,ro "$2"; } 2>/dev/null; then
    echo "no read-only bind mount can be made here"
    exit 77
  fi
  if touch "$2/x" 2>/dev/null; then
    echo "the bind mount is not read-only"
    exit 1
  fi
}
