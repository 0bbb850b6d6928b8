#pragma once
// Path and file functions over POSIX calls. Paths use '/' as the only
// separator; nothing here normalises, resolves or joins paths beyond what
// each function says.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// stat (following symbolic links) into the caller's record; true on success.
bool GetFileStat(const char* path, struct stat& info);

class FileManager {
public:
    // Template and description texts (data files, config.json) longer than
    // this are refused before they are read: real ones are a few megabytes.
    static constexpr uint64_t kMaxTextFileBytes = uint64_t(64) << 20;

    static char getOsSeparator();
    static char getOsSeprator();

    static bool exist(const std::string& path);
    static bool isFile(const std::string& path);
    static bool isDirectory(const std::string& path);
    // A descriptor open for reading (close-on-exec) when the path names a
    // regular file, else -1. Opened without blocking and checked on the open
    // file, so a named pipe or a device put in a file's place never blocks
    // the reader; the descriptor is blocking again when returned.
    static int openRegularFile(const std::string& path);

    // Last path element; trailing '/' are ignored. Without the extension the
    // element is cut before its last '.'.
    static std::string getFileName(const std::string& path, bool withExtension);
    // Text after the last '.' of the whole path; the whole path without one.
    static std::string suffix(const std::string& path);

    // The same, as a stream opened for reading ("rb"); null when the path is
    // not a regular file. Links are followed.
    static FILE* openRegularFileStream(const std::string& path);

    // A stream opened for writing ("wb": created or emptied) when the path
    // names a regular file or nothing yet; null for anything else, so that a
    // named pipe or a device in an output's place never blocks the writer.
    static FILE* openOutputFileStream(const std::string& path);
    // Whether an output may be written at the path: nothing is there yet, or a
    // regular file (links followed).
    static bool outputPathUsable(const std::string& path);

    // Whole regular file into a malloc'ed buffer of size + 1 bytes, always
    // NUL-terminated; the caller frees it with free(). A text file longer than
    // kMaxTextFileBytes is refused (logged) before it is read.
    static bool readFile(const std::string& path, char** data, unsigned long* size);
    // The length of an open stream's file; -1 when it cannot be told.
    static int64_t streamSize(FILE* file);

    // A directory unchanged; a regular file's folder; "" otherwise.
    static std::string getDirectory(const std::string& path);

    // Appends folder + "/" + name for every entry not starting with '.', in
    // file-system order; with depth 2 or more a sub-folder (not a link to one)
    // is listed right behind its entry with depth - 1. False when this folder
    // or any nested one could not be opened; what could be read is still added.
    static bool listDir(const std::string& path, unsigned depth, std::vector<std::string>& out);
};

} // namespace Core
} // namespace ZKVideoEngine
