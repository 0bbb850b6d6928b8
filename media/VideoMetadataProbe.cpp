/*
 * Each probe builds a provider on the stack and returns its record by value, so the result stays
 * usable after the provider is destroyed.
 */
#include "media/VideoMetadataProbe.h"

#include "media/GifSourceProvider.h"
#include "media/VideoSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

VideoSourceMetadata ProbeVideoFileMetadata(const std::string& path) {
    VideoSourceProvider provider(path, nullptr);
    return provider.getMetadata();
}

VideoSourceMetadata ProbeGifFileMetadata(const std::string& path) {
    GifSourceProvider provider(path, true);
    return provider.getMetadata();
}

} // namespace Core
} // namespace ZKVideoEngine
