#pragma once
// The start-up registration of every image effect by match name. It runs
// while the library loads, touching no GL object, file or thread.

namespace ZKVideoEngine {
namespace Core {

void registerBuiltinEffects();

} // namespace Core
} // namespace ZKVideoEngine
