#pragma once
// What a text source draws with: the text subsystem's frame provider (frames
// by time, its own texture, the rectangle of the drawn text, whether anything
// changed, the timing of its animations and the user's overrides).

#include "text/TextSourceProvider.h"
