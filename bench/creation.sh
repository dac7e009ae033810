#!/bin/sh
# Creating a ZIP and a TAR.GZ of a ~500 MB mixed corpus: `zip -6 -r` beside `ombrix-cli create-zip`
# and `tar -czf` beside `ombrix-cli create-tar-gz`, run in turns so that both sides see the same
# machine, with the archive sizes and the peak memory; then the peak memory of both writers on a
# 5 GiB sparse file. Prints the ratios.
#
# OMBRIX_BIN names a folder of built programs to use instead of building; RUNS sets the number
# of runs of each command (default 5).
set -eu
cd "$(dirname "$0")/.."
if [ -z "${OMBRIX_BIN:-}" ]; then
  scripts/build >/dev/null
  OMBRIX_BIN=build/bin
fi
bench/install-tools zip time bc tar gzip

cli="$(cd "$OMBRIX_BIN" && pwd)/ombrix-cli"
corpus_path=$(bench/make-corpus)
out=$PWD/bench/out
runs=${RUNS:-5}
mkdir -p "$out"
cd "$out"

# --- The corpus, named relative to bench/out so both sides store the same entry names ----------
corpus=$(basename "$corpus_path")
echo "Corpus: $(du -sb "$corpus" | cut -f1) bytes in $(find "$corpus" -type f | wc -l) files"
find "$corpus" -type f -exec cat {} + >/dev/null  # into the page cache, for both sides alike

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

# compare TITLE PEER OURS PEER_ARCHIVE OUR_ARCHIVE: prints one comparison from the runs.
compare() {
  peer_size=$(stat -c %s "$4")
  our_size=$(stat -c %s "$5")
  echo "$1 (median of $runs runs; wall seconds, CPU seconds, peak RSS):"
  printf '  %-28s %7.2f s  cpu %7.2f s  %6d MiB  %d bytes\n' "$2" "$(median peer 1)" \
    "$(median peer 2)" "$(($(median peer 3) / 1024))" "$peer_size"
  printf '  %-28s %7.2f s  cpu %7.2f s  %6d MiB  %d bytes\n' "$3" "$(median ours 1)" \
    "$(median ours 2)" "$(($(median ours 3) / 1024))" "$our_size"
  printf '  ratio wall %s (target <= 1.0), cpu %s; size %+.2f%% of the peer'"'"'s (target within 2%%)\n' \
    "$(ratio "$(median ours 1)" "$(median peer 1)")" "$(ratio "$(median ours 2)" "$(median peer 2)")" \
    "$(echo "($our_size - $peer_size) * 100 / $peer_size" | bc -l)"
}

# --- ZIP ------------------------------------------------------------------------------------
rm -f peer.runs ours.runs
i=0
while [ "$i" -lt "$runs" ]; do
  rm -f peer.zip ours.zip
  measure peer zip -6 -r -q peer.zip "$corpus"
  measure ours "$cli" create-zip ours.zip "$corpus"
  i=$((i + 1))
done
compare "Create ZIP" "zip -6 -r -q" "ombrix-cli create-zip" peer.zip ours.zip

# --- TAR.GZ ---------------------------------------------------------------------------------
rm -f peer.runs ours.runs
i=0
while [ "$i" -lt "$runs" ]; do
  measure peer tar -czf peer.tar.gz "$corpus"
  measure ours "$cli" create-tar-gz ours.tar.gz "$corpus"
  i=$((i + 1))
done
compare "Create TAR.GZ" "tar -czf" "ombrix-cli create-tar-gz" peer.tar.gz ours.tar.gz
rm -f peer.zip ours.zip peer.tar.gz ours.tar.gz peer.runs ours.runs peer.time ours.time

# --- Peak memory on a 5 GiB sparse file -------------------------------------------------------
mkdir -p sparse
[ -f sparse/big.bin ] || truncate -s 5G sparse/big.bin
echo "A 5 GiB sparse file (peak RSS, target < 64 MiB):"
for command in create-zip:big.zip create-tar-gz:big.tar.gz; do
  verb=${command%%:*}
  archive=${command#*:}
  rss=$(/usr/bin/time -v "$cli" "$verb" "$archive" sparse/big.bin 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p')
  printf '  ombrix-cli %-14s %6d MiB  (%d bytes written)\n' "$verb" "$((rss / 1024))" \
    "$(stat -c %s "$archive")"
  rm -f "$archive"
done
