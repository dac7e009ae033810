#!/bin/sh
# Opening a 100,000-entry ZIP (window and ombrix-cli list) beside `unzip -l`, and the integrity
# test of a 2 GiB member beside `unzip -tq`, with peak memory; each ombrix-cli figure also on one
# core (taskset -c 0). Prints the ratios.
# OMBRIX_BIN names a folder of built programs to use instead of building.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${OMBRIX_BIN:-}" ]; then
  scripts/build >/dev/null
  OMBRIX_BIN=build/bin
fi
bench/install-tools hyperfine unzip zip xvfb bc time util-linux

out=bench/out
mkdir -p "$out"
bin=$OMBRIX_BIN

# --- Listing 100,000 entries -------------------------------------------------------------
many="$out/many.zip"
[ -f "$many" ] || "$bin/bench_make_many_entries" "$many" 100000
hyperfine -N --warmup 2 --runs 10 --export-json "$out/listing.json" \
  "unzip -l $many" "$bin/ombrix-cli list $many" "taskset -c 0 $bin/ombrix-cli list $many" >/dev/null
# mean FILE COMMAND-PREFIX: hyperfine's mean for the command that starts so.
mean() { sed -n "\\|\"command\": \"$2|,/\"mean\"/p" "$1" | sed -n 's/.*"mean": \([0-9.e-]*\).*/\1/p'; }
unzip_l=$(mean "$out/listing.json" "unzip -l")
cli_list=$(mean "$out/listing.json" "$bin/ombrix-cli list")
one_list=$(mean "$out/listing.json" "taskset -c 0 $bin/ombrix-cli list")
run_window() { "$bin/bench_open_window" "$many" 5; }
if [ -z "${DISPLAY:-}" ]; then window_runs=$(xvfb-run -a "$bin/bench_open_window" "$many" 5); else window_runs=$(run_window); fi
window=$(echo "$window_runs" | awk '{print $1}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "Listing 100,000 entries (seconds, mean or median):"
printf '  unzip -l            %.3f\n' "$unzip_l"
printf '  ombrix-cli list     %.3f   ratio %.2f (target <= 0.25)\n' "$cli_list" "$(echo "$cli_list / $unzip_l" | bc -l)"
printf '    on one core       %.3f   ratio %.2f\n' "$one_list" "$(echo "$one_list / $unzip_l" | bc -l)"
printf '  window open_archive %.3f   ratio %.2f (target <= 0.5)   [%s]\n' "$window" "$(echo "$window / $unzip_l" | bc -l)" "$(echo "$window_runs" | head -1 | cut -d' ' -f2-)"

# --- Integrity test of a 2 GiB member ----------------------------------------------------
big="$out/big.zip"
if [ ! -f "$big" ]; then
  # Mixed data: the system's libraries, repeated up to 2 GiB.
  : > "$out/big.bin"
  while [ "$(stat -c %s "$out/big.bin")" -lt 2147483648 ]; do
    find /usr/lib -type f -size +100k 2>/dev/null | head -400 | xargs cat >> "$out/big.bin" 2>/dev/null || true
  done
  truncate -s 2147483648 "$out/big.bin"
  (cd "$out" && zip -q -6 big.zip big.bin) && rm "$out/big.bin"
fi
hyperfine -N --warmup 1 --runs 3 --export-json "$out/test.json" \
  "unzip -tq $big" "$bin/ombrix-cli test $big" "taskset -c 0 $bin/ombrix-cli test $big" >/dev/null
unzip_t=$(mean "$out/test.json" "unzip -tq")
cli_t=$(mean "$out/test.json" "$bin/ombrix-cli test")
one_t=$(mean "$out/test.json" "taskset -c 0 $bin/ombrix-cli test")
rss=$(/usr/bin/time -v "$bin/ombrix-cli" test "$big" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
echo "Integrity test of a 2 GiB member (seconds):"
printf '  unzip -tq           %.2f\n' "$unzip_t"
printf '  ombrix-cli test     %.2f   ratio %.2f (target <= 0.35)   peak RSS %d MiB (target < %d)\n' "$cli_t" "$(echo "$cli_t / $unzip_t" | bc -l)" "$((rss / 1024))" "$((64 + 8 * $(nproc)))"
printf '    on one core       %.2f   ratio %.2f\n' "$one_t" "$(echo "$one_t / $unzip_t" | bc -l)"
