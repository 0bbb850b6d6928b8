#pragma once
// Makes the text provider of a text source from a text data file. Until the
// text source provider is part of the library no provider can be made: the
// factory answers null and a text source made from a file stays without frames.

#include <string>

namespace ZKVideoEngine {
namespace Core {

class BaseVideoSourceProvider;
class RenderManager;

class TextProviderFactory {
public:
    // A new provider owned by the caller, or null.
    static BaseVideoSourceProvider* createTextProvider(const std::string& path, RenderManager* manager,
                                                       bool withAnimation);
};

} // namespace Core
} // namespace ZKVideoEngine
