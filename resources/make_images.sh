#!/bin/sh
# Renders the committed PNG images from their SVG sources (rsvg-convert, Debian librsvg2-bin):
# the program icon at the sizes the desktop and the window use, and the wizard's watermark.
# Run it after changing an SVG:   resources/make_images.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$here/tbrx.svg" -o "$here/tbrx-$size.png"
done
rsvg-convert -w 164 -h 530 "$here/watermark.svg" -o "$here/watermark.png"
