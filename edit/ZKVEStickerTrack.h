#pragma once
// The public interface of a track that shows a sticker template package.

#include "edit/ZKVERenderTrack.h"

namespace ZKEdit {

class ZKVEResource;

class ZKVEStickerTrack : public virtual ZKVERenderTrack {
public:
    ~ZKVEStickerTrack() override = default;

    // The package's resource; null while the track has no package.
    virtual const ZKVEResource* resource() = 0;
};

} // namespace ZKEdit
