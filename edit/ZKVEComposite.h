#pragma once
// The public interface of a composite: a timeline of its own with a size,
// frame rate and duration. Groups, tracks, playback and drawing join this
// interface with the tracks.

#include "edit/ZKVENoneCopyable.h"

#include <string>

namespace ZKEdit {

class ZKVEEditManager;

class ZKVEComposite : public ZKVENoneCopyable {
public:
    ~ZKVEComposite() override = default;

    virtual ZKVEEditManager* editManager() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int fps() = 0;
    virtual long frames() = 0;
    virtual double duration() = 0;
    virtual std::string uuid() = 0;
};

} // namespace ZKEdit
