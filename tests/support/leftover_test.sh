#!/usr/bin/env bash
# A run cut off at its time limit, as CI's would be: starts a test run in the background, kills it
# with SIGKILL once the stand-ins it starts run (the stand-in server, tinyproxy, danted, nginx, an
# X server with its window manager), and checks that no process of the run is left 5 s later,
# and for a killed scripts/test that its temporary folder, with the test folders below it, is
# gone 10 s later.
# Usage: leftover_test.sh ctest|scripts-test SOURCE_DIR BUILD_DIR sanitized|release CXX
set -u
mode=$1 root=$2 build=$3 kind=$4 cxx=$5
# Only the run carries the tag: not this script, nor the checks below.
tag="leftover-$mode-$$-$(date +%s%N)"
unset V7_RUN_TAG
# The killed run's temporary folders and logs are made below a folder of this test's own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $mode in
  ctest)
    # The killed ctest runs the held stand-ins of its own test directory (tests/support/CMakeLists.txt).
    V7_RUN_TAG=$tag TMPDIR=$scratch setsid ctest --test-dir "$build/leftover-run" >/dev/null 2>&1 &
    ;;
  scripts-test)
    # With its own X server too (no display is handed down), and only the held stand-ins, in the
    # stage of this build's kind, on this very folder: it configures it as it was (scripts/test
    # checks that such a configure changes no command) and builds nothing. In the sanitized
    # kind the ThreadSanitizer build starts beside its tests, as in every run, in a folder of
    # its own: two builds must never share one, and it must end with the killed run.
    case $kind in
      sanitized) stage_env=(V7_STAGES="sanitized tsan" BUILD_DIR="$build" TSAN_BUILD_DIR="$build/leftover-tsan"
                            V7_SANITIZER_CXX="$cxx") ;;
      release) stage_env=(V7_STAGES=release RELEASE_BUILD_DIR="$build") ;;
      *)
        echo "unknown build kind $kind" >&2
        exit 2
        ;;
    esac
    env -u DISPLAY V7_RUN_TAG="$tag" V7_HOLD_STAND_INS=1 TMPDIR="$scratch" V7_LOG_DIR="$scratch/logs" \
      "${stage_env[@]}" \
      setsid bash "$root/scripts/test" \
      -R '^stand_in_tests$' >/dev/null 2>&1 &
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
run=$!

# What the run left: its own processes, and those of the builds it starts beside its tests
# (a scripts/test run takes a tag below the one it was given).
left() {
  python3 "$root/scripts/leftovers" "$tag" --below "$@"
}

# Waits until a process of the run whose program is $1 runs (by the program's name, the first
# word of its command line: scripts/setup's question to dpkg names every package, the window
# manager's among them, on its command line). The killed scripts/test sets up, configures and
# checks its build before it starts anything: on a loaded machine that takes minutes, so the
# bound is generous.
wait_for() {
  local deadline=$((SECONDS + 240))
  while [ "$SECONDS" -lt "$deadline" ]; do
    # Read whole, then searched: a grep that stops at its first match would close the pipe under
    # the listing.
    local now
    now=$(left)
    if grep -qE -- "^left behind: [0-9]+ ([^ ]*/)?$1( |\$)" <<<"$now"; then return 0; fi
    sleep 0.1
  done
  return 1
}
if ! wait_for "openbox"; then
  echo "the stand-ins never all started"
  kill -KILL "$run" 2>/dev/null
  left --wait 5
  exit 1
fi
if [ "$mode" = scripts-test ] && ! compgen -G "$scratch/v7run-*/v7test-*" >/dev/null; then
  echo "the run made its test folders elsewhere than below its temporary folder:"
  find "$scratch" -maxdepth 2 | head -n 20
  kill -KILL "$run" 2>/dev/null
  left --wait 5
  exit 1
fi
echo "running when killed:"
left | sed 's/^left behind:/ /'
kill -KILL "$run"
wait "$run" 2>/dev/null
if ! left --wait 5; then
  echo "processes of the killed run still running 5 s after the kill (above)"
  exit 1
fi
echo "nothing of the run left 5 s after the kill"
if [ "$mode" = scripts-test ]; then
  # The stand-in's web root, a test folder, was made below the run's temporary folder.
  for _ in $(seq 1 100); do
    compgen -G "$scratch/v7run-*" >/dev/null || break
    sleep 0.1
  done
  if compgen -G "$scratch/v7run-*" >/dev/null; then
    echo "the killed run's temporary folder is still there 10 s after the kill:"
    find "$scratch" -maxdepth 3 | head -n 20
    exit 1
  fi
  echo "its temporary folder went with it"
fi
exit 0
