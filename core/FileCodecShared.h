#pragma once
// Pieces shared by the form-1 and form-2 pack code.

#include <cstdint>
#include <cstdio>
#include <string>

namespace FileCodecShared {

const char kMagic[6] = {'Z', 'K', 'A', 'T', 'A', '\0'};

bool hasMagic(const uint8_t* bytes);

uint32_t readU32(const uint8_t* bytes);
void writeU32(uint8_t* bytes, uint32_t value);

// folder/name when name is a plain file name (no '/', not "." or "..") of a
// regular file; a name from outside cannot reach past the folder.
bool packSourcePath(const std::string& folder, const std::string& name, std::string& path);

// Whole file; false when it cannot be opened or read.
bool readAll(const std::string& path, std::string& out);
// Everything from the file's current position to its end.
bool readRest(FILE* file, std::string& out);

// Low byte of a draw from this thread's generator (seeded once); the writers
// never touch the C library's rand() sequence.
uint8_t randomByte();

} // namespace FileCodecShared
