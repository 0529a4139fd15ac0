#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of their own, and runs each for a bounded time from a small seed corpus: the
# saved one in fuzz/corpus/ (exports of every form, hand-made MSG.DBF files, archives, tmux
# output) and the sample exports. Exits 1 when a target crashes or breaks an invariant; the input
# that did it is kept in the build directory's crashes/ folder, and belongs in fuzz/crashes/ once
# its fault is mended.
#
# Usage: fuzz/run.sh [SECONDS]     seconds per target, 30 when not given
# FUZZ_BUILD_DIR names the build directory (default: build-fuzz in the source tree).
set -euo pipefail

seconds="${1:-30}"
case "$seconds" in
  '' | *[!0-9]*)
    echo "usage: $0 [SECONDS]" >&2
    exit 2
    ;;
esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="$(nproc 2>/dev/null || echo 2)"

# The libraries get the fuzzer's coverage too (fuzzer-no-link), so that it is guided by them.
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DFUZZ=ON -DSANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >"$build/configure.log" 2>&1 ||
  {
    cat "$build/configure.log"
    exit 1
  }
cmake --build "$build" --parallel "$jobs" --target export_fuzzer table_fuzzer tmux_capture_fuzzer \
  archive_reader_fuzzer

corpus="$build/corpus"
crashes="$build/crashes"
mkdir -p "$crashes"
# The seeds: the saved corpus of each target (fuzz/corpus/, which ctest replays too), and the sample
# exports. What the fuzzer finds is added to the build directory's copy, never to the saved one.
for target in export_fuzzer table_fuzzer tmux_capture_fuzzer archive_reader_fuzzer; do
  mkdir -p "$corpus/$target"
  cp "$root/fuzz/corpus/$target/"* "$corpus/$target/"
done
cp "$root"/samples/*.txt "$corpus/export_fuzzer/"

failed=0
for target in export_fuzzer table_fuzzer tmux_capture_fuzzer archive_reader_fuzzer; do
  log="$build/$target.log"
  # Inputs that once broke a target are run first.
  regressions=()
  if [ -d "$root/fuzz/crashes/$target" ]; then
    mapfile -t regressions < <(find "$root/fuzz/crashes/$target" -type f | sort)
  fi
  if [ "${#regressions[@]}" -gt 0 ] && ! "$build/fuzz/$target" "${regressions[@]}" >"$log" 2>&1; then
    echo "$target: a saved crash input still fails" >&2
    tail -n 40 "$log" >&2
    failed=1
    continue
  fi
  echo "== $target for $seconds s"
  if "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/$target-" "$corpus/$target" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  else
    echo "$target FAILED; the input is in $crashes:" >&2
    tail -n 60 "$log" >&2
    failed=1
  fi
done
exit "$failed"
