#pragma once
// Carries out a replace description of the second generation on one scene:
// the user's pictures and videos go into the template's slots (wrapped in a
// crop composition when the slot's size or fit asks for it), texts become
// pictures or change a live text source's overrides, and the layers or the
// slot's source id are pointed at the result.
//
// Short-lived: every caller builds one, calls replace once with a whole
// description and destroys it, after copying getNewSources/getNewComps (the
// sources and compositions made here that the caller releases later). Runs on
// the GL thread between frames; takes no lock.
//
// Media slots (ReplaceSourceManager2Media.cpp) and text slots
// (ReplaceSourceManager2Text.cpp) live in companions of this file.

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Vec2.h"
#include "replace/ReplaceTextDrawCallback.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class Config;
class RenderAVLayer;
class RenderComp;
class RenderContext;
class RenderLayer;
class RenderManager;
struct VeReplaceableAssetInfo;

class ReplaceSourceManager2 {
public:
    // How media is fitted into a slot.
    enum MediaAdaptType : int {
        kAdaptNone = 0,      // no crop composition
        kAdaptCover = 1,     // fills the slot, overflow cut off
        kAdaptContain = 2,   // fits inside the slot
        kAdaptStretch = 3,   // fills the slot exactly
        kAdaptTransform = 4, // placed by the slot's affine transform
    };

    // The "attr" object of a media slot.
    struct MediaAttr {
        Vec2 position;
        bool positionGiven = false;
        int width = 0;
        int height = 0;
        bool sizeGiven = false;
        MediaAdaptType adaptType = kAdaptNone;
        Affine transform{true};
        int loop = 0;
        float volume = 1.0f;
        double clipStart = -1;
        double clipEnd = -1;

        static MediaAttr read(const rapidjson::Value& attr);
        // The loop, volume and clip as the new source keeps them.
        VeReplaceableAssetInfo assetInfo() const;
    };

    // The "attr" or "power_text" object of a text slot.
    struct TextAttr {
        TextAttr();
        std::string text;
        bool textGiven = false;
        bool adapt = false;
        bool adaptGiven = false;
        Color fill;
        Color stroke;
        float strokeWidth = 0;
        bool strokeWidthGiven = false;
        int size = -1;
        bool strokeOverFill = false;
        bool strokeOverFillGiven = false;
        std::string fontFamily;
        std::string fontFile;
        Vec2 position;
        bool positionGiven = false;

        static TextAttr read(const rapidjson::Value& attr);
    };

    // One slot of a dynamic template.
    struct ReplaceableData {
        ReplaceableData() = default;
        ReplaceableData(const ReplaceableData& other) = default;
        ReplaceableData(ReplaceableData&& other) = default;
        ~ReplaceableData() = default;

        bool found = false;
        std::vector<RenderAVLayer*> layers;
        std::vector<RenderComp*> comps;
        std::string mainFile;
        std::string file;
        // 1 media, 2 text, 3 power text.
        int type = 0;
        MediaAttr mediaAttr;
        TextAttr textAttr;
    };

    ReplaceSourceManager2(RenderContext* context, ReplaceTextDrawCallback callback);
    ReplaceSourceManager2(RenderComp* comp, std::vector<std::string> sourceIds, ReplaceTextDrawCallback callback);
    ReplaceSourceManager2(RenderComp* comp, std::vector<std::string> sourceIds, Config* config,
                          ReplaceTextDrawCallback callback);
    ReplaceSourceManager2(const ReplaceSourceManager2&) = delete;
    ReplaceSourceManager2& operator=(const ReplaceSourceManager2&) = delete;

    // One manager for one description.
    static void replace(RenderContext* context, const std::string& text, const ReplaceTextDrawCallback& callback);
    static void replace(RenderComp* comp, std::vector<std::string> sourceIds, const std::string& text,
                        const ReplaceTextDrawCallback& callback);
    static void replace(RenderComp* comp, std::vector<std::string> sourceIds, const std::string& text,
                        Config* config, const ReplaceTextDrawCallback& callback);

    // Carries out a whole description; failures are logged.
    void replace(const std::string& text);
    // The slots of a dynamic description, nothing replaced.
    std::vector<ReplaceableData> getReplacedLayers(const std::string& text);
    void handleDynamicTemplate(const rapidjson::Value& array, std::vector<ReplaceableData>& out);
    // One keyed entry of a "replaces" array.
    void preciseReplace(const rapidjson::Value& entry);

    const std::vector<std::string>& getNewSources() const { return mNewSources; }
    const std::vector<std::string>& getNewComps() const { return mNewComps; }

    // ---- media (ReplaceSourceManager2Media.cpp) ----
    // The crop composition of a slot of width x height showing media; null
    // for adapt type 0. A lasting composition runs far longer than any
    // template, otherwise it lasts as long as the media.
    static RenderComp* createCompToCrop(RenderManager* renderer, int width, int height, AVSource* media,
                                        const MediaAttr& attributes, bool lasting);
    static RenderComp* createCompToCrop(RenderManager* renderer, int width, int height, AVSource* media,
                                        MediaAdaptType adaptType);
    // The one builder behind both: frames at fps long, whatever the media.
    static RenderComp* createCompToCrop(RenderManager* renderer, int width, int height, AVSource* media,
                                        const MediaAttr& attributes, unsigned long frames, double fps);
    // Whether comp is a crop composition a replacement made.
    static bool isCropComp(const RenderComp* comp);
    // Releases a crop composition and the sources of its layers that nothing
    // else shows.
    static void releaseCropComp(RenderManager* renderer, RenderComp* crop);
    // The source that takes the slot's place: the new source, or the source
    // of a crop composition around it. layer: the one layer to place; null
    // places every layer of the old source.
    AVSource* replaceMediaFile(AVSource* newSource, AVSource* oldSource, const MediaAttr& attributes,
                               RenderAVLayer* layer);

    // ---- text (ReplaceSourceManager2Text.cpp) ----
    // Writes the attributes into the description's "ui" and has it drawn;
    // the picture's path, or "" when nothing was drawn.
    std::string drawTextImage(rapidjson::Document& description, TextAttr& attributes,
                              const ReplaceTextDrawCallback& callback);
    // Edits a live text source's overrides; layer: the one layer to place,
    // null: every layer of the source.
    void replacePowerText(AVSource* textSource, const TextAttr& attributes, RenderAVLayer* layer);
    void preciseTextReplace(const rapidjson::Value& entry);
    void precisePowerTextReplace(const rapidjson::Value& entry);

    // The UI key a text slot of a dynamic template carries for entry j of a
    // picture slot's "replaces": "dimg" at the start of a longer key becomes
    // the prefix, then "." and j + 1 follow.
    static std::string dynamicSlotKey(const std::string& pictureKey, const std::string& prefix, size_t entry);

private:
    void replacePositional(const rapidjson::Value& array);
    void replacePositionalMedia(const rapidjson::Value& element, const std::string& oldKey);
    void replaceDynamic(const std::string& text);
    void preciseMediaReplace(const rapidjson::Value& entry);
    void positionalText(AVSource* source, TextAttr& attributes);
    void dynamicText(ReplaceableData& slot);
    // The layers that show user file n of a dynamic template and, index for
    // index, the parts that hold them.
    void dynamicFileSlots(unsigned long userFile, std::vector<RenderAVLayer*>& layers,
                          std::vector<RenderComp*>& comps);
    // A new file source for path (fresh id, the description, the file's own
    // rate); null when the renderer made none.
    AVSource* createFileSource(const std::string& path, const std::string& description);
    // The file's source when its content can be shown; otherwise null,
    // logged, and nothing made for it is left.
    AVSource* createUsableFileSource(const std::string& path);
    // The one media replacement of a slot's source: the file (in a crop
    // composition when the fit asks for one) takes old's key and every layer
    // of old; a crop composition an earlier replacement put there goes.
    void replaceSourceWithFile(AVSource* old, const std::string& file, const MediaAttr& attributes);
    // The same for the given layers alone; what an earlier replacement put
    // on them goes once nothing shows it.
    void replaceLayersWithFile(const std::vector<RenderAVLayer*>& layers, const std::string& file,
                               const MediaAttr& attributes);
    // Releases old when a replacement made it and nothing shows it any more.
    void releaseReplaced(AVSource* old);
    void forget(const std::string& sourceKey, const std::string& compName);
    // Unloads what nothing shows any more and has the frame cache reschedule.
    void cleanUp();

    RenderContext* mContext = nullptr;
    RenderManager* mRenderer = nullptr;
    RenderComp* mComp = nullptr;
    std::vector<std::string> mSourceIds;
    Config* mConfig = nullptr;
    ReplaceTextDrawCallback mCallback;
    std::vector<std::string> mNewSources;
    std::vector<std::string> mNewComps;
};

} // namespace Core
} // namespace ZKVideoEngine
