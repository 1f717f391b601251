#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use. The
# libraries' link order catches most upward calls; this catches the rest (inline
# code, types only) and names the line.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root/src"

# folder: the folders it may include besides its own (keep in step with the
# libraries in CMakeLists.txt and the README's Layout)
layers='
platform:
data: platform
gfx: platform
audio: platform
core: gfx audio data platform
input: core gfx audio data platform
stage: input core gfx audio data platform
behaviour: stage input core gfx audio data platform
screens: stage input core gfx audio data platform
app: screens behaviour stage input core gfx audio data platform
'

for dir in */; do
  dir=${dir%/}
  grep -q "^$dir:" <<<"$layers" || { echo "src/$dir: a folder without a place in the layers (add it to scripts/check-layers.sh)"; exit 1; }
done

grep -rnE '^\s*#include +"[a-z_]+/' -- */ | awk -v layers="$layers" '
  BEGIN {
    n = split(layers, lines, "\n")
    for (i = 1; i <= n; i++) {
      if (lines[i] == "") continue
      split(lines[i], kv, ":")
      may[kv[1]] = " " kv[1] " " kv[2] " "
    }
  }
  {
    split($0, parts, ":")
    file = parts[1]
    split(file, path, "/")
    from = path[1]
    match($0, /#include +"[a-z_]+\//)
    inc = substr($0, RSTART, RLENGTH - 1)
    sub(/#include +"/, "", inc)
    if (index(may[from], " " inc " ") == 0) {
      print "src/" file ":" parts[2] ": " from " may not include " inc
      bad = 1
    }
  }
  END { exit bad }
'
