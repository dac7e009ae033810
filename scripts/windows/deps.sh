# Sourced by scripts/windows-build: the recipe for the Windows libraries that Ombrix links.
# The cache key is a hash of this file, the .cmake files beside it, the toolchain file and the
# versions of the cross toolchain's packages: a change to any of them rebuilds the libraries, while
# changes to scripts/windows-build or to the smoke test do not.
#
# Expects: $root (the checkout), $cache (the cache folder), and the helpers say/die/run_as_root.

host=x86_64-w64-mingw32
sysroot=/usr/$host
# The posix thread model: GCC 12's win32 model has no std::thread or std::mutex.
cc=$host-gcc-posix
cxx=$host-g++-posix
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# Debian source packages, by source name.
source_packages="tcl8.6 tk8.6 bzip2 libdeflate xz-utils libzstd libzip libarchive"

# Host packages: the cross toolchain, Debian's prebuilt mingw zlib, Wine and Xvfb to run the
# results, the build tools (Ninja: CMake's hundreds of configure probes run faster than with make),
# dpkg-source and what it unpacks with, GoogleTest's sources (/usr/src/googletest), and tclsh8.6,
# which Tcl's install runs.
windows_packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
libz-mingw-w64-dev wine wine64 xvfb xauth cmake ninja-build make pkg-config dpkg-dev patch bzip2
xz-utils libgtest-dev tcl8.6"

install_packages() {
  missing=""
  for p in $windows_packages; do
    case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" in
      "install ok installed") ;;
      *) missing="$missing $p" ;;
    esac
  done
  [ -z "$missing" ] && return 0
  say "Installing:$missing"
  run_as_root apt-get update -q
  run_as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends $missing
}

# The key covers what the libraries are built from: the recipe files and the toolchain's versions.
recipe_key() {
  {
    for f in "$root/scripts/windows/deps.sh" "$root"/scripts/windows/*.cmake "$toolchain"; do
      [ -f "$f" ] || continue
      printf '%s\n' "${f#"$root"/}"
      cat "$f"
    done
    dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
      g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
      libz-mingw-w64-dev libgtest-dev
  } | sha256sum | cut -c1-16
}

# --- Sources --------------------------------------------------------------------------------------
# apt-get source needs deb-src entries, which Debian's images lack. We add them beside the existing
# deb entries for this run only; the trap takes them away again even when the run fails.
src_list=/etc/apt/sources.list.d/ombrix-windows-src.sources

# Writes a deb-src twin of every enabled Debian deb entry (deb822 stanzas and one-line entries).
debian_src_entries() {
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    case "$f" in
      *.sources)
        awk 'function flush() {
               if (s != "" && deb && debian && enabled) printf "%s\n", s
               s = ""; deb = debian = 0; enabled = 1
             }
             BEGIN { enabled = 1 }
             /^[ \t]*$/ { flush(); next }
             /^Types:/ { if ($0 ~ /[ \t]deb([ \t]|$)/) deb = 1; s = s "Types: deb-src\n"; next }
             /^URIs:/ { if ($0 ~ /debian/) debian = 1 }
             /^Enabled:[ \t]*no/ { enabled = 0 }
             { s = s $0 "\n" }
             END { flush() }' "$f" ;;
      *)
        awk '$1 == "deb" && /debian/ { sub(/^deb/, "deb-src"); print; print "" }' "$f" ;;
    esac
  done
}

remove_src_entries() {
  [ -f "$src_list" ] || return 0
  say "Removing the temporary deb-src entries"
  run_as_root rm -f "$src_list"
  run_as_root apt-get update -q >/dev/null ||
    say "warning: apt-get update failed after removing $src_list"
}

have_sources() {
  for p in $source_packages; do
    set -- "$cache/sources/${p}_"*.dsc
    [ -f "$1" ] || return 1
  done
}

# One package into its own folder first, so a failed download leaves nothing that looks complete.
# The newest version comes first (security updates included); when the mirror lacks its files (seen:
# libzstd 1.5.4+dfsg2-5+deb12u1 listed by bookworm-security, its files 404), bookworm's own release.
# apt downloads as the unprivileged _apt user where it can; a private folder it cannot enter only
# costs a notice.
fetch_source() {
  part=$cache/sources/.part-$1
  for wanted in "$1" "$1/bookworm"; do
    rm -rf "$part" && mkdir -p "$part"
    if (cd "$part" && apt-get source --download-only -q "$wanted" >download.log 2>&1); then
      rm "$part/download.log"
      mv "$part"/* "$cache/sources/"
      rm -rf "$part"
      return 0
    fi
    say "  apt-get source $wanted: $(grep -m 1 '^E:' "$part/download.log" || echo failed)"
  done
  die "could not download the source of $1"
}

fetch_sources() {
  have_sources && return 0
  mkdir -p "$cache/sources"
  entries=$(debian_src_entries)
  [ -n "$entries" ] || die "found no Debian deb entry in /etc/apt to mirror as deb-src"
  say "Fetching Debian sources: $source_packages"
  fetch_start=$(date +%s)
  add_cleanup remove_src_entries
  printf '# Added by scripts/windows-build for one run; it removes this file when it ends.\n%s\n' \
    "$entries" | run_as_root tee "$src_list" >/dev/null
  run_as_root apt-get update -q >/dev/null
  for p in $source_packages; do fetch_source "$p"; done
  remove_src_entries
  have_sources || die "apt-get source left packages missing in $cache/sources"
  say "  $(printf '%-11s' sources) $(duration $(($(date +%s) - fetch_start)))"
}

# The upstream version of a fetched source package: 8.6.13 from tcl8.6_8.6.13+dfsg-2.dsc.
upstream_version() {
  set -- "$cache/sources/${1}_"*.dsc
  basename "$1" .dsc | sed 's/^[^_]*_//; s/^[0-9]*://; s/-[^-]*$//; s/[+~].*$//'
}

# Unpacks a source package (with Debian's patches, which carry its security fixes) into $work/src.
unpack() {
  set -- "$cache/sources/${1}_"*.dsc
  [ $# -eq 1 ] || die "more than one version of $1 in $cache/sources: $*"
  dir=$work/src/$(basename "$1" .dsc)
  rm -rf "$dir"
  mkdir -p "$work/src"
  dpkg-source --no-copy -x "$1" "$dir" >/dev/null
  printf '%s\n' "$dir"
}

# --- Builds ---------------------------------------------------------------------------------------
# Each build_* function builds one library from $work/src into $prefix; its output goes to a log.
# $jobs compile jobs under nice, so the machine stays usable.
jobs=2

# Configures, builds and installs a CMake project: cmake_project NAME SOURCE [-DVAR=VALUE...].
cmake_project() {
  name=$1 src=$2
  shift 2
  nice cmake -S "$src" -B "$work/build/$name" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_TESTING=OFF "$@"
  nice cmake --build "$work/build/$name" -j "$jobs"
  cmake --install "$work/build/$name" --strip
}

# Writes $prefix/lib/pkgconfig/NAME.pc from the lines given after the name.
write_pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  pc=$prefix/lib/pkgconfig/$1.pc
  shift
  { printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\n' "$prefix"
    printf '%s\n' "$@"; } >"$pc"
}

# Debian's prebuilt zlib (libz-mingw-w64-dev), copied so that the prefix is complete on its own.
build_zlib() {
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  cp "$sysroot/include/zlib.h" "$sysroot/include/zconf.h" "$prefix/include/"
  cp "$sysroot/lib/libz.dll.a" "$sysroot/lib/libz.a" "$prefix/lib/"
  cp "$sysroot/lib/zlib1.dll" "$prefix/bin/"
  version=$(sed -n 's/^Version: *//p' "$sysroot/lib/pkgconfig/zlib.pc")
  write_pc zlib "Name: zlib" "Description: zlib compression library" "Version: $version" \
    "Libs: -L\${libdir} -lz" "Cflags: -I\${includedir}"
}

# bzip2 1.0.8 has only a Makefile; its static library is all we need. On Windows bzlib.h declares
# pointers for a DLL loaded by hand unless BZ_EXPORT is defined, so the library and everything that
# includes bzlib.h (libzip, libarchive) get -DBZ_EXPORT.
build_bzip2() {
  src=$(unpack bzip2)
  nice make -C "$src" -j "$jobs" CC="$cc" AR="$host-ar" RANLIB="$host-ranlib" \
    CFLAGS="-O2 -Wall -D_FILE_OFFSET_BITS=64 -DBZ_EXPORT" libbz2.a
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$src/libbz2.a" "$prefix/lib/"
  cp "$src/bzlib.h" "$prefix/include/"
  write_pc bzip2 "Name: bzip2" "Description: bzip2 compression library" \
    "Version: $(upstream_version bzip2)" \
    "Libs: -L\${libdir} -lbz2" "Cflags: -I\${includedir} -DBZ_EXPORT"
}

# libdeflate 1.14 has only a Makefile, and its static library is all we need: for mingw it names
# that libdeflatestatic.lib, an ordinary archive, installed here under the name -ldeflate finds.
build_libdeflate() {
  src=$(unpack libdeflate)
  nice make -C "$src" -j "$jobs" CC="$cc" AR="$host-ar" libdeflatestatic.lib
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$src/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  cp "$src/libdeflate.h" "$prefix/include/"
  write_pc libdeflate "Name: libdeflate" "Description: Deflate, zlib and gzip compression library" \
    "Version: $(upstream_version libdeflate)" \
    "Libs: -L\${libdir} -ldeflate" "Cflags: -I\${includedir}"
}

# liblzma only, static: the xz tools are not needed. Its CMake build writes no liblzma.pc.
build_xz() {
  src=$(unpack xz-utils)
  nice cmake -S "$src" -B "$work/build/xz" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF
  nice cmake --build "$work/build/xz" -j "$jobs" --target liblzma
  for component in liblzma_Runtime liblzma_Development; do
    cmake --install "$work/build/xz" --component "$component"
  done
  write_pc liblzma "Name: liblzma" "Description: LZMA compression library" \
    "Version: $(upstream_version xz-utils)" \
    "Libs: -L\${libdir} -llzma" "Cflags: -I\${includedir} -DLZMA_API_STATIC"
}

# zstd, static only (building both doubles its time). Legacy formats stay readable as on Debian.
build_zstd() {
  src=$(unpack libzstd)
  cmake_project zstd "$src/build/cmake" -DZSTD_BUILD_STATIC=ON -DZSTD_BUILD_SHARED=OFF \
    -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_BUILD_CONTRIB=OFF \
    -DZSTD_MULTITHREAD_SUPPORT=ON -DZSTD_LEGACY_SUPPORT=ON
}

# libzip as a DLL with Windows' own crypto (CNG) for AES. bzip2 and xz entries as on Debian's build.
# The static codecs need their macros: see build_bzip2; LZMA_API_STATIC drops lzma.h's dllimport.
build_libzip() {
  src=$(unpack libzip)
  cmake_project libzip "$src" -DBUILD_SHARED_LIBS=ON \
    -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=ON -DENABLE_LZMA=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DCMAKE_C_FLAGS="-DBZ_EXPORT -DLZMA_API_STATIC"
}

# libarchive as a DLL with Windows' CNG for its digests and ZIP encryption, the four codecs, and
# nothing else: no TLS libraries, XML, iconv (Windows converts names itself), ACLs, xattrs, regex
# or tools. Its configure runs about 480 probes, each a compile and link under mingw and one of them
# a program under Wine. Their results for this toolchain are preset from libarchive-checks.cmake;
# when that file is missing or was made with another toolchain, configure probes and the log folder
# gets a fresh copy to put in its place.
libarchive_checks=$root/scripts/windows/libarchive-checks.cmake

build_libarchive() {
  src=$(unpack libarchive)
  b=$work/build/libarchive
  # -C comes last: the preset reads CMAKE_PREFIX_PATH, which must be set by then.
  set --
  if [ "$(sed -n 1p "$libarchive_checks" 2>/dev/null)" = "$(libarchive_checks_header)" ]; then
    set -- -C "$libarchive_checks"
  else
    echo "No preset configure results for this toolchain: probing"
  fi
  # CNG is found as Bcrypt.h and linked as -lBcrypt, names that only a case-insensitive Windows
  # file system resolves; mingw has bcrypt.h and libbcrypt.a. Without the aliases CNG stays off
  # silently and ZIP encryption is "unsupported due to lack of crypto library".
  alias=$work/build/cng-alias
  mkdir -p "$alias"
  printf '#include <bcrypt.h>\n' >"$alias/Bcrypt.h"
  ln -sf "$sysroot/lib/libbcrypt.a" "$alias/libBcrypt.a"
  nice cmake -S "$src" -B "$b" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-DBZ_EXPORT -I$alias" -DCMAKE_SHARED_LINKER_FLAGS="-L$alias" \
    -DENABLE_CNG=ON -DENABLE_ZLIB=ON -DENABLE_BZip2=ON -DENABLE_LZMA=ON -DENABLE_ZSTD=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF \
    -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
    -DENABLE_XATTR=OFF -DPOSIX_REGEX_LIB=NONE -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_TEST=OFF -DENABLE_COVERAGE=OFF "$@"
  [ $# -gt 0 ] || write_libarchive_checks "$b/CMakeCache.txt" >"$logs/libarchive-checks.cmake"
  # The project always builds a static twin of the DLL too; building the DLL alone halves the time,
  # and since its install rule wants both, the four files are installed here.
  nice cmake --build "$b" -j "$jobs" --target archive
  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include"
  find "$b" -name 'libarchive*.dll' -exec cp {} "$prefix/bin/" \;
  find "$b" -name 'libarchive*.dll.a' -exec cp {} "$prefix/lib/" \;
  $host-strip --strip-unneeded "$prefix"/bin/libarchive*.dll
  cp "$src/libarchive/archive.h" "$src/libarchive/archive_entry.h" "$prefix/include/"
  # Its .pc lists the same -lBcrypt for static links; the library's name here is libbcrypt.a.
  sed 's/-lBcrypt/-lbcrypt/' "$b/build/pkgconfig/libarchive.pc" \
    >"$prefix/lib/pkgconfig/libarchive.pc"
}

# The preset is valid for one libarchive, compiler and mingw-w64 runtime.
libarchive_checks_header() {
  printf '# libarchive %s, %s %s, mingw-w64 %s\n' "$(upstream_version libarchive)" "$cc" \
    "$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)" \
    "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
}

# Every probe result in the cache (options, paths found and CMake's own entries stay out). Libraries
# found in the prefix are named through CMAKE_PREFIX_PATH, so the preset works in any cache folder.
write_libarchive_checks() {
  libarchive_checks_header
  printf '# Configure results preset for scripts/windows-build (cmake -C); it writes a new copy\n'
  printf '# to the log folder when this one is missing or the header above no longer matches.\n'
  sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\):INTERNAL=\(.*\)$/\1 \2/p' "$1" |
    grep -v -E '^(CMAKE_|_CMAKE_|FIND_PACKAGE_MESSAGE_DETAILS_)' |
    while read -r var value; do
      value=$(printf '%s' "$value" | sed 's/[\\"]/\\&/g')
      case "$value" in
        "$prefix"/*) value="\${CMAKE_PREFIX_PATH}${value#"$prefix"}" ;;
      esac
      printf 'set(%s "%s" CACHE INTERNAL "")\n' "$var" "$value"
    done
}

# Tcl's and Tk's win/configure, for threaded 64-bit DLLs; -static-libgcc keeps libgcc's DLL away.
win_configure() {
  src_dir=$1 build_dir=$2
  shift 2
  mkdir -p "$build_dir"
  (cd "$build_dir" && nice "$src_dir/win/configure" \
    --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" --host="$host" --prefix="$prefix" \
    --enable-64bit --enable-threads --enable-shared CC="$cc" LDFLAGS=-static-libgcc "$@")
}

# Tcl links zlib from a folder laid out like its own compat/zlib, which would otherwise supply a
# prebuilt zlib1.dll: the folder holds Debian's zlib instead. TCL_EXE is the build machine's tclsh,
# which installs the time zones and message catalogs.
build_tcl() {
  src=$(unpack tcl8.6)
  b=$work/build/tcl
  z=$work/build/tcl-zlib
  mkdir -p "$z/win64"
  cp "$prefix/include/zlib.h" "$prefix/include/zconf.h" "$z/"
  cp "$prefix/lib/libz.dll.a" "$prefix/bin/zlib1.dll" "$z/win64/"
  win_configure "$src" "$b"
  nice make -C "$b" -j "$jobs" ZLIB_DIR="$z" TCL_EXE=tclsh8.6
  make -C "$b" install ZLIB_DIR="$z" TCL_EXE=tclsh8.6
  . "$b/tclConfig.sh"
  write_pc tcl "Name: Tcl" "Description: Tool Command Language" \
    "Version: $TCL_VERSION$TCL_PATCH_LEVEL" \
    "Libs: -L\${libdir} -l$(lib_name "$TCL_LIB_FILE")" "Cflags: -I\${includedir}"
}

# Tk needs Tcl's build folder (tclConfig.sh and the private headers it points to).
build_tk() {
  src=$(unpack tk8.6)
  b=$work/build/tk
  win_configure "$src" "$b" --with-tcl="$work/build/tcl"
  nice make -C "$b" -j "$jobs"
  make -C "$b" install
  . "$b/tkConfig.sh"
  write_pc tk "Name: Tk" "Description: Tk graphical toolkit" "Version: $TK_VERSION$TK_PATCH_LEVEL" \
    "Requires: tcl >= $TK_VERSION" "Libs: -L\${libdir} -l$(lib_name "$TK_LIB_FILE")" \
    "Cflags: -I\${includedir}"
}

# "tcl86" from libtcl86.dll.a, for -l.
lib_name() { printf '%s\n' "$1" | sed 's/^lib//; s/\.dll\.a$//; s/\.a$//; s/\.lib$//'; }

# GoogleTest and GoogleMock from Debian's sources in /usr/src/googletest, static, for the tests.
build_googletest() {
  cmake_project googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -DBUILD_SHARED_LIBS=OFF
}

deps_libraries="zlib bzip2 libdeflate xz zstd libzip libarchive tcl tk googletest"

# --- The cache ------------------------------------------------------------------------------------
# Builds the libraries into deps-<key>.tmp-<pid> and renames it to deps-<key> when all of them are
# installed, so a folder named deps-<key> is always complete. Prints nothing; sets $deps.
ensure_deps() {
  deps=$cache/deps-$(recipe_key)
  if [ -d "$deps" ]; then
    touch "$deps"
    return 0
  fi
  mkdir -p "$cache"
  exec 9>"$cache/lock"
  flock -n 9 || { say "Waiting for another windows-build to finish with $cache"; flock 9; }
  if [ -d "$deps" ]; then
    exec 9>&-
    return 0
  fi
  # Under the lock no other run builds or downloads: what is left is from one that failed.
  rm -rf "$cache"/deps-*.tmp-* "$cache"/sources/.part-*
  fetch_sources

  tmp=$deps.tmp-$$
  work=$tmp/work
  prefix=$tmp/prefix
  logs=$work/logs
  mkdir -p "$logs" "$prefix"
  say "Building the Windows libraries into $deps (logs in $logs)"
  read_clock
  all_wall=$wall all_cpu=$cpu
  for lib in $deps_libraries; do
    step=$lib
    read_clock
    lib_wall=$wall lib_cpu=$cpu
    # A failure ends the script here (set -e); report_failed_step shows the log.
    # fd 9 holds the lock: a daemon started by a build (wineserver) must not keep it.
    ("build_$lib") >"$logs/$lib.log" 2>&1 9>&-
    report_time "$lib" "$lib_wall" "$lib_cpu"
  done
  step=""
  report_time all "$all_wall" "$all_cpu"

  for p in $source_packages; do
    set -- "$cache/sources/${p}_"*.dsc
    basename "$1" .dsc
  done >"$tmp/sources.txt"
  rm -rf "$work/src" "$work/build" "$work/times"
  move_prefix "$tmp" "$deps"
  mv -T "$tmp" "$deps"
  exec 9>&-
  prune_caches
}

# Sets $wall to the clock and $cpu to the CPU seconds (user + system) that finished children have
# used; on a shared machine the second tells more. (`times` runs in this shell: in a command
# substitution it would see no children.)
read_clock() {
  times >"$work/times"
  wall=$(date +%s)
  # The second line holds the children's user and system times, as 1m2.50s.
  cpu=$(awk 'NR == 2 { split($1, u, "m"); split($2, s, "m")
                       print int(u[1] * 60 + u[2] + s[1] * 60 + s[2]) }' "$work/times")
}

# report_time NAME WALL CPU: one line with the time since the clock read WALL and CPU.
report_time() {
  read_clock
  say "  $(printf '%-11s' "$1") $(duration $((wall - $2)))  (cpu $(duration $((cpu - $3))))"
}

# Shows the end of the failed library's log when the script ends during a build.
step=""
report_failed_step() {
  [ -n "$step" ] || return 0
  say "Building $step failed; the end of $logs/$step.log:"
  tail -n 40 "$logs/$step.log" >&2
  say "The whole log stays in $logs until the next build."
}
add_cleanup report_failed_step

# Rewrites the temporary folder's path in the installed text files (.pc, CMake packages,
# tclConfig.sh) to the path the folder gets when it is complete.
move_prefix() {
  from=$(printf '%s\n' "$1" | sed 's/[][\\.*^$|]/\\&/g')
  to=$(printf '%s\n' "$2" | sed 's/[\\&|]/\\&/g')
  grep -rlIF "$1" "$1/prefix" | while IFS= read -r f; do
    sed -i "s|$from|$to|g" "$f"
  done
}

# Keeps the three most recently used library folders, so switching between two recipes is cheap.
prune_caches() {
  ls -1dt "$cache"/deps-* 2>/dev/null | grep -v '\.tmp-' | tail -n +4 | while IFS= read -r old; do
    say "Removing the old library folder $old"
    rm -rf "$old"
  done
}
