// The process-wide font registry of RenderSettings. Font files are read with
// FreeType: the face count of a file, then each face's family, style and
// PostScript names.

#include "core/RenderSettings.h"

#include "core/FileManager.h"
#include "core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

std::vector<std::string> RenderSettings::mFontFilePaths;
std::map<std::string, int> RenderSettings::mFontFilePostScriptMap;
std::map<std::string, std::map<std::string, int>> RenderSettings::mFontFileFamilyMap;
std::string RenderSettings::mDefaultFont;

namespace {

struct FaceNames {
    std::string family;
    std::string style;
    std::string postScript;
};

std::string orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// FreeType reads the font as it needs it, through the descriptor; a read of
// 0 bytes is a seek, which pread makes unnecessary.
unsigned long readFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const ssize_t got = pread(static_cast<int>(stream->descriptor.value), buffer, count, static_cast<off_t>(offset));
    return got > 0 ? static_cast<unsigned long>(got) : 0;
}

// The face (or FreeType, when the open fails) closes the stream it was given.
void closeFontStream(FT_Stream stream) {
    close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

// The names of every face of a font file; false when the file is not a font
// FreeType can read. A face that cannot be opened is logged and skipped.
bool readFaces(const std::string& path, std::vector<FaceNames>& faces) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face probe = nullptr;
    if (RenderSettings::openFontFace(library, path, -1, &probe) != 0 || probe == nullptr) {
        FT_Done_FreeType(library);
        return false;
    }
    const FT_Long count = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long i = 0; i < count; ++i) {
        FT_Face face = nullptr;
        if (RenderSettings::openFontFace(library, path, i, &face) != 0 || face == nullptr) {
            androidLogW("RenderSettings: Failed to load a font-face:%s,%s", path.c_str(), "");
            continue;
        }
        FaceNames names;
        names.family = orEmpty(face->family_name);
        names.style = orEmpty(face->style_name);
        names.postScript = orEmpty(FT_Get_Postscript_Name(face));
        faces.push_back(names);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return true;
}

} // namespace

int RenderSettings::openFontFace(FT_LibraryRec_* library, const std::string& path, long index, FT_FaceRec_** face) {
    *face = nullptr;
    const int fd = FileManager::openRegularFile(path);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > 0xFFFFFFFFull) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    FT_Stream stream = new FT_StreamRec();
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = readFontStream;
    stream->close = closeFontStream;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    return FT_Open_Face(library, &args, index, face);
}

bool RenderSettings::loadFontFile(const std::string& path) {
    std::vector<FaceNames> faces;
    if (!readFaces(path, faces)) {
        androidLogW("RenderSettings: Failed to load font:%s", path.c_str());
        return false;
    }
    const int index = static_cast<int>(mFontFilePaths.size());
    bool registered = false;
    for (const FaceNames& face : faces) {
        // A name already known keeps the file it was first registered with.
        if (!face.postScript.empty() && mFontFilePostScriptMap.emplace(face.postScript, index).second) {
            registered = true;
        }
        if (face.family.empty()) {
            androidLogI("RenderSettings: There is a font without family name");
            continue;
        }
        if (mFontFileFamilyMap[face.family].emplace(face.style, index).second) {
            registered = true;
        }
    }
    if (!registered) {
        // Faces that were all known already: the file is not registered twice.
        return false;
    }
    mFontFilePaths.push_back(path);
    return true;
}

bool RenderSettings::loadFontFiles(const std::vector<std::string>& paths) {
    bool result = false;
    for (const std::string& path : paths) {
        result = loadFontFile(path);
    }
    return result;
}

void RenderSettings::loadFontFromFolder(const std::string& folder) {
    std::vector<std::string> entries;
    FileManager::listDir(folder, 3, entries);
    for (const std::string& entry : entries) {
        loadFontFile(entry);
    }
}

void RenderSettings::loadSystemFont() {}

void RenderSettings::clearFonts() {
    mFontFilePaths.clear();
    mFontFileFamilyMap.clear();
    mFontFilePostScriptMap.clear();
}

void RenderSettings::setDefaultFont(const std::string& path) {
    // A file registered before (by an earlier load) becomes the default too.
    bool known = std::find(mFontFilePaths.begin(), mFontFilePaths.end(), path) != mFontFilePaths.end();
    if (loadFontFile(path) || known) {
        mDefaultFont = path;
    }
}

std::string RenderSettings::getDefaultFont() {
    if (!mDefaultFont.empty()) {
        return mDefaultFont;
    }
    if (!mFontFilePaths.empty()) {
        return mFontFilePaths.front();
    }
    androidLogW("RenderSettings: Font not set");
    return "";
}

std::string RenderSettings::findFontByFileName(const std::string& name) {
    for (const std::string& path : mFontFilePaths) {
        if (FileManager::getFileName(path, true) == name) {
            return path;
        }
    }
    return "";
}

std::string RenderSettings::findFontByFontName(const std::string& family, const std::string& style,
                                               const std::string& postScriptName) {
    if (mFontFilePaths.empty()) {
        androidLogW("RenderSettings: Font not set");
        return "";
    }
    if (family.empty()) {
        return "";
    }
    int index = -1;
    auto byPostScript = postScriptName.empty() ? mFontFilePostScriptMap.end()
                                               : mFontFilePostScriptMap.find(postScriptName);
    if (byPostScript != mFontFilePostScriptMap.end()) {
        index = byPostScript->second;
    } else {
        auto byFamily = mFontFileFamilyMap.find(family);
        if (byFamily == mFontFileFamilyMap.end() || byFamily->second.empty()) {
            return "";
        }
        auto byStyle = byFamily->second.find(style);
        index = byStyle != byFamily->second.end() ? byStyle->second : byFamily->second.begin()->second;
    }
    if (index < 0 || index >= static_cast<int>(mFontFilePaths.size())) {
        return "";
    }
    return mFontFilePaths[index];
}

int RenderSettings::getFontLength() {
    return static_cast<int>(mFontFilePaths.size());
}

} // namespace Core
} // namespace ZKVideoEngine
