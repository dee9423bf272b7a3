#!/usr/bin/env bash
# Draws the program's pictures from lumo-car.mvg: the window icon (resource
# 128, with PNG copies for Linux desktops) and the About box's logo (bitmap
# 131, 438 x 105 at 24 bits per pixel). Run it again after changing the
# drawing; it needs ImageMagick and the DejaVu fonts
# (apt-get install imagemagick fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")"

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
plain=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
car=$(mktemp --suffix=.png)
trap 'rm -f "$car"' EXIT

convert -size 256x256 xc:none -draw "$(grep -v '^#' lumo-car.mvg)" "$car"

convert -size 256x256 xc:none -fill '#eaf2fb' -draw 'roundrectangle 4,4 251,251 40,40' \
    "$car" -composite lumo-256.png
for size in 16 32 48; do
    convert lumo-256.png -resize "${size}x${size}" "lumo-${size}.png"
done
convert lumo-16.png lumo-32.png lumo-48.png lumo-256.png lumo.ico

convert -size 438x105 xc:'#ffffff' \
    \( "$car" -resize 100x100 \) -geometry +8+2 -composite \
    -font "$bold" -pointsize 40 -fill '#1f4e79' -annotate +122+56 'Lumo Config' \
    -font "$plain" -pointsize 15 -fill '#404040' -annotate +124+82 'for the Lumo Controller roof drive' \
    -alpha off -type TrueColor BMP3:lumo-logo.bmp
