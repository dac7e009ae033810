#!/bin/sh
# Extracting a ZIP of a ~500 MB mixed corpus with ombrix-cli, on every core and on one (taskset
# -c 0), beside unzip, 7z and bsdtar (one hyperfine run), then the peak memory of ombrix-cli on
# that ZIP and on a 5 GiB sparse member. Prints the ratios. OMBRIX_BIN names a folder of built
# programs to use instead of building.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${OMBRIX_BIN:-}" ]; then
  scripts/build >/dev/null
  OMBRIX_BIN=build/bin
fi
bench/install-tools hyperfine unzip zip p7zip-full libarchive-tools time bc util-linux

out=$(pwd)/bench/out
mkdir -p "$out"
cli="$(cd "$OMBRIX_BIN" && pwd)/ombrix-cli"

# --- The corpus, zipped with zip -6 ---------------------------------------------------------
corpus=$(bench/make-corpus)
zip="$out/corpus.zip"
[ -f "$zip" ] || (cd "$corpus" && zip -q -r -6 "$zip" .)

# --- Side by side: each tool into a fresh folder of its own ------------------------------------
fresh() { echo "sh -c 'rm -rf $out/x-$1 && mkdir -p $out/x-$1 && sync'"; }
hyperfine -N --warmup 1 --runs 5 --export-json "$out/extraction.json" \
  --prepare "$(fresh unzip)" "unzip -q -o $zip -d $out/x-unzip" \
  --prepare "$(fresh 7z)" "7z x -y -o$out/x-7z $zip" \
  --prepare "$(fresh bsdtar)" "bsdtar -xf $zip -C $out/x-bsdtar" \
  --prepare "$(fresh ombrix)" "$cli extract $zip $out/x-ombrix" \
  --prepare "$(fresh one)" "taskset -c 0 $cli extract $zip $out/x-one" >/dev/null
mean() { sed -n "\\|\"command\": \"$1|,/\"mean\"/p" "$out/extraction.json" | sed -n 's/.*"mean": \([0-9.e-]*\).*/\1/p'; }
unzip_t=$(mean "unzip")
sevenzip_t=$(mean "7z")
bsdtar_t=$(mean "bsdtar")
ombrix_t=$(mean "$cli")
one_t=$(mean "taskset")
fastest=$(printf '%s\n' "$unzip_t" "$sevenzip_t" "$bsdtar_t" | sort -g | head -1)
rss_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
rm -rf "$out/x-ombrix"
rss=$(rss_kib "$cli" extract "$zip" "$out/x-ombrix")
rm -rf "$out"/x-*

workers=$(nproc)
limit=$((64 + 8 * workers))
echo "Extracting a ZIP of $(du -sm "$corpus" | cut -f1) MB in $(find "$corpus" -type f | wc -l) files (seconds, mean of 5; $workers cores, load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  unzip -q -o         %.2f\n' "$unzip_t"
printf '  7z x -y             %.2f\n' "$sevenzip_t"
printf '  bsdtar -xf          %.2f\n' "$bsdtar_t"
printf '  ombrix-cli extract  %.2f   ratio to the fastest %.2f (target <= 0.4)   peak RSS %d MiB (target < %d)\n' \
  "$ombrix_t" "$(echo "$ombrix_t / $fastest" | bc -l)" "$((rss / 1024))" "$limit"
printf '    on one core       %.2f   ratio to the fastest %.2f\n' "$one_t" "$(echo "$one_t / $fastest" | bc -l)"

# --- One 5 GiB sparse member ------------------------------------------------------------------
big="$out/sparse.zip"
if [ ! -f "$big" ]; then
  truncate -s 5G "$out/sparse.bin"
  (cd "$out" && zip -q -1 sparse.zip sparse.bin) && rm "$out/sparse.bin"
fi
start=$(date +%s.%N)
rss=$(rss_kib "$cli" extract "$big" "$out/x-sparse")
seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
rm -rf "$out/x-sparse"
printf 'Extracting one 5 GiB sparse member: %.1f s, peak RSS %d MiB (target < %d)\n' "$seconds" "$((rss / 1024))" "$limit"
