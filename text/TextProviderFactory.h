#pragma once
// Makes the text provider of a text source: from a text data file, from its
// JSON, or drawing a builder it borrows.

#include <rapidjson/document.h>

#include <string>

namespace ZKVideoEngine {
namespace Core {

class BaseVideoSourceProvider;
class RenderManager;
class TextBuilder;

class TextProviderFactory {
public:
    // A new provider owned by the caller.
    static BaseVideoSourceProvider* createTextProvider(const std::string& path, RenderManager* manager,
                                                       bool withAnimation);
    static BaseVideoSourceProvider* createTextProvider(const rapidjson::Value& value, RenderManager* manager,
                                                       bool withAnimation);
    static BaseVideoSourceProvider* createTextProvider(TextBuilder* builder, RenderManager* manager,
                                                       bool withAnimation);
};

} // namespace Core
} // namespace ZKVideoEngine
