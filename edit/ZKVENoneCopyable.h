#pragma once
// Base of the public editing interfaces: objects that are handed out by
// pointer and never copied.

namespace ZKEdit {

class ZKVENoneCopyable {
public:
    ZKVENoneCopyable() = default;
    virtual ~ZKVENoneCopyable() = default;
    ZKVENoneCopyable(const ZKVENoneCopyable&) = delete;
    ZKVENoneCopyable& operator=(const ZKVENoneCopyable&) = delete;
};

} // namespace ZKEdit
