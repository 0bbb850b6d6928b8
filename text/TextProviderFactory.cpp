/*
 * Each overload picks the TextSourceProvider constructor that fits its input. The path and JSON
 * overloads give a provider that deletes its own builder; the third leaves the passed builder to
 * its owner, who must keep it alive. An unreadable file is only logged, and a provider still comes
 * back.
 */
#include "text/TextProviderFactory.h"

#include "text/TextSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

BaseVideoSourceProvider* TextProviderFactory::createTextProvider(const std::string& path, RenderManager* manager,
                                                                 bool withAnimation) {
    return new TextSourceProvider(path, manager, withAnimation);
}

BaseVideoSourceProvider* TextProviderFactory::createTextProvider(const rapidjson::Value& value,
                                                                 RenderManager* manager, bool withAnimation) {
    return new TextSourceProvider(value, manager, withAnimation);
}

BaseVideoSourceProvider* TextProviderFactory::createTextProvider(TextBuilder* builder, RenderManager* manager,
                                                                 bool withAnimation) {
    return new TextSourceProvider(builder, manager, withAnimation);
}

} // namespace Core
} // namespace ZKVideoEngine
