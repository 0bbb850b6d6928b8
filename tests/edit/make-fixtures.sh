#!/usr/bin/env bash
# Makes the files the edit-model tests probe as resources, with FFmpeg's lavfi
# sources, and one package folder of each package type.
# Usage: make-fixtures.sh <folder>
set -euo pipefail

out=${1:?fixture folder}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
x264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p)

# --- Media ---
# 2 s at 30 fps, 64x48.
ff -f lavfi -i "testsrc=s=64x48:r=30:d=2" "${x264[@]}" -g 10 clip.mp4
# Display matrices asking for a quarter and a half turn.
ff -i clip.mp4 -c copy -metadata:s:v:0 rotate=90 rotated90.mp4
ff -i clip.mp4 -c copy -metadata:s:v:0 rotate=180 rotated180.mp4
# A raw H.264 stream: no container, so neither a duration nor a frame count.
ff -i clip.mp4 -c copy -f h264 noduration.h264
# 10 frames at 10 fps, 24x16.
ff -f lavfi -i "testsrc=s=24x16:r=10:d=1" -f gif anim.gif
# 2 s of 8000 Hz mono.
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -c:a pcm_s16le tone.wav
# 3 s of 44100 Hz stereo, sounding all through.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 -c:a pcm_s16le tone3.wav
# The edit's sound: 10 s of stereo 44100 Hz with a 50 ms 1 kHz beep at every
# whole second; a 2 s clip with a sound of its own; an MP4 cut after its first bytes.
ff -f lavfi -i "aevalsrc=exprs='if(lt(mod(t\,1)\,0.05)\,0.5*sin(2*PI*1000*t)\,0)':s=44100:d=10:c=stereo" -c:a pcm_s16le beeps.wav
ff -f lavfi -i "testsrc=s=64x48:r=30:d=2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" \
    "${x264[@]}" -c:a aac -ac 2 -shortest clipsound.mp4
# 10 s at 10 fps whose sound is the beeps, uncompressed so onsets are exact.
ff -f lavfi -i "testsrc=s=32x24:r=10:d=10" -i beeps.wav "${x264[@]}" -c:a pcm_s16le -shortest beepclip.mov
# 90 s at 10 fps: a bright frame at each whole second, with a beep (mono 22050 Hz).
ff -f lavfi -i "nullsrc=s=32x24:r=10:d=90,geq=lum='if(lt(mod(T\,1)\,0.1)\,235\,16)':cb=128:cr=128" \
    -f lavfi -i "aevalsrc=exprs='if(lt(mod(t\,1)\,0.05)\,0.5*sin(2*PI*1000*t)\,0)':s=22050:d=90" \
    "${x264[@]}" -c:a pcm_s16le -shortest flashbeeps.mov
head -c 300 clipsound.mp4 > corrupt.m4a && head -c 2000 /dev/urandom >> corrupt.m4a
# 32x16 JPEG with an Exif APP1 segment right after SOI holding only the
# orientation tag 6 (a quarter turn clockwise; big-endian TIFF, IFD0 with one
# SHORT entry 0x0112), so it shows 16 wide and 32 high.
ff -f lavfi -i "color=c=red:s=32x16" -frames:v 1 -update 1 -pix_fmt yuvj444p -q:v 2 plain.jpg
{
    printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
    tail -c +3 plain.jpg
} > exif6.jpg
head -c 4096 /dev/urandom > random.bin

# --- Packages: config.json of module type $2 in folder $1 ---
package() {
    local folder=$1 mod=$2 extra=${3:-}
    mkdir -p "$folder/assets"
    cat > "$folder/config.json" <<JSON
{"type": 1, "mod_type": $mod, "description": "$folder", "uuid": "uuid-$folder", "fps": 30, "duration": 60,
 "main": "main", "comps": [{"name": "main", "size": [320, 240], "duration": 60, "layers": []}]$extra}
JSON
}
package sticker 66
package textstyle 7 ', "style": {"fill": "#FF0000", "stroke": "#8000FF00", "width": 3.5, "strokeOverFill": true}'
package textbubble 6
package textanim 8 ', "text_anim": {"text_property": {"size": 40}, "animator": [{}]}'
package filter 2
package transition 1
package animation 4
package videoeffect 3
package trackanim 5 ', "size": [720, 1280], "trackanim": {"asset_size": [540, 960]}'
# A folder whose config.json names a filter, for the sticker type.
package wrongtype 2
# A folder without config.json, and one whose config.json is not JSON.
mkdir -p noconfig
mkdir -p brokenconfig && printf '{"mod_type": 66,' > brokenconfig/config.json
# A package whose config.json is a link to a file outside its folder.
mkdir -p escape outside
cp sticker/config.json outside/config.json
ln -sf ../outside/config.json escape/config.json
# Written last: the tests make the fixtures themselves when this is missing.
touch .complete
