#!/bin/sh
# Installs the build into a fresh prefix, checks the installed files, runs the
# freedesktop validators when they are there, and runs the installed program
# from PATH, headless, in an unrelated folder.
#   installtest.sh BUILD_DIR SOURCE_DIR WINDOWS(0|1)
set -eu
BUILD=$1
SRC=$2
WINDOWS=$3
P=$(mktemp -d /tmp/zelvan-install.XXXXXX)
trap 'rm -rf "$P"' EXIT INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$P/prefix" >"$P/install.log" 2>&1 || { cat "$P/install.log"; fail "cmake --install"; }
PRE="$P/prefix"
ID=org.zelvan.Zelvan
need() { [ -f "$PRE/$1" ] || fail "not installed: $1"; }
need bin/zelvan
[ -x "$PRE/bin/zelvan" ] || fail "bin/zelvan is not executable"
need share/doc/zelvan/HELP.htm
need share/doc/zelvan/LICENSE
need share/doc/zelvan/CHANGELOG.md
for f in "$SRC"/assets/stores/*.txt; do need "share/zelvan/stores/$(basename "$f")"; done
if [ "$WINDOWS" = 1 ]; then
  need bin/report3
  [ -x "$PRE/bin/report3" ] || fail "bin/report3 is not executable"
  need share/applications/$ID.desktop
  need share/metainfo/$ID.metainfo.xml
  need share/icons/hicolor/scalable/apps/$ID.svg
  need share/icons/hicolor/48x48/apps/$ID.png
  need share/icons/hicolor/256x256/apps/$ID.png
  need share/zelvan/bmps/back41.bmp
  need share/zelvan/bmps/teclaon-on@2x.bmp
  need share/zelvan/bmps/layout.txt
  # The window module, where the program looks for it.
  MODULE=$(find "$PRE" -name zelvan-window.so -type f)
  [ -n "$MODULE" ] || fail "not installed: the window module zelvan-window.so"
  head -c 8 "$PRE/share/icons/hicolor/256x256/apps/$ID.png" | od -An -c | grep -q 'P   N   G' || fail "the PNG icon is no PNG"
  grep -q '<svg' "$PRE/share/icons/hicolor/scalable/apps/$ID.svg" || fail "the SVG icon is no SVG"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$PRE/share/applications/$ID.desktop" || fail "desktop-file-validate"
    echo "desktop-file-validate: passed"
  else
    echo "desktop-file-validate: not installed, skipped"
  fi
  if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$PRE/share/metainfo/$ID.metainfo.xml" || fail "appstreamcli validate"
    echo "appstreamcli validate: passed"
  else
    echo "appstreamcli: not installed, skipped"
  fi
fi

# The installed program, found on PATH, run from a folder that has nothing of
# the build or the sources, on its default working folder under a fresh home.
mkdir -p "$P/elsewhere" "$P/home"
cat >"$P/elsewhere/sum.txt" <<'SCRIPT'
key 72 41 73 61
show x
show display
SCRIPT
OUT=$(cd "$P/elsewhere" && env -u XDG_DATA_HOME HOME="$P/home" PATH="$PRE/bin:/usr/bin:/bin" QT_QPA_PLATFORM=offscreen \
      zelvan --script sum.txt 2>"$P/err.log") || { cat "$P/err.log"; fail "zelvan --script exited non-zero"; }
echo "$OUT"
echo "$OUT" | grep -q '^x: 3.0000000000000$' || fail "unexpected script output"
echo "$OUT" | grep -q '^display: 3.0000$' || fail "unexpected display"
[ -f "$P/home/.local/share/zelvan/dat/config.41c" ] || fail "no working folder under the home"
if [ "$WINDOWS" = 1 ]; then
  # The installed program opens its window (through its module) and keeps
  # running until it is stopped.
  set +e
  (cd "$P/elsewhere" && env -u XDG_DATA_HOME HOME="$P/home" PATH="$PRE/bin:/usr/bin:/bin" QT_QPA_PLATFORM=offscreen \
     timeout 4 zelvan --workdir "$P/windowed" 2>"$P/window.log")
  STATUS=$?
  set -e
  [ "$STATUS" = 124 ] || { cat "$P/window.log"; fail "the installed window did not stay up (status $STATUS)"; }
  ! grep -q "window module" "$P/window.log" || { cat "$P/window.log"; fail "the window module did not load"; }
  [ -f "$P/windowed/dat/config.41c" ] || fail "the window made no working folder"
  echo "window: started through the installed module"
fi
VERSION=$(cd / && env PATH="$PRE/bin:/usr/bin:/bin" zelvan --version)
[ "$VERSION" = "zelvan 0.2.0" ] || fail "version: $VERSION"
echo "installed and ran from $PRE"
