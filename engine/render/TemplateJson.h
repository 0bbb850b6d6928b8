#pragma once
// Template readers used to have helpers of their own here; they are the
// engine's JSON front door now (core/Json.h), under the old name.

#include "core/Json.h"

namespace ZKVideoEngine {
namespace Core {
namespace TemplateJson = Json;
} // namespace Core
} // namespace ZKVideoEngine
