#pragma once
// A parameterised image effect on a visual track that needs no package.
// Each kind keeps a fixed table of named attributes with defaults and turns
// every attribute it is given into a setting of one engine effect of the
// effect families, made for the track's layer when first needed. The
// attributes are saved as the variant's JSON text form, one string each.
//
// GL thread; no lock.

#include "edit/effects/ZKBaseEffectImpl.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderEffect;
class TimeUnit;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKGenericEffectImpl : public ZKVEGenericEffect, public ZKBaseEffectImpl {
public:
    using RenderEffect = ZKVideoEngine::Core::RenderEffect;
    using Attributes = std::map<std::string, ZKVEVariant>;

    // One attribute of a kind: its name, its default and how it reaches the
    // engine effect.
    struct AttributeRow {
        const char* name;
        ZKVEVariant (*makeDefault)();
        void (*apply)(RenderEffect* effect, const ZKVEVariant& value);
    };

    ~ZKGenericEffectImpl() override;

    // The kind's effect for the track with every default applied; null for
    // a kind outside the known ones.
    static ZKGenericEffectImpl* create(ZKRenderTrackImpl* track, ZKVEGenericEffectType kind);
    // A copy for another track: a new uuid, the same attributes.
    static ZKGenericEffectImpl* copy(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other);
    // From a saved record; null when "/gen/g_type" is not a known kind.
    static ZKGenericEffectImpl* fromJson(ZKRenderTrackImpl* track, const rapidjson::Value& record);

    bool isValid() override { return true; }
    ZKVEGenericEffectType genericEffectType() override { return mKind; }
    void resetAttributes() override;
    bool setAttribute(const std::string& name, ZKVEVariant value) override;
    bool setAttributeFloat(const std::string& name, float value) override;
    bool setAttributeColor(const std::string& name, const std::string& text) override;
    bool attribute(const std::string& name, ZKVEVariant& out) override;
    const Attributes* getAttributes() override { return &mAttributes; }

    ZKPackage* package() override { return nullptr; }
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // The engine effect, made on first use; it draws into the destination
    // its caller has bound.
    RenderEffect* internalEffect();
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& time,
                            std::map<std::string, std::vector<double>>& times);

protected:
    ZKGenericEffectImpl(ZKRenderTrackImpl* track, ZKVEGenericEffectType kind);
    ZKGenericEffectImpl(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other);

    // The kind's attribute table, in name order.
    virtual const std::vector<AttributeRow>& rows() const = 0;
    virtual RenderEffect* createEffect(ZKRenderTrackImpl* track) = 0;

    void initAttributeData();
    void applyAttribute(const std::string& name, const ZKVEVariant& value);

private:
    const AttributeRow* row(const std::string& name) const;

    ZKVEGenericEffectType mKind;
    RenderEffect* mEffect = nullptr;
    Attributes mAttributes;
};

} // namespace ZKEdit
