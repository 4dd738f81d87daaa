#!/bin/sh
# Renders the PNG sizes of the application icon from its SVG. The PNGs are
# committed, so a build needs no SVG renderer; run this after editing the SVG
# (needs rsvg-convert, Debian package librsvg2-bin) and commit the results.
set -eu
cd "$(dirname "$0")"
id=org.marrowby.marrowby
for size in 48 128; do
    mkdir -p "${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "${size}x${size}/${id}.png" "${id}.svg"
done
