#!/bin/sh
# The Windows installer under Wine: a silent per-user install puts the programs, the Start-menu
# shortcuts, Explorer's context-menu entries and the uninstall entry in place; the installed
# programs start; a silent uninstall takes every file and key away again.
#
#   tests/packaging/windows_installer_test.sh dist/ombrix-VERSION-setup.exe
#
# Uses the Wine prefix of scripts/windows-build. Whatever happens, the test leaves the prefix as it
# found it.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 SETUP.EXE" >&2; exit 2; }
setup=$(realpath "$1")
cache=${OMBRIX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrix-windows}
export WINEPREFIX="$cache/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
# The archive extensions the extract entry is registered on.
extensions=".zip .tar .gz .tgz .bz2 .tbz2 .tbz .xz .txz .zst .7z .rar"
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

# Wine's console output ends its lines with CR LF.
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | sed 's:/*$::'; }

# The value of a registry key's default entry, or nothing when the key is missing.
reg_default() {
  win reg query "$1" /ve | sed -n 's/^ *(Default) *REG_SZ *//p'
}
reg_exists() { wine reg query "$1" >/dev/null 2>&1; }

# The keys the installer adds to, whole, as reg prints them.
# A missing key and an empty one read alike (nothing): Windows always has both, empty or not, and
# a fresh Wine prefix may have neither before the installer writes below them.
registry_snapshot() {
  for key in 'HKCU\Software\Classes' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    win reg query "$key" /s | grep -v -e '^$' -e 'Unable to find the specified registry key' || true
  done
}

# Waits until no uninstaller runs: NSIS's uninstall.exe starts a copy of itself from %TEMP% and
# returns at once.
wait_for_uninstaller() {
  i=0
  while winedbg --command "info process" 2>/dev/null | grep -qi "'un[^']*\.exe'"; do
    i=$((i + 1))
    [ "$i" -lt 120 ] || { fail "the uninstaller still runs after 60 s"; return; }
    sleep 0.5
  done
}

# Deletes the keys the installer writes, for when its uninstaller failed to, and the keys above
# them that were not there before the test: one .reg file of deletions, so one Wine process.
remove_keys() {
  classes='HKEY_CURRENT_USER\Software\Classes'
  {
    printf '%s\n' REGEDIT4
    for key in $(registry_parents); do
      [ -f "$work/registry-before" ] || break
      if ! grep -qxF "$classes\\$key" "$work/registry-before"; then
        printf '[-%s\\%s]\n' "$classes" "$key"
      fi
    done
    for ext in $extensions; do
      printf '[-%s\\SystemFileAssociations\\%s\\shell\\Ombrix.Extract]\n' "$classes" "$ext"
    done
    printf '[-%s\\Directory\\shell\\Ombrix.ZipFolder]\n' "$classes"
    printf '%s\n' '[-HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrix]'
  } >"$work/remove.reg"
  wine regedit /s "$(winepath -w "$work/remove.reg" 2>/dev/null)" >/dev/null 2>&1 || true
}
# The keys under the user's classes that hold the entries, outermost first.
registry_parents() {
  printf '%s\n' 'SystemFileAssociations'
  for ext in $extensions; do
    printf '%s\n' "SystemFileAssociations\\$ext" "SystemFileAssociations\\$ext\\shell"
  done
  printf '%s\n' 'Directory' 'Directory\shell'
}

# Puts the prefix back however the test ended: the uninstaller when the program is still there,
# then whatever it left, including the copy of itself that NSIS leaves in %TEMP% for Windows to
# delete at its next start (wineboot -r is that start).
clean_up() {
  status=$?
  trap - EXIT
  if [ -n "${install_unix:-}" ] && [ -f "$install_unix/uninstall.exe" ]; then
    wine "$install_unix/uninstall.exe" /S >/dev/null 2>&1 || true
    wait_for_uninstaller
  fi
  if [ -n "${install_unix:-}" ]; then
    rm -rf "$install_unix" "$menu_unix"
    remove_keys
  fi
  wineboot -r >/dev/null 2>&1 || true
  if [ -n "${temp_unix:-}" ]; then
    for d in "$temp_unix"/~nsu*.tmp; do
      if [ -e "$d" ] && ! grep -qxF "$(basename "$d")" "$work/temp-before"; then rm -rf "$d"; fi
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
fi

local_app_data=$(win cmd /c 'echo %LOCALAPPDATA%')
install_win="$local_app_data\\Programs\\Ombrix"
install_unix=$(unix_path "$install_win")
app_data=$(unix_path "$(win cmd /c 'echo %APPDATA%')")
menu_unix="$app_data/Microsoft/Windows/Start Menu/Programs/Ombrix"
temp_unix=$(unix_path "$(win cmd /c 'echo %TEMP%')")
ls -A "$temp_unix" >"$work/temp-before" 2>/dev/null || true
if [ -e "$install_unix" ]; then
  echo "Ombrix is already installed in the Wine prefix ($install_win)" >&2
  install_unix="" # not ours to remove
  exit 1
fi
registry_snapshot >"$work/registry-before"

# --- install ------------------------------------------------------------------------------------
if wine "$setup" /S >/dev/null 2>&1; then pass; else fail "the silent install exited with $?"; fi

for f in bin/ombrix.exe bin/ombrix-cli.exe bin/tcl86.dll bin/tk86.dll bin/ombrix.ico \
  lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl uninstall.exe; do
  if [ -f "$install_unix/$f" ]; then pass; else fail "not installed: $f"; fi
done
for f in Ombrix.lnk "Uninstall Ombrix.lnk"; do
  if [ -f "$menu_unix/$f" ]; then pass; else fail "no Start-menu shortcut $f"; fi
done

program="\"$install_win\\bin\\ombrix.exe\""
for ext in $extensions; do
  key="HKCU\\Software\\Classes\\SystemFileAssociations\\$ext\\shell\\Ombrix.Extract\\command"
  expect_equal "extract command on $ext" "$(reg_default "$key")" "$program --extract \"%1\""
done
expect_equal "zip-folder command on folders" \
  "$(reg_default 'HKCU\Software\Classes\Directory\shell\Ombrix.ZipFolder\command')" \
  "$program --zip-folder \"%1\""
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ombrix'
uninstall_string=$(win reg query "$uninstall_key" /v UninstallString |
  sed -n 's/^ *UninstallString *REG_SZ *//p')
expect_equal "uninstall entry" "$uninstall_string" "\"$install_win\\uninstall.exe\""
# Per user: nothing under the machine's classes.
if reg_exists 'HKLM\Software\Classes\Directory\shell\Ombrix.ZipFolder'; then
  fail "the folder entry went to HKLM"
else
  pass
fi

# --- the installed programs start ---------------------------------------------------------------
version=$(win "$install_win\\bin\\ombrix-cli.exe" --version)
case "$version" in
  "ombrix-cli "[0-9]*) pass ;;
  *) fail "installed ombrix-cli.exe --version printed '$version'" ;;
esac
expect_equal "installed ombrix.exe --version" "$(win "$install_win\\bin\\ombrix.exe" --version)" \
  "ombrix ${version#ombrix-cli }"

# --- uninstall ----------------------------------------------------------------------------------
if wine "$install_win\\uninstall.exe" /S >/dev/null 2>&1; then
  pass
else
  fail "the silent uninstall exited with $?"
fi
wait_for_uninstaller
for path in "$install_unix" "$menu_unix"; do
  if [ -e "$path" ]; then fail "left after uninstalling: $path"; else pass; fi
done
registry_snapshot >"$work/registry-after"
if cmp -s "$work/registry-before" "$work/registry-after"; then
  pass
else
  fail "the registry differs after uninstalling:"
  diff "$work/registry-before" "$work/registry-after" >&2 || true
fi

echo "windows-installer: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
