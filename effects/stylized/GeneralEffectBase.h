#pragma once
// Base of the effects whose settings arrive as indexed per-frame parameters
// (GeneralEffectParam1): it reads the effect record (inline parameters or a
// template data file), owns the parameters and finds them by index. Values
// are picked by composition frame: each parameter counts from its own start
// frame. The base draws nothing of its own.

#include "effects/stylized/GeneralEffectParam1.h"
#include "engine/render/RenderEffect.h"

#include "core/Vec2i.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class GeneralEffectBase : public RenderEffect {
public:
    explicit GeneralEffectBase(RenderLayer* layer);
    GeneralEffectBase(RenderManager* renderer, bool useNewDestination);
    // Copies every parameter; the copy owns its own.
    GeneralEffectBase(const GeneralEffectBase& other);
    GeneralEffectBase& operator=(const GeneralEffectBase&) = delete;
    ~GeneralEffectBase() override;

    void loadFromJson(const rapidjson::Value& value, Config* config) override;
    bool hasAnimation() override { return mParams.size() >= 2; }
    std::string matchName() const override { return mMatchName; }

    GeneralEffectParam1* paramForIndex(int index) const;
    GeneralEffectParam1* paramForName(const std::string& name) const;
    // A layer of the effect's composition visible at time: by position from
    // the end of the layer list, or by layer id; null otherwise.
    RenderLayer* getLayerFromParam(int index, const TimeUnit& time) const;
    RenderLayer* getLayerFromParam(const std::string& id, const TimeUnit& time) const;

    float defineVersion() const { return mDefineVersion; }
    const Vec2i& originalSize() const { return mOriginalSize; }
    size_t numParams() const { return mParams.size(); }

    // Most parameters one effect keeps.
    static constexpr size_t kMaxParams = 4096;

private:
    void appendParams(const rapidjson::Value& array);

    float mDefineVersion = 0;
    std::string mMatchName;
    Vec2i mOriginalSize;
    std::vector<GeneralEffectParam1*> mParams; // owned
};

} // namespace Core
} // namespace ZKVideoEngine
