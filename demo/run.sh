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

for step in "$here"/steps/*.sh; do
  sh "$step"
done
