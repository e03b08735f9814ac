#!/usr/bin/env bash
# Runs a test with the Wine prefix's install folder on a small disk of its
# own: a 256 KiB tmpfs mounted for the run, with the stand-in main program
# linked into it (a copy would not fit). The folder is put back as an empty
# one and the disk unmounted on every way out.
#
# What a program under Wine cannot do itself is done for it by a rig that
# runs beside the test (rig.sh). Requests:
#   lock | unlock       the install folder refuses new entries (chattr +i), or no longer
#   mode NAME           the Unix mode of a file in it, in octal
#   chmod MODE NAME     sets that mode
# Usage: on_small_disk.sh MOUNT_DIR STANDIN_EXE COMMAND...
# (MOUNT_DIR gets the prefix's name appended.)
set -euo pipefail

standin=$2
if [ -z "${WINEPREFIX:-}" ]; then
  echo "on_small_disk: WINEPREFIX is not set (run through script/test)" >&2
  exit 1
fi
# One disk and rig for each prefix: a Wine 8 and a Wine 10 run of one
# checkout may go at the same time.
mount_dir=$1-$(basename "$WINEPREFIX")
shift 2
if [ "$(id -u)" -ne 0 ]; then
  echo "on_small_disk: mounting a small disk needs root; skipped" >&2
  exit 77
fi
install="$WINEPREFIX/drive_c/Program Files/Tolvex/Corvanta"

. "$(dirname "${BASH_SOURCE[0]}")/rig.sh"
mounted=0
restore() {
  rig_end
  [ "$mounted" -eq 1 ] && chattr -i "$mount_dir" 2>/dev/null || true
  rm -f "$install" 2>/dev/null || true  # the link, never what it points to
  mkdir -p "$install"
  if [ "$mounted" -eq 1 ]; then
    umount "$mount_dir" 2>/dev/null || umount -l "$mount_dir" || true
  fi
  rmdir "$mount_dir" 2>/dev/null || true
}
trap restore EXIT
trap 'exit 130' INT TERM

mkdir -p "$mount_dir"
if mountpoint -q "$mount_dir"; then umount "$mount_dir"; fi
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$mount_dir"
mounted=1
ln -s "$standin" "$mount_dir/corvanta.exe"
mkdir -p "$(dirname "$install")"
rm -rf "$install"
ln -s "$mount_dir" "$install"

# One request, one answer: "ok OUTPUT" or "fail WHY". Names are plain
# file names in the install folder, nothing else.
rig_answer() {
  local verb name mode
  read -r verb mode name <<<"$1"
  case "$verb" in
    lock) chattr +i "$mount_dir" 2>&1 && echo ok ;;
    unlock) chattr -i "$mount_dir" 2>&1 && echo ok ;;
    mode)
      name=$mode
      [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || { echo "fail bad name"; return; }
      echo "ok $(stat -c %a "$mount_dir/$name" 2>&1)" ;;
    chmod)
      [[ "$mode" =~ ^[0-7]{3,4}$ && "$name" =~ ^[A-Za-z0-9._-]+$ ]] || { echo "fail bad request"; return; }
      chmod "$mode" "$mount_dir/$name" 2>&1 && echo ok ;;
    *) echo "fail unknown request" ;;
  esac
}
rig_begin "$mount_dir-rig"

"$@"
