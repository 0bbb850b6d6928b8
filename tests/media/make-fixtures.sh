#!/usr/bin/env bash
# Makes the small media files the media tests read, with FFmpeg's lavfi sources.
# Usage: make-fixtures.sh <folder>
#
# Every video frame is one solid colour that codes its index n:
# red = 8n, green = 255 - 8n, blue = 128, so a frame read back tells its index.
set -euo pipefail

out=${1:?fixture folder}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# What FFmpeg's own tools count, written beside a file for the tests to compare with.
count_packets() { ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
count_samples() { ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples -of csv=p=0 "$1" | awk '{s += $1} END {print s}'; }

coded="format=rgb24,geq=r='N*8':g='255-N*8':b='128'"
x264=(-c:v libx264 -preset veryfast -qp 4 -pix_fmt yuv420p)

# 30 frames at 15 fps, 64x48, key frame every 10 frames, with B-frames.
ff -f lavfi -i "color=c=black:s=64x48:r=15:d=2,$coded" "${x264[@]}" -g 10 index.mp4

# A display matrix asking for a quarter turn clockwise, as a phone's portrait recording.
ff -i index.mp4 -c copy -metadata:s:v:0 rotate=270 rotated.mp4

# Matroska written as a stream: no duration and no frame count in the container.
ff -i index.mp4 -c copy -f matroska pipe:1 > noduration.mkv

# MPEG-TS: discontinuous timestamps, positioned by time rather than by timestamp.
ff -i index.mp4 -c copy index.ts

# Variable frame rate: frames 0-9 every 1/15 s, then every 2/15 s (no B-frames,
# so every frame lasts until the next one starts).
ff -f lavfi -i "color=c=black:s=64x48:r=15:d=1.3334,$coded,setpts='(N+max(N-10,0))/15/TB'" \
   -fps_mode passthrough "${x264[@]}" -g 10 -bf 0 vfr.mp4

# Raw H.264 whose picture size changes from 64x48 to 32x24 half way.
ff -f lavfi -i "color=c=black:s=64x48:r=15:d=0.4,$coded" "${x264[@]}" -f h264 part1.h264
ff -f lavfi -i "color=c=black:s=32x24:r=15:d=0.4,$coded" "${x264[@]}" -f h264 part2.h264
cat part1.h264 part2.h264 > sizechange.h264
rm -f part1.h264 part2.h264

# Video with an audio track.
ff -f lavfi -i "color=c=black:s=64x48:r=15:d=1,$coded" -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" \
   "${x264[@]}" -c:a aac -b:a 32k -shortest av.mp4
ff -i av.mp4 -c copy av.ts

# Tones of 2 s, 440 Hz, mono.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:a aac -b:a 32k -f adts tone.aac
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:a aac -b:a 32k tone.m4a
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -c:a pcm_s16le tone.wav
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" -c:a libmp3lame -b:a 32k tone.mp3
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" -c:a flac tone.flac

count_packets tone.aac > tone.aac.frames
for f in tone.aac tone.m4a tone.wav tone.mp3 tone.flac; do
    count_samples "$f" > "$f.samples"
done

# Bad inputs: an MP4 cut short (index at the end: nothing to open; index at
# the front: the frames stop early), and random bytes.
head -c 1200 index.mp4 > truncated.mp4
ff -i index.mp4 -c copy -movflags +faststart faststart.mp4
head -c $(( $(stat -c %s faststart.mp4) * 8 / 10 )) faststart.mp4 > truncated-faststart.mp4
rm -f faststart.mp4
head -c 4096 /dev/urandom > random.bin

# --- Pictures ---
# 32x16 in four quadrants, each 16x8 and aligned to JPEG blocks: top left red,
# top right green, bottom left blue, bottom right white; the corners tell any
# turn or mirror apart.
quadrants="format=rgb24,geq=r='255*(lt(X,16)*lt(Y,8)+gte(X,16)*gte(Y,8))':g='255*gte(X,16)':b='255*gte(Y,8)'"
ff -f lavfi -i "color=c=black:s=32x16,$quadrants" -frames:v 1 -update 1 quadrants.png
ff -i quadrants.png -frames:v 1 -update 1 -pix_fmt yuvj444p -q:v 1 quadrants.jpg
# The same JPEG with an Exif APP1 segment right after SOI holding only the
# orientation tag (big-endian TIFF, IFD0 with one SHORT entry 0x0112).
exif_jpeg() {
    printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00'"\\x0$1"'\x00\x00\x00\x00\x00\x00'
    tail -c +3 quadrants.jpg
}
for o in 1 3 5 6 7 8; do exif_jpeg "$o" > "exif$o.jpg"; done
# Straight alpha: top row (200, 100, 50, 128), bottom row (10, 20, 30, 255).
ff -f lavfi -i "color=c=black:s=3x2,format=rgba,geq=r='if(lt(Y,1),200,10)':g='if(lt(Y,1),100,20)':b='if(lt(Y,1),50,30)':a='if(lt(Y,1),128,255)'" \
   -frames:v 1 -update 1 alpha.png
ff -f lavfi -i "color=c=0xFF8040:s=1x1,format=rgb24" -frames:v 1 -update 1 pixel.png
ff -f lavfi -i "color=c=black:s=400x400,format=rgb24,geq=r='X*255/399':g='Y*255/399':b='0'" -frames:v 1 -update 1 square.png
ff -i quadrants.png -frames:v 1 -update 1 quadrants.bmp
# Typed by contents first, by name only when the contents are unknown.
cp quadrants.png png-named.gif
cp random.bin unknown.gif
: > empty.png

# --- Video sequences: the same clip under three names, told apart by path ---
for s in a b c; do cp index.mp4 "seq-$s.mp4"; done
# A smaller clip, for a sequence whose files differ in size.
ff -f lavfi -i "color=c=black:s=32x24:r=15:d=1,$coded" "${x264[@]}" -g 10 small.mp4
# The same with blue 0: a colour no other clip has, so a test can tell this file's frames.
ff -f lavfi -i "color=c=black:s=32x24:r=15:d=1,format=rgb24,geq=r='N*8':g='255-N*8':b='0'" "${x264[@]}" -g 10 small-blue0.mp4

# --- Frame cache ---
# 6 s at 30 fps (180 frames), 64x48, key frame every second. The index of
# frame N is coded as red = 8 (N mod 32), green = 255 - red, blue = 32 floor(N / 32) + 16.
long_coded="format=rgb24,geq=r='8*mod(N,32)':g='255-8*mod(N,32)':b='32*floor(N/32)+16'"
ff -f lavfi -i "color=c=black:s=64x48:r=30:d=6,$long_coded" "${x264[@]}" -g 30 long.mp4
# Six full-HD pictures of one colour each (8 294 400 bytes decoded): six
# nearly fill the smallest cache budget.
for i in 0 1 2 3 4 5; do
    ff -f lavfi -i "color=c=$(printf '0x%02X4080' $((i * 40 + 10))):s=1920x1080,format=rgb24" -frames:v 1 -update 1 "big-$i.png"
done

# --- Picture sequence: ten 8x8 pictures coded like the video frames (n = 0..9) ---
ff -f lavfi -i "color=c=black:s=8x8:r=10:d=1,$coded" -start_number 0 seqpic-%d.png
