/*
 * Answers questions about paths, opens regular files and lists folders through POSIX calls. No
 * state is kept between calls, so an answer about a path holds only for the moment it is given.
 * The stream openers therefore open a descriptor first, check with fstat what was really opened,
 * and only then wrap it in a FILE. readFile reads through the same opener, and listDir calls
 * itself for sub-folders, starting from the folder getDirectory finds.
 */
#include "core/FileManager.h"

#include "core/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZKVideoEngine {
namespace Core {

bool GetFileStat(const char* path, struct stat& info) {
    return path != nullptr && stat(path, &info) == 0;
}

char FileManager::getOsSeparator() {
    return '/';
}

char FileManager::getOsSeprator() {
    return getOsSeparator();
}

bool FileManager::exist(const std::string& path) {
    struct stat info;
    return GetFileStat(path.c_str(), info);
}

bool FileManager::isFile(const std::string& path) {
    struct stat info;
    return GetFileStat(path.c_str(), info) && S_ISREG(info.st_mode);
}

bool FileManager::isDirectory(const std::string& path) {
    struct stat info;
    return GetFileStat(path.c_str(), info) && S_ISDIR(info.st_mode);
}

int FileManager::openRegularFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    // fstat looks at the descriptor, not the path, so a file swapped in after open cannot change
    // the answer. Only the O_NONBLOCK bit is cleared; the other status flags go back as F_GETFL
    // gave them.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

FILE* FileManager::openRegularFileStream(const std::string& path) {
    const int fd = openRegularFile(path);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only on failure
    // must it be closed here.
    if (!file) close(fd);
    return file;
}

bool FileManager::outputPathUsable(const std::string& path) {
    struct stat info;
    // ENOENT alone counts as a free path. It also comes for a missing parent folder, where the
    // later open fails, and for a dangling link, where O_CREAT creates the link's target. Any
    // other error refuses the path.
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

FILE* FileManager::openOutputFileStream(const std::string& path) {
    if (!outputPathUsable(path)) return nullptr;
    // Without blocking and checked on the open file: a pipe put there since
    // the check fails to open (no reader) or fails the check.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    // fdopen does not truncate, even with "wb"; O_TRUNC has already emptied the file.
    FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

int64_t FileManager::streamSize(FILE* file) {
    struct stat info;
    // Asking the descriptor leaves the stream's position alone; bytes still in the stdio write
    // buffer are not counted.
    if (file == nullptr || fstat(fileno(file), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::string FileManager::getFileName(const std::string& path, bool withExtension) {
    if (path.size() <= 1) {
        return "";
    }
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    size_t slash = trimmed.rfind('/');
    std::string element = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // For "/a/b.tar.gz/" the element is "b.tar.gz", and without the extension "b.tar". A name
    // whose only dot comes first, such as ".cfg", becomes empty.
    if (!withExtension) {
        size_t dot = element.rfind('.');
        if (dot != std::string::npos) {
            element.erase(dot);
        }
    }
    return element;
}

std::string FileManager::suffix(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

bool FileManager::readFile(const std::string& path, char** data, unsigned long* size) {
    if (data == nullptr || size == nullptr) {
        return false;
    }
    FILE* file = openRegularFileStream(path);
    if (file == nullptr) {
        return false;
    }
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) {
        length = ftell(file);
    }
    // A negative length has to stop here: the cast to uint64_t below would turn it into a huge
    // number.
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return false;
    }
    if (static_cast<uint64_t>(length) > kMaxTextFileBytes) {
        androidLogE("File %s is %ld bytes, past the limit of %llu: not read", path.c_str(), length,
                    static_cast<unsigned long long>(kMaxTextFileBytes));
        fclose(file);
        return false;
    }
    char* buffer = static_cast<char*>(calloc(static_cast<size_t>(length) + 1, 1));
    if (buffer == nullptr) {
        fclose(file);
        return false;
    }
    // The caller gets fread's count, not the measured length, so a file that shrank in between
    // reports what was read. The bytes after it are still zero from calloc.
    size_t got = fread(buffer, 1, static_cast<size_t>(length), file);
    fclose(file);
    *data = buffer;
    *size = static_cast<unsigned long>(got);
    return true;
}

std::string FileManager::getDirectory(const std::string& path) {
    if (isDirectory(path)) {
        return path;
    }
    if (!isFile(path)) {
        return "";
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

bool FileManager::listDir(const std::string& path, unsigned depth, std::vector<std::string>& out) {
    std::string folder = getDirectory(path);
    // A path that is neither a folder nor a regular file gives an empty listing, not a failure.
    if (folder.empty()) {
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    // Every nested failure counts: a later success must not hide an earlier one.
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::string child = folder + "/" + entry->d_name;
        out.push_back(child);
        // Depth 0 and 1 both list this folder alone. Testing before the subtraction below keeps
        // the unsigned depth from wrapping.
        if (depth < 2) {
            continue;
        }
        struct stat info;
        // lstat does not follow links, so a link back to a parent folder cannot make the walk
        // loop.
        if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (!listDir(child, depth - 1, out)) {
                ok = false;
            }
        }
    }
    closedir(dir);
    return ok;
}

} // namespace Core
} // namespace ZKVideoEngine
