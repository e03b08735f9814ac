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
#   move|FROM|TO         FROM renamed to TO, as another program may
#   reach|PATH           "yes" where another Unix user (uid 1234) can list
#                        the folder PATH or make a file in it, else "no"
#   lock|PATH            the folder PATH takes no new entry (chattr +i)
#   unlock|PATH          ... and takes new entries again
#   opentemp|PATH        the folder PATH (the temporary folder) writable by
#                        every user, without the sticky bit, as a user's own
#                        folder is to the user's unelevated programs
#   swap|SECONDS|TEMP|TARGET
#                        a swapper of another Unix user (uid 1234) for at
#                        most SECONDS: it keeps replacing every *.sorelune-*
#                        file it can reach in TEMP and one folder below with
#                        a symbolic link to TARGET, and renames away each
#                        run folder (sorelune-<pid>-<n>) not its own,
#                        putting in its place an empty one of its own, where
#                        the tool's new files are then replaced in turn
#   unswap               the swapper stopped, and what it made removed
#   plant|TEMP|TARGET    symbolic links to TARGET under the tool's names in
#                        TEMP for pids 4 to 8000 step 4: each INI file's
#                        staged copy, the pending journal and the run folder
#   unplant              those links removed
# Every lock, mode, swapper and planted name is undone as the rig ends.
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
    move)
      a=$(unix_path "$first") && b=$(unix_path "$second") || { echo "fail bad path"; return; }
      mv -T "$a" "$b" 2>&1 && echo ok ;;
    reach)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      if setpriv --reuid=1234 --regid=1234 --clear-groups \
        bash -c 'ls -- "$1" || { touch -- "$1/reached" && rm -f -- "$1/reached"; }' reach "$a" >/dev/null 2>&1; then
        echo "ok yes"
      else
        echo "ok no"
      fi ;;
    lock)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      printf '%s\n' "$a" >>"$rig_dir/locked" && chattr +i "$a" 2>&1 && echo ok ;;
    unlock)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      chattr -i "$a" 2>&1 && echo ok ;;
    opentemp)
      a=$(unix_path "$first") || { echo "fail bad path"; return; }
      [ -e "$rig_dir/temp_mode" ] || printf '%s %s\n' "$(stat -c %a "$a")" "$a" >"$rig_dir/temp_mode"
      chmod 0777 "$a" 2>&1 && echo ok ;;
    swap)
      local seconds temp target
      IFS='|' read -r verb seconds temp target <<<"$1"
      [[ "$seconds" =~ ^[0-9]+$ ]] && a=$(unix_path "$temp") && b=$(unix_path "$target") ||
        { echo "fail bad request"; return; }
      rig_unswap
      setsid setpriv --reuid=1234 --regid=1234 --clear-groups \
        timeout "$seconds" perl -e "$swapper" "${a%/}" "$b" </dev/null >/dev/null 2>&1 &
      printf '%s %s\n' "$!" "${a%/}" >"$rig_dir/swapper"
      echo ok ;;
    unswap) rig_unswap && echo ok ;;
    unplant) rig_unplant && echo ok ;;
    plant)
      a=$(unix_path "$first") && b=$(unix_path "$second") || { echo "fail bad path"; return; }
      printf '%s\n' "${a%/}" >>"$rig_dir/planted"
      # One process for all 8,000 links: a loaded machine forks slowly.
      perl -e '
        my ($folder, $target) = @ARGV;
        for (my $pid = 4; $pid <= 8000; $pid += 4) {
          for my $name ("settings.ini.sorelune-$pid.tmp", "corvanta.ini.sorelune-$pid.tmp",
                        "sorelune-$pid.journal.new", "sorelune-$pid-0") {
            symlink($target, "$folder/$name") or exit 1;
          }
        }' "$a" "$b" && echo ok || echo fail ;;
    *) echo "fail unknown request" ;;
  esac
}

# The swapper's loop, run as another user: $ARGV[0] the temporary folder,
# $ARGV[1] the target. Perl, so that each try is a few system calls.
swapper='
use File::Glob ":bsd_glob";
my ($temp, $target) = @ARGV;
while (1) {
  for my $d (bsd_glob("$temp/sorelune-*-*")) {
    my ($name) = $d =~ m{([^/]+)$};
    next unless $name =~ /^sorelune-\d+-\d+$/ && !-l $d && -d _ && !-O _;
    my $mine = "$temp/swapped-$name";
    mkdir($mine) && chmod(0777, $mine) or next;
    rename($d, "$temp/swapped-away-$name") && rename($mine, $d) or rmdir($mine);
  }
  for my $f (bsd_glob("$temp/*.sorelune-*"), bsd_glob("$temp/*/*.sorelune-*")) {
    next if -l $f || !-f _ || $f =~ /\.swap$/;
    symlink($target, "$f.swap") && rename("$f.swap", $f) or unlink("$f.swap");
  }
  select(undef, undef, undef, 0.0002);
}'

# The swapper ended, and what it made and moved away removed.
rig_unswap() {
  [ -f "$rig_dir/swapper" ] || return 0
  local pid temp tries
  read -r pid temp <"$rig_dir/swapper"
  kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
  # Waited for where it is this shell's child; else for a moment at most.
  wait "$pid" 2>/dev/null || true
  for ((tries = 0; tries < 40; tries++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  rm -f "$rig_dir/swapper"
  # Its own run folders in the names of the tool's, and the tool's moved away.
  find "$temp" -maxdepth 1 -mindepth 1 \( -name 'swapped-*' -o -user 1234 \) -exec rm -rf {} + 2>/dev/null
  find "$temp" -maxdepth 2 -lname "*" -name '*.sorelune-*' -delete 2>/dev/null
  return 0
}

rig_unplant() {
  local path
  [ -f "$rig_dir/planted" ] || return 0
  while read -r path; do
    find "$path" -maxdepth 1 -type l \( -name '*.sorelune-*.tmp' -o -name 'sorelune-*.journal.new' \
      -o -name 'sorelune-*-0' \) -delete 2>/dev/null
  done <"$rig_dir/planted"
  rm -f "$rig_dir/planted"
}

rig_undo() {
  local path mode
  rig_unswap
  rig_unplant
  if [ -f "$rig_dir/locked" ]; then
    while read -r path; do chattr -i "$path" 2>/dev/null; done <"$rig_dir/locked"
  fi
  if [ -f "$rig_dir/temp_mode" ]; then
    read -r mode path <"$rig_dir/temp_mode"
    chmod "$mode" "$path"
  fi
  return 0
}
rig_begin "$folder"

"$@"
