#!/usr/bin/env bash
# Runs a test beside a rig (rig.sh) that plants what a program under Wine
# cannot make itself: symbolic links, files of another Unix owner, sparse
# files. Paths are Windows paths on drive C: (the prefix's) or Z: (the
# root), fields separated by "|". Requests:
#   link|LINK|TARGET     LINK becomes a symbolic link to TARGET
#   chown|UID|PATH       the file's Unix owner (and group) becomes UID
#   sparse|SIZE|PATH     a sparse file of SIZE bytes, holding nothing
#   remove|PATH          PATH goes, a link itself and never what it points to
#   islink|PATH          "yes" where PATH is a symbolic link, else "no"
# Usage: with_rig.sh RIG_DIR COMMAND...
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ]; then
  echo "with_rig: WINEPREFIX is not set (run through script/test)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "with_rig: giving a file another owner needs root; skipped" >&2
  exit 77
fi
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/rig.sh"
# One rig for each prefix: a Wine 8 and a Wine 10 run of one checkout may go at once.
folder=$1-$(basename "$WINEPREFIX")
shift
trap rig_end EXIT
trap 'exit 130' INT TERM

# A Windows path of drive C: or Z: as a Unix one; fails on anything else.
unix_path() {
  local path=$1 rest
  [[ "$path" != *..* ]] || return 1
  rest=$(printf '%s' "${path:3}" | tr '\\' /)
  case "${path:0:3}" in
    [Cc]:\\) printf '%s' "$WINEPREFIX/drive_c/$rest" ;;
    [Zz]:\\) printf '%s' "/$rest" ;;
    *) return 1 ;;
  esac
}

rig_answer() {
  local verb first second a b
  IFS='|' read -r verb first second <<<"$1"
  case "$verb" in
    link)
      a=$(unix_path "$first") && b=$(unix_path "$second") || { echo "fail bad path"; return; }
      ln -sfn "$b" "$a" 2>&1 && echo ok ;;
    chown)
      [[ "$first" =~ ^[0-9]+$ ]] && a=$(unix_path "$second") || { echo "fail bad request"; return; }
      chown -h "$first:$first" "$a" 2>&1 && echo ok ;;
    sparse)
      [[ "$first" =~ ^[0-9]+$ ]] && a=$(unix_path "$second") || { echo "fail bad request"; return; }
      rm -f "$a" && truncate -s "$first" "$a" 2>&1 && echo ok ;;
    islink)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      if [ -L "$a" ]; then echo "ok yes"; else echo "ok no"; fi ;;
    remove)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      rm -rf "$a" 2>&1 && echo ok ;;
    *) echo "fail unknown request" ;;
  esac
}
rig_begin "$folder"

"$@"
