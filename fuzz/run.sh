#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of their own, and runs each for a bounded time from a small seed corpus: the
# sample exports, and hand-made MSG.DBF files. Exits 1 when a target crashes or breaks an
# invariant; the input that did it is kept in the build directory's crashes/ folder.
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
  archive_reader_fuzzer loadmsg

corpus="$build/corpus"
crashes="$build/crashes"
mkdir -p "$corpus/export_fuzzer" "$corpus/table_fuzzer" "$corpus/tmux_capture_fuzzer" \
  "$corpus/archive_reader_fuzzer" "$crashes"

# Seeds for the export: the samples as they are, and one behind a settings file (the text up to
# the first zero byte when the input begins with '[').
cp "$root"/samples/*.txt "$corpus/export_fuzzer/"
{
  printf '[Fecha]\r\nComienzo=64\r\nSeparador=-\r\nFormato=MDA\r\nMes1=Jan\r\n\0'
  cat "$root/samples/sample_export.txt"
} >"$corpus/export_fuzzer/with-settings.txt"

# Seeds for the table. Bytes are given in hex; numbers are little-endian.
bytes() { for byte in "$@"; do printf "\\x$byte"; done; }
zeros() { head -c "$1" /dev/zero; }
# A field descriptor: name zero-filled to 11, type, 4 zeros, length, decimals 0, 14 zeros.
descriptor() {
  printf '%s' "$1"
  zeros $((11 - ${#1}))
  printf '%s' "$2"
  zeros 4
  bytes "$(printf %02x "$3")"
  zeros 15
}
# The header of MSG.DBF, 5 March 2024: the record count as 4 hex bytes, then the header length as
# 2, 258 (02 01) ending in 0D 00, or 257 (01 01) ending in 0D alone.
message_header() {
  bytes 83 7C 03 05 "$@" D1 00
  zeros 20
  descriptor AREA C 30
  descriptor FROM C 35
  descriptor FROMAD C 15
  descriptor DATE D 8
  descriptor TO C 35
  descriptor SUBJECT C 75
  descriptor TEXT M 10
  bytes 0D
  if [ "$5" = 02 ]; then bytes 00; fi
}
record() {  # 209 bytes: the deletion flag, then AREA, FROM, FROMAD, DATE, TO, SUBJECT, TEXT
  printf ' %-30s%-35s%-15s%-8s%-35s%-75s%10s' NOTICIAS 'Juan Perez' 2:341/14 19940105 Todos Hola 1
}
{ message_header 00 00 00 00 02 01 && bytes 1A; } >"$corpus/table_fuzzer/empty.dbf"
{ message_header 01 00 00 00 02 01 && record && bytes 1A; } >"$corpus/table_fuzzer/one-record.dbf"
{ message_header E8 03 00 00 02 01 && bytes 1A; } >"$corpus/table_fuzzer/counts-missing-records.dbf"
{ message_header 01 00 00 00 01 01 && record && bytes 1A; } >"$corpus/table_fuzzer/short-terminator.dbf"
# Another table: no memo, one field NAME C 10, header 65 bytes, records of 11.
{
  bytes 03 7C 03 05 01 00 00 00 41 00 0B 00
  zeros 20
  descriptor NAME C 10
  bytes 0D
  printf ' %-10s' hola
  bytes 1A
} >"$corpus/table_fuzzer/foreign.dbf"
# The table loadmsg makes of the sample.
archive="$(mktemp -d)"
trap 'rm -rf "$archive"' EXIT
SNAPMSG_DIR="$archive" "$build/import/loadmsg" "$root/samples/sample_export.txt" >/dev/null
cp "$archive/MSG.DBF" "$corpus/table_fuzzer/sample.dbf"
# Seeds for the archive: the length of MSG.DBF in four bytes, little-endian, MSG.DBF, MSG.DBT.
le32() { bytes "$(printf %02x $(($1 & 255)))" "$(printf %02x $((($1 >> 8) & 255)))" \
  "$(printf %02x $((($1 >> 16) & 255)))" "$(printf %02x $((($1 >> 24) & 255)))"; }
{ le32 "$(wc -c <"$archive/MSG.DBF")" && cat "$archive/MSG.DBF" "$archive/MSG.DBT"; } \
  >"$corpus/archive_reader_fuzzer/sample.archive"
{ le32 "$(wc -c <"$corpus/table_fuzzer/one-record.dbf")" && cat "$corpus/table_fuzzer/one-record.dbf" &&
  bytes 02 00 00 00 && zeros 508 && printf 'Hola\r\n' && bytes 1A 1A; } >"$corpus/archive_reader_fuzzer/one.archive"

# Seeds for the pane: what capture-pane -e gives for colours, wide and combining characters.
printf '\033[1m\033[31m\033[44mAB\nCD\033[0mE\n' >"$corpus/tmux_capture_fuzzer/colours.txt"
printf 'a\xe7\x95\x8cb e\xcc\x81 \xe2\x94\x80\xe2\x95\x90\033[38;5;200mX\033[48;2;1;2;3mY\n\n' \
  >"$corpus/tmux_capture_fuzzer/wide-and-combining.txt"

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
