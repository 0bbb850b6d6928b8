/*
 * Joins a relative name onto a folder in two stages: checks on the text alone, then a comparison
 * of real paths once symbolic links are followed. The three-part join folds its sub-folder into
 * the name and hands over to the two-part one, so both end in the same test. A refusal on either
 * path clears out and logs the reason.
 */
#include "core/TemplatePath.h"

#include "core/Log.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace ZKVideoEngine {
namespace Core {

namespace {

bool hasParentComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component counts: "a/../b" is caught, "a..b" is not.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool resolve(const std::string& path, std::string& out) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return false;
    out = buffer;
    return true;
}

bool exists(const std::string& path) {
    struct stat info;
    // lstat sees a dangling link as existing, so resolve() then fails on it and the name is
    // refused; stat would skip to its parent and let it pass.
    return lstat(path.c_str(), &info) == 0;
}

// The nearest existing path at or above joined (never above folder), resolved.
bool resolveExistingPart(const std::string& joined, size_t folderLength, std::string& out) {
    std::string probe = joined;
    while (probe.size() > folderLength && !exists(probe)) {
        size_t slash = probe.find_last_of('/');
        // With folder "/" and joined "/a" the slash is at 0, below the length 1; cutting there
        // would leave an empty path.
        if (slash == std::string::npos || slash < folderLength) {
            probe.resize(folderLength);
            break;
        }
        probe.resize(slash);
    }
    return resolve(probe, out);
}

bool inside(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    if (folder == "/") return true;
    // The '/' test keeps "/t/ab" from passing as inside "/t/a".
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool refuse(const char* why, const std::string& name, std::string& out) {
    out.clear();
    androidLogE("Template file name refused (%s): %s", why, name.c_str());
    return false;
}

bool checkName(const std::string& name, std::string& out) {
    if (name.empty()) return refuse("empty", name, out);
    if (name.find('\0') != std::string::npos) return refuse("NUL byte", name, out);
    if (name[0] == '/') return refuse("absolute", name, out);
    if (hasParentComponent(name)) return refuse("parent folder", name, out);
    return true;
}

} // namespace

bool TemplatePath::join(const std::string& folder, const std::string& subFolder, const std::string& name,
                        std::string& out) {
    // Checked before joining: behind "s/" an empty or absolute name would no longer look like one.
    if (!checkName(name, out)) return false;
    std::string sub = subFolder;
    while (!sub.empty() && sub.back() == '/') sub.pop_back();
    if (!sub.empty() && !checkName(sub, out)) return false;
    return join(folder, sub.empty() ? name : sub + "/" + name, out);
}

bool TemplatePath::join(const std::string& folder, const std::string& name, std::string& out) {
    if (!checkName(name, out)) return false;

    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string joined = base.empty() ? name : (base == "/" ? "/" + name : base + "/" + name);

    std::string realFolder;
    // A folder that does not exist holds nothing a name could reach.
    if (!base.empty() && resolve(base, realFolder)) {
        std::string realTarget;
        if (!resolveExistingPart(joined, base.size(), realTarget) || !inside(realTarget, realFolder)) {
            return refuse("outside its folder", name, out);
        }
    }
    // The unresolved path is returned; the resolved ones serve the comparison only.
    out = joined;
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine
