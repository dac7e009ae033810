#!/bin/sh
# The member table with 100,000 rows: sorting by a heading and filtering, until drawn, in the
# real window (under Xvfb when no display is set). Target: each within 0.3 s.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${OMBRIX_BENCH_OUT:-$here/out}
bin=${OMBRIX_BIN:-$here/../build/bin}
mkdir -p "$out"
many="$out/many.zip"
[ -f "$many" ] || "$bin/bench_make_many_entries" "$many" 100000
if [ -z "${DISPLAY:-}" ]; then run="xvfb-run -a"; else run=""; fi
echo "Member table, 100,000 rows (seconds, median of 5; target <= 0.3 each):"
$run "$bin/bench_table_view" "$many" 5 | sed 's/^/  /'
