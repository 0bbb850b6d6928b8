#pragma once
// The rules every path of a resource or package record passes: such paths
// come from saved projects and downloaded packages, so they may only name
// local files, and a package only reads inside its own folder.

#include <string>

namespace ZKEdit {

class ZKPackagePath {
public:
    // True for a path that begins with a URL scheme ("http:", "content://",
    // "file:", "concat:"): only plain local paths are opened. Logs the refusal.
    static bool refuseScheme(const std::string& path);
    // True for a path with a ".." segment or a URL scheme: a path read from
    // a saved project names a file or folder as the project saved it, and
    // never climbs out of it. Logs the refusal.
    static bool refuseRecordPath(const std::string& path);
    // The folder with exactly one trailing "/" (the empty text stays empty),
    // so that every reader of the folder joins names the same way.
    static std::string normaliseFolder(const std::string& folder);
    // The folder's "config.json", confined to the folder (a link leading out
    // of it is refused); empty when refused.
    static std::string configFile(const std::string& folder);
};

} // namespace ZKEdit
