# Sourced by the wrappers that run a test beside a rig: what a program under
# Wine cannot do itself is done for it by a shell loop that takes one request
# at a time from the folder RIG_DIR (exported as a Windows path) and answers
# it there, "ok OUTPUT" or "fail WHY". The wrapper defines rig_answer
# REQUEST, which prints the answer, and may define rig_undo, which undoes
# what the answers changed outside the folder.
# Usage: rig_begin FOLDER; ...; rig_end (on every way out).

rig_pid=
rig_dir=

rig_serve() {
  while :; do
    if [ -f "$rig_dir/request" ]; then
      local request
      request=$(cat "$rig_dir/request")
      rm -f "$rig_dir/request"
      rig_answer "$request" >"$rig_dir/answer.tmp" 2>&1 || echo "fail" >"$rig_dir/answer.tmp"
      mv "$rig_dir/answer.tmp" "$rig_dir/answer"
    fi
    sleep 0.02
  done
}

rig_begin() {
  rig_dir=$1
  rm -rf "$rig_dir"
  mkdir -p "$rig_dir"
  rig_serve </dev/null >/dev/null 2>&1 &
  rig_pid=$!
  RIG_DIR="Z:$(printf '%s' "$rig_dir" | tr / '\\')"
  export RIG_DIR
}

rig_end() {
  if [ -n "$rig_pid" ]; then
    kill "$rig_pid" 2>/dev/null || true
    wait "$rig_pid" 2>/dev/null || true
  fi
  rig_pid=
  # What the wrapper's requests changed outside the folder, undone.
  if [ -n "$rig_dir" ] && declare -F rig_undo >/dev/null; then rig_undo; fi
  [ -n "$rig_dir" ] && rm -rf "$rig_dir"
  return 0
}
