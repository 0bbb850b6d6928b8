#pragma once
// The listener an export reports its progress to.

namespace ZKEdit {

class ZKRenderProcessDelegate {
public:
    virtual ~ZKRenderProcessDelegate() = default;
    virtual void prepareDelegate() = 0;
    virtual void videoRenderStart() = 0;
    virtual void videoRenderUpdate(float progress) = 0;
    virtual void videoRenderCancel() = 0;
    virtual void videoRenderEnd(int code) = 0;
};

} // namespace ZKEdit
