#!/usr/bin/env bash
# Regenerates the shipped jigsaw files (resources/jigs_yem/<title>.tlv) from
# shipped/ and the thumbnails of the downloadable jigsaws
# (resources/thumb_yem/<title>.jpg) from download/, with the titles and
# descriptions of pictures.tsv. Builds the two tools first when missing.
#
#   bash tools/jigsaws/make-shipped.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [[ ! -x $build/tools/pack/tolva-pack || ! -x $build/tools/pack/tolva-thumb ]]; then
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target tolva-pack tolva-thumb >/dev/null
fi
jigs=$root/resources/jigs_yem
thumbs=$root/resources/thumb_yem
rm -rf "$jigs" "$thumbs"
mkdir -p "$jigs" "$thumbs"
while IFS=$'\t' read -r set file title description _; do
  case $set in
    shipped) "$build/tools/pack/tolva-pack" "$root/tools/jigsaws/shipped/$file" "$jigs/$title.tlv" \
               --description "$description" ;;
    download) "$build/tools/pack/tolva-thumb" "$root/tools/jigsaws/download/$file" "$thumbs/$title.jpg" ;;
  esac
done < "$root/tools/jigsaws/pictures.tsv"
echo "$(ls "$jigs" | wc -l) jigsaw files in $jigs, $(ls "$thumbs" | wc -l) thumbnails in $thumbs"
