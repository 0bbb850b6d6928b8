#pragma once
// The one place where a name read from a template (a data-file name, an asset
// name, a preset path) is joined onto a folder of that template. Templates are
// downloaded content: a name must never reach a file outside its own folder.

#include <string>

namespace ZKVideoEngine {
namespace Core {

class TemplatePath {
public:
    // out = folder + "/" + name when name is relative, has no ".." component,
    // no NUL byte, is not empty, and the file (or, while it does not exist, its
    // nearest existing ancestor) resolves to a place inside folder once
    // symbolic links are followed. Otherwise logs the refusal, leaves out
    // empty and returns false.
    static bool join(const std::string& folder, const std::string& name, std::string& out);
    // out = folder + "/" + subFolder + "/" + name, name checked as above and
    // the result kept inside folder itself: a sub-folder that is a link out of
    // the template leads nowhere. subFolder is the caller's fixed text.
    static bool join(const std::string& folder, const std::string& subFolder, const std::string& name,
                     std::string& out);
};

} // namespace Core
} // namespace ZKVideoEngine
