#!/usr/bin/env bash
# Makes the sample media of the Java demo with FFmpeg's lavfi sources, and
# the three packages it puts on its tracks: a warm colour filter, a cross-fade
# transition and a track animation that keys the picture's opacity per frame.
# Usage: make-demo-media.sh <folder>
set -euo pipefail

out=${1:?media folder}
mkdir -p "$out"
cd "$out"
[ -f .complete ] && exit 0

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
x264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 15)

# Two 3 s clips at 640x360, 30 fps.
ff -f lavfi -i "testsrc2=s=640x360:r=30:d=3" "${x264[@]}" clip-a.mp4
ff -f lavfi -i "mandelbrot=s=640x360:r=30:end_scale=0.05,trim=duration=3" "${x264[@]}" clip-b.mp4
# A 256x256 picture: a diagonal gradient.
ff -f lavfi -i "gradients=s=256x256:c0=0xFF7A00:c1=0x7A2BE2:x0=0:y0=0:x1=255:y1=255:n=2:d=1" -frames:v 1 \
   -update 1 picture.png
# 6 s of stereo 44100 Hz: a soft chord, a little different on each side.
ff -f lavfi -i "aevalsrc=exprs='0.18*sin(2*PI*220*t)+0.12*sin(2*PI*277.2*t)|0.18*sin(2*PI*220*t)+0.12*sin(2*PI*329.6*t)':s=44100:d=6" \
   -c:a pcm_s16le music.wav

# --- Packages ---
# Filter: an orange wash over the picture, its strength set by the filter's alpha.
mkdir -p warm/assets
cat > warm/config.json <<'JSON'
{"type": 1, "mod_type": 2, "version": "2.1.0", "main": "main", "fps": 30, "duration": 300, "size": [16, 16],
 "description": "warm wash", "uuid": "demo-warm",
 "assets": [{"key": "wash", "type": 4, "name": "#FFFF8C1A", "size": [16, 16]}],
 "comps": [{"name": "main", "size": [16, 16], "duration": 300, "bg": "#00000000",
            "layers": [{"uuid": "wash", "type": 1, "source": "wash", "range": [0, 300]}]}]}
JSON

# Transition: the outgoing picture over the incoming one, fading out over 31 frames.
mkdir -p crossfade/assets crossfade/datas
fade=""
for k in $(seq 0 30); do fade="$fade${fade:+,}{\"t\":$(awk "BEGIN{printf \"%.4f\", 1 - $k / 30}")}"; done
echo "[$fade]" > crossfade/datas/fade.json
cat > crossfade/config.json <<'JSON'
{"type": 1, "mod_type": 1, "version": "2.1.0", "main": "main", "fps": 30, "duration": 31, "size": [640, 360],
 "description": "cross-fade", "uuid": "demo-crossfade",
 "transition": {"first": "first", "second": "second"},
 "assets": [{"key": "first", "type": 1, "name": "first.png", "size": [640, 360]},
            {"key": "second", "type": 1, "name": "second.png", "size": [640, 360]}],
 "comps": [{"name": "main", "size": [640, 360], "duration": 31, "bg": "#00000000", "layers": [
   {"uuid": "second", "type": 1, "source": "second", "range": [0, 31]},
   {"uuid": "first", "type": 1, "source": "first", "range": [0, 31], "transform": "fade.json"}]}]}
JSON
for name in first second; do
  ff -f lavfi -i "color=c=0x090909:s=640x360" -frames:v 1 -update 1 "crossfade/assets/$name.png"
done

# Track animation: the picture's opacity, one key per frame over 4 s: in
# over the first second, held, then down to a third over the last second.
mkdir -p pulse
keys=""
for k in $(seq 0 119); do
  t=$(awk "BEGIN{k=$k; o = k < 30 ? k / 30 : (k < 90 ? 1 : 1 - (k - 90) / 45); printf \"%.4f\", o}")
  keys="$keys${keys:+,}{\"a\":[128,128],\"p\":[128,128],\"s\":[1,1],\"r\":0,\"t\":$t}"
done
cat > pulse/config.json <<JSON
{"type": 1, "mod_type": 5, "version": "2.1.0", "main": "main", "fps": 30, "duration": 120, "size": [256, 256],
 "description": "opacity keys", "uuid": "demo-pulse", "trackanim": {"asset_size": [256, 256]},
 "transform": {"index": 0, "value": [$keys]},
 "comps": [{"name": "main", "size": [256, 256], "duration": 120, "layers": []}]}
JSON
touch .complete
