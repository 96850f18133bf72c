#!/usr/bin/env bash
# A run cut off at its time limit, as CI's would be: starts a test run in the background, kills it
# with SIGKILL once the stand-ins it starts run (the stand-in server, tinyproxy, danted, nginx, an
# X server with its window manager), and checks that no process of the run is left 5 s later.
# Usage: leftover_test.sh ctest|scripts-test SOURCE_DIR BUILD_DIR
set -u
mode=$1 root=$2 build=$3
# Only the run carries the tag: not this script, nor the checks below.
tag="leftover-$mode-$$-$(date +%s%N)"
unset V7_RUN_TAG
case $mode in
  ctest)
    # The killed ctest runs the held stand-ins of its own test directory (tests/support/CMakeLists.txt).
    V7_RUN_TAG=$tag setsid ctest --test-dir "$build/leftover-run" >/dev/null 2>&1 &
    ;;
  scripts-test)
    # With its own X server too (no display is handed down), and only the held stand-ins.
    env -u DISPLAY V7_RUN_TAG="$tag" V7_HOLD_STAND_INS=1 BUILD_DIR="$build" setsid bash "$root/scripts/test" \
      -R '^stand_in_tests$' >/dev/null 2>&1 &
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
run=$!

# Waits until a process of the run whose command line matches $1 runs. The killed scripts/test
# sets up, configures and checks its build before it starts anything: on a loaded machine that
# takes minutes, so the bound is generous.
wait_for() {
  local deadline=$((SECONDS + 240))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if python3 "$root/scripts/leftovers" "$tag" | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
if ! wait_for "openbox"; then
  echo "the stand-ins never all started"
  kill -KILL "$run" 2>/dev/null
  python3 "$root/scripts/leftovers" "$tag" --wait 5
  exit 1
fi
echo "running when killed:"
python3 "$root/scripts/leftovers" "$tag" | sed 's/^left behind:/ /'
kill -KILL "$run"
wait "$run" 2>/dev/null
if python3 "$root/scripts/leftovers" "$tag" --wait 5; then
  echo "nothing of the run left 5 s after the kill"
  exit 0
fi
echo "processes of the killed run still running 5 s after the kill (above)"
exit 1
