#!/usr/bin/env bash
# Runs a test with the Wine prefix's install folder on a small disk of its
# own: a 256 KiB tmpfs mounted for the run, with the stand-in main program
# linked into it (a copy would not fit). The folder is put back as an empty
# one and the disk unmounted on every way out.
# Usage: on_small_disk.sh MOUNT_DIR STANDIN_EXE COMMAND...
set -euo pipefail

mount_dir=$1
standin=$2
shift 2
if [ -z "${WINEPREFIX:-}" ]; then
  echo "on_small_disk: WINEPREFIX is not set (run through script/test)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "on_small_disk: mounting a small disk needs root; skipped" >&2
  exit 77
fi
install="$WINEPREFIX/drive_c/Program Files/Tolvex/Corvanta"

mounted=0
restore() {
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

"$@"
