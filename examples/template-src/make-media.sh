#!/usr/bin/env bash
# Makes the picture and the video of examples/template/assets/ with the ffmpeg
# tool: a 128 x 128 shaded ball with a round alpha edge, and a 2 s, 30 fps,
# 160 x 90 H.264 test pattern. They are committed; run this only to change them.
set -euo pipefail
OUT=$(cd "$(dirname "$0")/../template/assets" && pwd)
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=black:s=128x128,format=rgba" -frames:v 1 \
  -vf "geq=r='255-1.2*hypot(X-44,Y-40)':g='170-1.1*hypot(X-44,Y-40)':b='60':a='255*clip(61-hypot(X-63.5,Y-63.5),0,1)'" \
  -pix_fmt rgba "$OUT/ball.png"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x90:r=30:d=2" -c:v libx264 -preset veryslow \
  -crf 38 -pix_fmt yuv420p -g 30 -movflags +faststart -an "$OUT/clip.mp4"
