#!/bin/sh
# The Debian package: installed with dpkg into a fresh root whose package database is a copy of
# this machine's (so the package's dependencies must be met, and the machine itself is not
# touched), the installed programs and files are checked, the context menu's folder command is
# run, and removing the package leaves nothing behind.
#
#   tests/packaging/deb_test.sh [PACKAGE.deb]
#
# Without a package, one is made with CPack from build/ (or $OMBRIX_BUILD_DIR), which
# scripts/test has just built.
set -eu

# The window needs a display: a virtual one when none is set.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
root=$work/root
failures=0
checks=0

pass() { checks=$((checks + 1)); }
fail() {
  checks=$((checks + 1)) failures=$((failures + 1))
  printf 'FAIL: %s\n' "$*" >&2
}
# expect_equal WHAT ACTUAL EXPECTED
expect_equal() {
  if [ "$2" = "$3" ]; then pass; else fail "$1: got '$2', expected '$3'"; fi
}
expect_file() {
  if [ -f "$root$1" ]; then pass; else fail "not installed: $1"; fi
}

run_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

clean_up() {
  status=$?
  trap - EXIT
  run_as_root rm -rf "$work"
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# dpkg with the fresh root as its installation folder and database.
fresh_dpkg() { run_as_root dpkg --root="$root" "$@"; }

make_fresh_root() {
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  # The machine's installed packages, without their files: dependencies resolve against them.
  dpkg-query -W -f='${db:Status-Abbrev}${binary:Package}\n' | sed -n 's/^ii *//p' |
    while read -r p; do : >"$root/var/lib/dpkg/info/$p.list"; done
  cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
}

# The width and height a PNG file's header gives, as "WxH".
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

# A desktop file's first Exec line.
exec_line() { sed -n 's/^Exec=//p' "$1" | head -n 1; }

if [ $# -ge 1 ]; then
  deb=$(realpath "$1")
else
  build=${OMBRIX_BUILD_DIR:-$repo/build}
  if ! (cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    exit 1
  fi
  deb=$(ls "$work"/cpack/*.deb)
fi
version=$(dpkg-deb -f "$deb" Version)

# --- the package's own data ---------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libzip libarchive libtk8.6 libtcl8.6; do
  case "$depends" in
    *"$lib"*) pass ;;
    *) fail "Depends names no $lib: $depends" ;;
  esac
done
expect_equal "Recommends" "$(dpkg-deb -f "$deb" Recommends)" "7zip | p7zip-full, tkdnd, xdg-utils"

# --- install ------------------------------------------------------------------------------------
make_fresh_root
if fresh_dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  pass
else
  fail "dpkg -i failed:"
  cat "$work/dpkg.log" >&2
fi

# A --version that opened the window would never end: a time limit turns that into a failure.
expect_equal "ombrix-cli --version" "$(timeout 20 "$root/usr/bin/ombrix-cli" --version)" \
  "ombrix-cli $version"
expect_equal "ombrix --version" "$(timeout 20 "$root/usr/bin/ombrix" --version)" "ombrix $version"
expect_file /usr/share/ombrix/ombrix_logo.png
expect_file /usr/share/ombrix/ombrix.ico
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/ombrix.png
  if [ -f "$root$icon" ]; then
    expect_equal "$icon" "$(png_size "$root$icon")" "${size}x${size}"
  else
    fail "not installed: $icon"
  fi
done
for program in ombrix ombrix-cli; do
  page=/usr/share/man/man1/$program.1.gz
  if [ -f "$root$page" ] && zcat "$root$page" | grep -qE 'zip(\\)?-folder'; then
    pass
  else
    fail "no man page with the options of $program at $page"
  fi
done

entry=$root/usr/share/applications/ombrix.desktop
if desktop-file-validate "$entry" >&2; then pass; else fail "desktop-file-validate: $entry"; fi
expect_equal "the desktop entry's command" "$(exec_line "$entry")" "ombrix %f"
if grep -q '^MimeType=.*application/zip;.*application/x-7z-compressed;' "$entry"; then
  pass
else
  fail "the desktop entry names no archive types"
fi

# Each file manager gets both entries, calling the window with the switches it acts on (Nemo
# puts the path in with %F, the others with %f).
for menus in kio/servicemenus nemo/actions file-manager/actions; do
  extract="" zip_folder=""
  for f in "$root/usr/share/$menus"/ombrix-*; do
    [ -f "$f" ] || continue
    case "$(exec_line "$f")" in
      "ombrix --extract %f" | "ombrix --extract %F") extract=$f ;;
      "ombrix --zip-folder %f" | "ombrix --zip-folder %F") zip_folder=$f ;;
      *) fail "$f runs '$(exec_line "$f")'" ;;
    esac
  done
  if [ -n "$extract" ] && grep -q 'application/zip;' "$extract"; then
    pass
  else
    fail "no extract entry on ZIP archives in $menus"
  fi
  if [ -n "$zip_folder" ] && grep -Eq 'inode/directory;|^Extensions=dir;' "$zip_folder"; then
    pass
  else
    fail "no compress entry on folders in $menus"
  fi
done

# The Dolphin entry's command, as a file manager runs it on a folder whose name has a space:
# the installed window makes the ZIP beside it, and the installed ombrix-cli reads it back.
folder="$work/my folder"
mkdir -p "$folder"
echo hello >"$folder/a.txt"
command=$(exec_line "$root/usr/share/kio/servicemenus/ombrix-zip-folder.desktop" |
  sed 's/%f/"$1"/')
PATH="$root/usr/bin:$PATH" sh -c "exec $command" sh "$folder" &
window=$!
i=0
while [ ! -f "$folder.zip" ] && [ "$i" -lt 150 ]; do
  sleep 0.2
  i=$((i + 1))
done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
listing=$("$root/usr/bin/ombrix-cli" list "$folder.zip" 2>&1 || true)
case "$listing" in
  "my folder/a.txt	"*) pass ;;
  *) fail "the context menu's folder command made no ZIP of the folder: $listing" ;;
esac

# --- remove -------------------------------------------------------------------------------------
if fresh_dpkg --purge ombrix >"$work/dpkg.log" 2>&1; then
  pass
else
  fail "dpkg --purge failed:"
  cat "$work/dpkg.log" >&2
fi
left=$(find "$root" ! -path "$root/var/*" \( -type f -o -type l \))
expect_equal "files left after purging" "$left" ""
state=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' ombrix 2>/dev/null ||
  true)
expect_equal "package state after purging" "$state" ""

echo "packaging: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
