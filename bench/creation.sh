#!/bin/sh
# Creating a ZIP and a TAR.GZ of a ~500 MB mixed corpus: `zip -6 -r` beside `ombrix-cli create-zip`,
# and `tar -czf` and `tar -I pigz -cf` beside `ombrix-cli create-tar-gz`, each Ombrix figure also on
# one core (taskset -c 0), run in turns so that every side sees the same machine, with the archive
# sizes and the peak memory; then the peak memory of both writers on a 5 GiB sparse file, whose
# archives are tested with unzip and gzip. Prints the ratios.
#
# OMBRIX_BIN names a folder of built programs to use instead of building; RUNS sets the number
# of runs of each command (default 5).
set -eu
cd "$(dirname "$0")/.."
if [ -z "${OMBRIX_BIN:-}" ]; then
  scripts/build >/dev/null
  OMBRIX_BIN=build/bin
fi
bench/install-tools zip unzip time bc tar gzip pigz util-linux

cli="$(cd "$OMBRIX_BIN" && pwd)/ombrix-cli"
corpus_path=$(bench/make-corpus)
out=$PWD/bench/out
runs=${RUNS:-5}
workers=$(nproc)
mkdir -p "$out"
cd "$out"

# --- The corpus, named relative to bench/out so every side stores the same entry names --------
corpus=$(basename "$corpus_path")
echo "Corpus: $(du -sb "$corpus" | cut -f1) bytes in $(find "$corpus" -type f | wc -l) files;" \
  "$workers cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
find "$corpus" -type f -exec cat {} + >/dev/null  # into the page cache, for every side alike

# measure NAME COMMAND...: runs the command once, appending "wall cpu peak-KiB" to NAME.runs.
measure() {
  name=$1
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$name.time" "$@" >/dev/null
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$name.time" >>"$name.runs"
}

# median NAME COLUMN: the median of that column over the runs of NAME.
median() {
  cut -d' ' -f"$2" "$1.runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

# row LABEL NAME ARCHIVE: one command's medians and the size of the archive it wrote.
row() {
  printf '  %-34s %7.2f s  cpu %7.2f s  %6d MiB  %d bytes\n' "$1" "$(median "$2" 1)" \
    "$(median "$2" 2)" "$(($(median "$2" 3) / 1024))" "$(stat -c %s "$3")"
}

# versus PEER_LABEL PEER OURS TARGET PEER_ARCHIVE OUR_ARCHIVE: Ombrix's wall time on every core and
# on one, and its archive's size, as ratios to the peer's.
versus() {
  peer_size=$(stat -c %s "$5")
  printf '  vs %-20s wall %s (target <= %s), one core %s; size %+.2f%%\n' "$1" \
    "$(ratio "$(median "$3" 1)" "$(median "$2" 1)")" "$4" \
    "$(ratio "$(median "$3-one" 1)" "$(median "$2" 1)")" \
    "$(echo "($(stat -c %s "$6") - $peer_size) * 100 / $peer_size" | bc -l)"
}

commands="zip ours-zip ours-zip-one tar pigz ours-tar ours-tar-one"
for name in $commands; do rm -f "$name.runs"; done
i=0
while [ "$i" -lt "$runs" ]; do
  rm -f zip.zip ours.zip ours-one.zip
  measure zip zip -6 -r -q zip.zip "$corpus"
  measure ours-zip "$cli" create-zip ours.zip "$corpus"
  measure ours-zip-one taskset -c 0 "$cli" create-zip ours-one.zip "$corpus"
  measure tar tar -czf tar.tar.gz "$corpus"
  measure pigz tar -I pigz -cf pigz.tar.gz "$corpus"
  measure ours-tar "$cli" create-tar-gz ours.tar.gz "$corpus"
  measure ours-tar-one taskset -c 0 "$cli" create-tar-gz ours-one.tar.gz "$corpus"
  i=$((i + 1))
done

echo "Create ZIP (median of $runs runs; wall seconds, CPU seconds, peak RSS, archive size):"
row "zip -6 -r -q" zip zip.zip
row "ombrix-cli create-zip" ours-zip ours.zip
row "ombrix-cli create-zip, one core" ours-zip-one ours-one.zip
versus "zip -6" zip ours-zip 0.35 zip.zip ours.zip
echo "  (archive target: at most 1% larger than zip's)"
echo "Create TAR.GZ (median of $runs runs):"
row "tar -czf" tar tar.tar.gz
row "tar -I pigz -cf ($workers threads)" pigz pigz.tar.gz
row "ombrix-cli create-tar-gz" ours-tar ours.tar.gz
row "ombrix-cli create-tar-gz, one core" ours-tar-one ours-one.tar.gz
versus "tar -czf" tar ours-tar 0.5 tar.tar.gz ours.tar.gz
versus "tar -I pigz -cf" pigz ours-tar 1.0 pigz.tar.gz ours.tar.gz
for name in $commands; do rm -f "$name.runs" "$name.time"; done
rm -f zip.zip ours.zip ours-one.zip tar.tar.gz pigz.tar.gz ours.tar.gz ours-one.tar.gz

# --- Peak memory on a 5 GiB sparse file -------------------------------------------------------
mkdir -p sparse
[ -f sparse/big.bin ] || truncate -s 5G sparse/big.bin
limit=$((64 + 8 * workers))
echo "A 5 GiB sparse file (peak RSS, target < $limit MiB: 64 and 8 per worker thread):"
for command in create-zip:big.zip:"unzip -tq" create-tar-gz:big.tar.gz:"gzip -t"; do
  verb=${command%%:*}
  rest=${command#*:}
  archive=${rest%%:*}
  check=${rest#*:}
  rss=$(/usr/bin/time -v "$cli" "$verb" "$archive" sparse/big.bin 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p')
  if $check "$archive" >/dev/null 2>&1; then verdict="passes $check"; else verdict="FAILS $check"; fi
  printf '  ombrix-cli %-14s %6d MiB  (%d bytes written, %s)\n' "$verb" "$((rss / 1024))" \
    "$(stat -c %s "$archive")" "$verdict"
  rm -f "$archive"
done
