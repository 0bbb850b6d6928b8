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
