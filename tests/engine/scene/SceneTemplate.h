#pragma once
// Scene tests write their template folders with the shared scratch folder.

#include "support/ScratchTemplate.h"

namespace zktest {

using SceneTemplate = ScratchTemplate;

} // namespace zktest
