#!/bin/sh
# The layer check: the tree as it stands passes, and a planted include of a
# higher layer (and one between the two top layers) stops it, naming the file.
# Usage: layerstest.sh SOURCE_DIR
set -e
src=$1
cmake -DZELVAN_SOURCE="$src" -P "$src/cmake/checklayers.cmake"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/cmake"
cp "$src/cmake/layers.cmake" "$src/cmake/checklayers.cmake" "$tmp/cmake/"
for layer in base store state operations view program input interchange session app ui; do
  [ -d "$src/$layer" ] && cp -r "$src/$layer" "$tmp/$layer"
done

plant() {  # plant FILE INCLUDE: the check must fail and name FILE
  cp "$tmp/$1" "$tmp/$1.orig"
  printf '#include "%s"\n' "$2" >> "$tmp/$1"
  if out=$(cmake -DZELVAN_SOURCE="$tmp" -P "$tmp/cmake/checklayers.cmake" 2>&1); then
    echo "FAIL: $1 including $2 passed the check"
    exit 1
  fi
  echo "$out" | grep -q "$1" || { echo "FAIL: the message does not name $1:"; echo "$out"; exit 1; }
  mv "$tmp/$1.orig" "$tmp/$1"
}
plant base/decimal.cpp operations/stack.h
plant operations/stack.cpp input/keys.h
plant view/display.cpp program/runner.h
plant state/calcstate.h session/startup.h
plant session/startup.cpp ui/shell.h
plant ui/calcwin.cpp app/script.h
# A lower layer stays allowed.
printf '#include "base/textutil.h"\n' >> "$tmp/session/startup.cpp"
cmake -DZELVAN_SOURCE="$tmp" -P "$tmp/cmake/checklayers.cmake"
echo "layers: checked"
