#!/usr/bin/env bash
# Makes the small audio files the audio tests read, with FFmpeg's lavfi sources.
# Usage: make-fixtures.sh <folder>
#
# Tones are lavfi sines (amplitude 1/8) so a test can compare with the formula.
set -euo pipefail

out=${1:?fixture folder}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
count_packets() { ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
count_samples() { ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples -of csv=p=0 "$1" | awk '{s += $1} END {print s}'; }

# 3 s, 440 Hz, 48 kHz, two channels.
ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -af "pan=stereo|c0=c0|c1=c0" -c:a pcm_s16le tone48k-stereo.wav
# 2 s, 440 Hz, 22.05 kHz, mono, raw AAC in ADTS framing.
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" -c:a aac -b:a 48k -f adts tone22k.aac
count_packets tone22k.aac > tone22k.aac.frames
# FLAC whose frames hold 4608 samples, more than the stream announces up front.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -af "pan=stereo|c0=c0|c1=c0" -c:a flac -frame_size 4608 tone4608.flac
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:a libmp3lame -b:a 64k tone.mp3
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:a pcm_f32le tone44k.wav
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" -c:a aac -b:a 48k tone.m4a
for f in tone4608.flac tone.mp3; do count_samples "$f" > "$f.samples"; done

# One continuous 440 Hz tone cut into three files of different rates, for sequences.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -c:a pcm_f32le whole44k.wav
ff -i whole44k.wav -t 1 -c:a pcm_f32le seq-a.wav
ff -i whole44k.wav -ss 1 -t 1 -ar 48000 -c:a pcm_f32le seq-b.wav
ff -i whole44k.wav -ss 2 -t 1 -ar 22050 -c:a pcm_f32le seq-c.wav

# A second tone for mixes: 660 Hz, 32 kHz, mono.
ff -f lavfi -i "sine=frequency=660:sample_rate=32000:duration=4" -c:a pcm_s16le tone32k-660.wav

# Video with sound (1 s 440 Hz) and without, for template audio.
ff -f lavfi -i "color=c=red:s=64x48:r=15:d=2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 48k -shortest video-sound.mp4
ff -f lavfi -i "color=c=red:s=64x48:r=15:d=2" -c:v libx264 -preset veryfast -pix_fmt yuv420p video-silent.mp4

# Bad inputs: random bytes, a WAV cut inside its header, an MP3 with its middle overwritten.
head -c 4096 /dev/urandom > random.mp3
head -c 20 tone48k-stereo.wav > truncated.wav
cp tone.mp3 damaged.mp3
dd if=/dev/urandom of=damaged.mp3 bs=1 seek=4000 count=6000 conv=notrunc status=none
: > empty.wav

# 5.1: 440 Hz in the centre only, 660 Hz in the back left only; nothing in the front pair.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=1" \
   -filter_complex "[0][1]amerge=inputs=2,pan=5.1|FL=0*c0|FR=0*c0|FC=c0|LFE=0*c0|BL=c1|BR=0*c1" -c:a pcm_f32le surround51.wav
ff -i surround51.wav -c:a aac -b:a 256k surround51.m4a

# Hostile headers and samples: a rate of 2147483647 Hz and one of 500 Hz
# (bytes 24-27 of a plain WAV header), and float samples that are NaN and infinite.
put() { printf "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none; }
ff -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5" -c:a pcm_s16le -bitexact rate-huge.wav
cp rate-huge.wav rate-tiny.wav
put rate-huge.wav '\xff\xff\xff\x7f' 24
put rate-tiny.wav '\xf4\x01\x00\x00' 24
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -c:a pcm_f32le -bitexact nonfinite.wav
data=$(( $(grep -obUa data nonfinite.wav | head -1 | cut -d: -f1) + 8 ))
for k in $(seq 0 99); do put nonfinite.wav '\x00\x00\xc0\x7f' $((data + 4 * (10000 + k))); done
for k in $(seq 0 99); do put nonfinite.wav '\x00\x00\x80\xff' $((data + 4 * (20000 + k))); done
