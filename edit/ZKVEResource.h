#pragma once
// The public descriptor of what a track or effect shows or plays: a texture,
// a composite, an audio file, a media file or a template package folder.
// Probed once, when built, by building a temporary package of its type; it
// keeps what the probe found and whether it is usable. Copies are deep.

#include "edit/ZKResourceData.h"
#include "edit/ZKVEResourceTypes.h"
#include "edit/ZKVEVariant.h"

#include <map>
#include <string>

namespace ZKEdit {

class ZKVEComposite;
class ZKVEVideoSequenceDelegate;
class ZKPackage;

class ZKVEResource {
public:
    // Empty and invalid.
    ZKVEResource();
    ZKVEResource(ZKVEResourceType type, const std::string& path);
    // Valid only for a composite of this edit model.
    explicit ZKVEResource(ZKVEComposite* composite);
    // A texture; always valid.
    ZKVEResource(unsigned int textureId, int width, int height, bool flip);
    // A media file whose text is always read as a video sequence description.
    ZKVEResource(const std::string& sequence, ZKVEVideoSequenceDelegate* delegate);
    ZKVEResource(const ZKVEResource& other);
    ZKVEResource& operator=(const ZKVEResource& other);
    ~ZKVEResource();

    bool isValid() const { return mValid; }
    ZKVEResourceType resourceType() const { return static_cast<ZKVEResourceType>(mData->resourceType); }
    std::string resourcePath() const { return mData->path; }
    std::string packageUUid() const { return mData->packageUUid; }
    std::string description() const { return mData->description; }
    int width() const { return mData->width; }
    int height() const { return mData->height; }
    double duration() const { return mData->duration; }
    ZKVEMediaFileType fileType() const { return static_cast<ZKVEMediaFileType>(mData->fileType); }
    double sampleRate() const { return mData->sampleRate; }
    int channels() const { return mData->channels; }
    unsigned int textureId() const { return mData->textureId; }
    bool flip() const { return mData->flip; }
    std::string compositeId() const { return mData->compositeId; }
    ZKVEVideoSequenceDelegate* videoSequenceDelegate() const { return mData->sequenceDelegate; }

    void setField(const std::string& name, const ZKVEVariant& value);
    // A null variant when absent.
    ZKVEVariant getField(const std::string& name) const;
    void removeField(const std::string& name);
    void clearFields();
    const std::map<std::string, ZKVEVariant>& fields() const { return mData->fields; }

private:
    friend class ZKPackage;
    // Takes over the package's findings.
    void takeProbe(ZKPackage& package);

    bool mValid = false;
    ZKResourceData* mData;
};

} // namespace ZKEdit
