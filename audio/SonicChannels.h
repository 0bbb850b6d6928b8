#pragma once
// Planar float writing and reading for a Sonic stream, which stores 16-bit
// samples: a float x is stored as (x + 1) * 32768 - 32768, clamped, and read
// back divided by 32767.

#include <sonic.h>

// Two-channel streams take left and right interleaved; one-channel streams
// only left. Returns the library's result (1 on success, 0 when it could not
// take the samples). 0 samples only runs the pending processing.
int sonicWriteChannelsToStream(sonicStream stream, const float* left, const float* right, int numSamples);
// Up to sampleLimit samples; a one-channel stream copies left into right when
// right is given. Returns the number read, 0 when nothing is available.
int sonicReadChannelsFromStream(sonicStream stream, float* left, float* right, int sampleLimit);
