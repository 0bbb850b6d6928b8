#pragma once
// The start-up registration of every image effect by match name and of
// every layer style by key. It runs
// while the library loads, touching no GL object, file or thread.

namespace ZKVideoEngine {
namespace Core {

void registerBuiltinEffects();
// The same for the three layer styles, by key.
void registerBuiltinLayerStyles();

} // namespace Core
} // namespace ZKVideoEngine
