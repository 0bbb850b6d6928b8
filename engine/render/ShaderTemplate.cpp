#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

std::string ShaderTemplate::fill(const char* text, const Slots& slots) {
    std::string out;
    if (!text) return out;
    std::string source(text);
    out.reserve(source.size() + 256);
    size_t pos = 0;
    while (pos < source.size()) {
        size_t open = source.find("{{", pos);
        if (open == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        size_t close = source.find("}}", open + 2);
        if (close == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        out.append(source, pos, open - pos);
        std::string name = source.substr(open + 2, close - open - 2);
        for (const auto& slot : slots) {
            if (slot.first == name) {
                out += slot.second;
                break;
            }
        }
        pos = close + 2;
    }
    return out;
}

} // namespace Core
} // namespace ZKVideoEngine
