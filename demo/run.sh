#!/bin/sh
# `make demo`: runs the programs on the bundled samples inside a sandbox under
# the build folder, touching nothing outside it. Argument: the build folder.
set -eu
build=${1:?usage: demo/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
sandbox=$(cd "$build" && pwd)/demo
rm -rf "$sandbox"
mkdir -p "$sandbox"
export BUILD_DIR="$(cd "$build" && pwd)" SANDBOX="$sandbox" DEMO_DIR="$here"

ran=0
for part in "$here"/parts/*.sh; do
  [ -e "$part" ] || continue
  sh "$part"
  ran=1
done
if [ "$ran" = 0 ]; then
  echo "Nothing to show yet: the platform layer is built and tested; the programs come next."
fi
