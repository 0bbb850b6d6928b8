/*
 * Vets and shapes resource paths. The refuse functions log and return true for a path that must
 * not be used; the check for record paths includes the scheme check. The other two build folder
 * and config file names.
 */
#include "edit/ZKPackagePath.h"

#include "core/Log.h"
#include "core/TemplatePath.h"

#include <cctype>

namespace ZKEdit {

bool ZKPackagePath::refuseScheme(const std::string& path) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    for (size_t i = 1; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == ':') {
            androidLogE("Resource path refused (not a local file): %s", path.c_str());
            return true;
        }
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

bool ZKPackagePath::refuseRecordPath(const std::string& path) {
    if (refuseScheme(path)) return true;
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        // Only a whole component counts: "a/../b" is refused, "a..b/c" passes.
        if (end - begin == 2 && path.compare(begin, 2, "..") == 0) {
            androidLogE("Resource path refused (it leaves its folder): %s", path.c_str());
            return true;
        }
        begin = end + 1;
    }
    return false;
}

std::string ZKPackagePath::normaliseFolder(const std::string& folder) {
    // An empty folder stays empty instead of becoming the root; "a//" becomes "a/".
    if (folder.empty()) return folder;
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    if (out != "/") out += '/';
    return out;
}

std::string ZKPackagePath::configFile(const std::string& folder) {
    std::string path;
    if (folder.empty() || !ZKVideoEngine::Core::TemplatePath::join(folder, "config.json", path)) return std::string();
    return path;
}

} // namespace ZKEdit
