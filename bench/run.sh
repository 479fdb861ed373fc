#!/bin/sh
# `make bench`: runs every step in bench/steps/ against a release build.
# Argument: the build folder.
set -eu
build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=$(cd "$build" && pwd)
export BUILD_DIR
for step in "$here"/steps/*.sh; do
  sh "$step"
done
