#!/usr/bin/env bash
# Builds the libraries of the web version with Debian's emscripten from Debian's source packages
# (apt-get source, through the deb-src entry that `install-deps.sh --web` adds), into a cache
# outside the source tree: $VELMORA_WEB_CACHE, or ~/.cache/velmora-web.
#   src/<package>-<version>/   the unpacked Debian sources
#   prefix/{include,lib}/      headers and static wasm libraries for scripts/build-web.sh
# A library is built again only when this script, emscripten or the source version changes.
# Header-only libraries (glm, nlohmann-json, stb) are taken from their installed Debian packages.
set -euo pipefail
cache="${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-web}"
src="$cache/src"
prefix="$cache/prefix"
mkdir -p "$src" "$prefix/include" "$prefix/lib" "$prefix/stamps"
# Worktrees share the cache: one build of it at a time.
exec 8>"$cache/.lock"
flock 8
jobs="$(nproc)"
recipe="$(sha256sum "$0" | cut -c1-16)-$(emcc -dumpversion)"

# Unpacks the newest source of a package into $src once; prints its directory.
fetch() {
  local pkg="$1" dir
  dir="$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort -V | tail -1)"
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$pkg" >&2)
    dir="$(find "$src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort -V | tail -1)"
  fi
  [ -n "$dir" ] || { echo "web-libs: apt-get source $pkg unpacked nothing" >&2; exit 1; }
  echo "$dir"
}

# True when the library was already built from this source by this recipe.
fresh() { [ "$(cat "$prefix/stamps/$1" 2>/dev/null)" = "$recipe $(basename "$2")" ]; }
stamp() { echo "$recipe $(basename "$2")" >"$prefix/stamps/$1"; }

build_bullet() {
  local dir; dir="$(fetch bullet)"
  fresh bullet "$dir" && return
  echo "web-libs: building $(basename "$dir")"
  emcmake cmake -S "$dir" -B "$cache/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
  cmake --build "$cache/build/bullet" -j "$jobs" >/dev/null
  cmake --install "$cache/build/bullet" >/dev/null
  stamp bullet "$dir"
}

build_freetype() {
  local dir; dir="$(fetch freetype)"
  fresh freetype "$dir" && return
  echo "web-libs: building $(basename "$dir")"
  # Only TrueType outlines are needed: no zlib, PNG, HarfBuzz or Brotli on the web.
  emcmake cmake -S "$dir" -B "$cache/build/freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    >/dev/null
  cmake --build "$cache/build/freetype" -j "$jobs" >/dev/null
  cmake --install "$cache/build/freetype" >/dev/null
  stamp freetype "$dir"
}

build_sqlite() {
  local dir; dir="$(fetch sqlite3)"
  fresh sqlite3 "$dir" && return
  echo "web-libs: building $(basename "$dir")"
  # The Debian source is the full tree: its host tools (tclsh, lemon) make the amalgamation,
  # which emscripten then compiles. No threads and no extensions to load on the web, and no
  # write-ahead log: its shared-memory index cannot live in IndexedDB, so the store keeps
  # SQLite's rollback journal there (the desktop's "journal_mode=WAL" is then a no-op).
  local b="$cache/build/sqlite3"
  mkdir -p "$b"
  (cd "$b" && [ -f sqlite3.c ] || { "$dir/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null; })
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_WAL
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  stamp sqlite3 "$dir"
}

build_fmt() {
  local dir; dir="$(fetch fmtlib)"
  fresh fmt "$dir" && return
  echo "web-libs: building $(basename "$dir")"
  emcmake cmake -S "$dir" -B "$cache/build/fmt" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFMT_DOC=OFF -DFMT_TEST=OFF \
    >/dev/null
  cmake --build "$cache/build/fmt" -j "$jobs" >/dev/null
  cmake --install "$cache/build/fmt" >/dev/null
  stamp fmt "$dir"
}

# Header-only libraries: architecture-independent headers of the installed Debian packages.
# Linked one by one so that emscripten never sees the host's /usr/include as a whole.
for h in glm nlohmann stb; do
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done

build_bullet
build_freetype
build_sqlite
build_fmt
