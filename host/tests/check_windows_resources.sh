#!/bin/sh
# Compiles the generated Windows resources with the MinGW resource compiler and checks
# that the icon group holds one PNG image per size.
#   check_windows_resources.sh WINDRES RC_FILE ICO_FILE OUT.o "16;24;..."
set -eu
windres=$1 rc=$2 ico=$3 out=$4 sizes=$5
# Debian's windres has no MinGW C compiler to preprocess with; the host's cpp does.
"$windres" --preprocessor=cpp --input-format=rc -O coff -i "$rc" -o "$out"
echo "compiled $(basename "$rc")"

# ICONDIR: reserved 0, type 1, count; then 16-byte entries; the images are PNG streams.
expected=$(echo "$sizes" | tr ';' ' ')
count=$(od -An -t u2 -j 4 -N 2 "$ico" | tr -d ' ')
[ "$count" -eq "$(echo "$expected" | wc -w)" ] || { echo "icon group holds $count images"; exit 1; }
i=0
for size in $expected; do
  width=$(od -An -t u1 -j $((6 + 16 * i)) -N 1 "$ico" | tr -d ' ')
  bits=$(od -An -t u2 -j $((6 + 16 * i + 6)) -N 2 "$ico" | tr -d ' ')
  offset=$(od -An -t u4 -j $((6 + 16 * i + 12)) -N 4 "$ico" | tr -d ' ')
  magic=$(od -An -c -j $((offset + 1)) -N 3 "$ico" | tr -d ' ')
  [ "$width" -eq $((size % 256)) ] || { echo "image $i is $width px, expected $size"; exit 1; }
  [ "$bits" -eq 32 ] || { echo "image $i has $bits bits per pixel"; exit 1; }
  [ "$magic" = "PNG" ] || { echo "image $i is not a PNG stream"; exit 1; }
  i=$((i + 1))
done
echo "icon group: $i PNG images ($expected)"

# The version record carries the publisher in UTF-16: "Orvane科技".
objcopy=$(echo "$windres" | sed 's/windres$/objcopy/')
"$objcopy" -O binary -j .rsrc "$out" "$out.rsrc"
od -An -v -t x1 "$out.rsrc" | tr -d ' \n' | grep -q "4f007200760061006e006500d1798062" || {
  echo "the version record lacks the publisher name"; exit 1; }
echo "version record names the publisher"
