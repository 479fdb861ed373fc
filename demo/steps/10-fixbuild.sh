#!/bin/sh
# fixbuild on the bundled sample list: run it in a copy of the sample, then
# show what it wrote (the od figures read as little-endian, as on x86 hosts).
set -eu
work=$SANDBOX/fixbuild
mkdir -p "$work"
cp "$DEMO_DIR/sample/MINE.IN" "$work/MINE.IN"

echo "== fixbuild in $work, on this MINE.IN:"
tr -d '\r' <"$work/MINE.IN" | sed 's/^/    /'
echo "== its output:"
status=0
(cd "$work" && "$BUILD_DIR/generator/fixbuild") || status=$?
echo
echo "== exit status $status; MINE.VTR is $(wc -c <"$work/MINE.VTR") bytes"

# The header: leading field, marker and the data area offset D.
data_offset=$(od -A n -t u4 -j 36 -N 4 "$work/MINE.VTR" | tr -d ' ')
echo "== header (bytes 0 to 39), D = $data_offset:"
od -A d -t x1z -N 40 "$work/MINE.VTR"
echo "== the index cells that are set (cell: first two letters -> name entry offset):"
od -A n -t u4 -v -j 40 -N 2916 "$work/MINE.VTR" | tr -s ' ' '\n' | sed '/^$/d' |
  awk '{ if ($1 != 0) { letters = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                        printf "    %3d: %s%s -> %d\n", NR - 1, substr(letters, int((NR - 1) / 27) + 1, 1),
                               substr(letters, (NR - 1) % 27 + 1, 1), $1 } }'
echo "== name entries in sorted order (kind, record offset, name):"
od -A d -t x1z -v -j 2956 -N $((data_offset - 2956)) "$work/MINE.VTR"
echo "== fix records in input order (five 16-bit words each):"
od -A d -t x2 -w10 -v -j "$data_offset" "$work/MINE.VTR"
