#!/usr/bin/env bash
# Builds the download server's folder from the pictures in download/, with the
# titles, descriptions and credits of pictures.tsv:
#
#   OUT/tolva/jigsaws_yem/info.dat       "ext: rar", the archive extension
#   OUT/tolva/jigsaws_yem/<title>.rar    one RAR 2.0 archive per picture, holding
#                                        <title>.txt (the picture's credits) and
#                                        <title>.tlv (the jigsaw, made by tolva-pack);
#                                        every other archive is solid
#
#   bash tools/jigsaws/make-server.sh [OUT] [BUILD_DIR]
#
# OUT defaults to BUILD_DIR/jigsaw-server, BUILD_DIR to build/. The tools are
# built first when missing. The folder is made afresh each time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build}
out=${1:-$build/jigsaw-server}
if [[ ! -x $build/tools/pack/tolva-pack || ! -x $build/tolva-rar ]]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j6 --target tolva-pack tolva-rar >/dev/null
fi
folder=$out/tolva/jigsaws_yem
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out/tolva"
mkdir -p "$folder"
printf 'ext: rar\nother: Tolva Jigsaw Yemora jigsaws\n' > "$folder/info.dat"
n=0
while IFS=$'\t' read -r set file title description source copyright licence; do
  [[ $set == download ]] || continue
  "$build/tools/pack/tolva-pack" "$root/tools/jigsaws/download/$file" "$work/$title.tlv" \
    --description "$description" >/dev/null
  printf '%s\n%s\n\nSource: %s\nCopyright: %s\nLicence: %s\n' \
    "$title" "$description" "$source" "$copyright" "$licence" > "$work/$title.txt"
  solid=()
  (( n % 2 == 0 )) && solid=(--solid)
  "$build/tolva-rar" pack "${solid[@]}" "$folder/$title.rar" "$work/$title.txt" "$work/$title.tlv"
  n=$((n + 1))
done < "$root/tools/jigsaws/pictures.tsv"
echo "$n archives and info.dat in $folder"
