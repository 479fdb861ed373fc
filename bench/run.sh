#!/bin/sh
# `make bench`: runs every part in bench/parts/ against a release build.
# Argument: the build folder.
set -eu
build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=$(cd "$build" && pwd)
export BUILD_DIR
for part in "$here"/parts/*.sh; do
  [ -e "$part" ] || continue
  sh "$part"
done
