/*
 * Produces the glyph atlas, layout and instance data of a text for one frame after another.
 * readNextFrame does the work in a fixed order: user overrides, source text, animator groups,
 * atlas, animated records, layout, vertex buffer. mRebuildFlags links these steps: setters and
 * earlier steps raise flags, and later steps run only when theirs is up. Builder and groups may
 * each be owned or borrowed, which mOwnsBuilder and mOwnsGroups record for every place that
 * deletes them.
 */
#include "text/TextSourceProvider.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "engine/render/RenderManager.h"
#include "text/AnimateDocument.h"
#include "text/TextAnimatorGroup.h"

#include <cmath>
#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

namespace {

Color colorOf(uint32_t packed) { return Color(packed); }

} // namespace

TextSourceProvider::TextSourceProvider(const std::string& path, RenderManager* manager, bool withAnimation)
    : mFilePath(path),
      mOwnsBuilder(true),
      mWithAnimation(withAnimation),
      mBuilder(new TextBuilder(TextBuilder::kFontCacheNone)),
      mRenderManager(manager) {
    char* data = nullptr;
    unsigned long size = 0;
    // A file that cannot be read or parsed is only logged. The object remains, with its new
    // builder and no animator groups.
    if (!FileManager::readFile(path, &data, &size)) {
        androidLogE("TextSourceProvider: cannot read %s", path.c_str());
        return;
    }
    rapidjson::Document doc;
    const bool parsed = Json::parse(data, size, doc);
    free(data);
    if (parsed && doc.IsObject()) loadFromJson(doc);
    else androidLogE("TextSourceProvider: %s is not a text description", path.c_str());
}

TextSourceProvider::TextSourceProvider(const rapidjson::Value& value, RenderManager* manager, bool withAnimation)
    : mOwnsBuilder(true),
      mWithAnimation(withAnimation),
      mBuilder(new TextBuilder(TextBuilder::kFontCacheNone)),
      mRenderManager(manager) {
    loadFromJson(value);
}

// The builder is used as it stands: no description is loaded and no font is looked up. There are
// no groups until setAnimators supplies them.
TextSourceProvider::TextSourceProvider(TextBuilder* builder, RenderManager* manager, bool withAnimation)
    : mOwnsBuilder(false), mWithAnimation(withAnimation), mBuilder(builder), mRenderManager(manager) {}

TextSourceProvider::~TextSourceProvider() {
    releaseGL();
    clearAnimation();
    if (mOwnsBuilder) delete mBuilder;
    // A static call, so it does not matter that the builder may already be gone.
    TextBuilder::freeImageData(mAtlas);
}

void TextSourceProvider::clearAnimation() {
    delete mDocument;
    mDocument = nullptr;
    if (mOwnsGroups) {
        for (TextAnimatorGroup* group : mGroups) delete group;
    }
    mGroups.clear();
    // Borrowed groups were only forgotten above, not deleted. From here on the list counts as
    // owned, because the group loadFromJson adds next is created by this object.
    mOwnsGroups = true;
    mGroupVisible.clear();
}

// Takes the first lookup that gives a path: the font's file name, then family, style and name,
// then the default font. It runs after the builder has loaded its description, since the names
// come from there.
void TextSourceProvider::resolveFont() {
    std::string path;
    if (!mBuilder->fontFile().empty()) path = RenderSettings::findFontByFileName(mBuilder->fontFile());
    if (path.empty()) {
        path = RenderSettings::findFontByFontName(mBuilder->fontFamily(), mBuilder->fontStyle(), mBuilder->fontName());
    }
    if (path.empty()) path = RenderSettings::getDefaultFont();
    mBuilder->setFontFromFile(path, "", "");
}

void TextSourceProvider::loadFromJson(const rapidjson::Value& root) {
    clearAnimation();
    if (!root.IsObject()) return;
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        if (key == "text_property" && it->value.IsObject() && mBuilder) {
            mBuilder->loadFromJson(it->value);
            resolveFont();
        } else if (key == "document" && mWithAnimation && it->value.IsObject() && !mDocument) {
            // Only the first object under this key counts; the test on mDocument keeps a repeated
            // one from replacing it and losing the pointer.
            mDocument = new AnimateDocument(it->value);
        }
    }
    if (mWithAnimation) {
        const rapidjson::Value* animators = Json::member(root, "animator");
        if (animators && !animators->IsArray()) {
            androidLogW("TextSourceProvider: \"animator\" is not an array; the text is not animated");
        }
        // The group gets the whole root and is created even when there is no animator array;
        // readNextFrame passes over groups that are not valid.
        mGroups.push_back(new TextAnimatorGroup(root));
    }
    // Comes last because the types are gathered from both the document and the groups.
    generateAnimationTypes();
}

// Owned groups are deleted before the new list is taken, so it must not contain any of them. The
// new groups stay the caller's and have to live as long as they are used here.
void TextSourceProvider::setAnimators(const std::vector<TextAnimatorGroup*>& groups) {
    if (mOwnsGroups) {
        for (TextAnimatorGroup* group : mGroups) delete group;
    }
    mGroups = groups;
    mOwnsGroups = false;
    // Starts the record afresh, so that a new group that is visible counts as having appeared in
    // the next frame.
    mGroupVisible.clear();
    mRebuildFlags |= kRebuildValues | kRebuildShader;
    generateAnimationTypes();
}

int TextSourceProvider::generateAnimationTypes() {
    int types = 0;
    for (TextAnimatorGroup* group : mGroups) types |= group->generateAnimationTypes();
    // A document counts as animation by itself, even without any group.
    if (mDocument) types |= 1;
    mAnimationTypes = types;
    return types;
}

void TextSourceProvider::setBuilder(TextBuilder* builder) {
    if (mOwnsBuilder) delete mBuilder;
    mBuilder = builder;
    mOwnsBuilder = false;
    // Atlas and layout came from the former builder. This one flag is enough, since rebuilding the
    // atlas also brings on the layout and the values.
    mRebuildFlags |= kRebuildAtlas;
}

void TextSourceProvider::setAnimationGroupTime(double fps, double duration) {
    for (TextAnimatorGroup* group : mGroups) group->setFpsAndDuration(fps, duration);
}

void TextSourceProvider::setUserTextData(const UserTextData* data) {
    if (data == nullptr) return;
    // Compared with the data from the last call, so handing in the same values again requests no
    // rebuild.
    if (*data != mUserTextData) mRebuildFlags |= kRebuildValues | kRebuildAtlas;
    mUserTextData = *data;
}

// The counter goes up only when a frame succeeds, so after a failure the next call asks for the
// same frame number again.
bool TextSourceProvider::readNextFrame(RenderManager*) { return readNextFrame(mFrameCounter + 1, 0, true); }

bool TextSourceProvider::readFrame(RenderManager* manager, const TimeUnit& time) {
    if (manager) mRenderManager = manager;
    // Groups run by frame number unless a manager is present and its settings ask for time.
    const bool byFrame = !(mRenderManager && mRenderManager->getSettings()->textAnimationByTime);
    return readNextFrame(long(time.frame(false)), time.seconds(), byFrame);
}

bool TextSourceProvider::readNextFrame(long frame, double seconds, bool byFrame) {
    if (mBuilder == nullptr) return false;
    // 1. The user's overrides, each once.
    const UserTextData& user = mUserTextData;
    if (user.fontFileChanged()) mBuilder->setFontFromFile(user.fontFile, "", "");
    if (user.fontSizeChanged()) mBuilder->setFontSize(float(user.fontSize));
    if (user.fillColorChanged()) {
        const Color& c = user.fillColor;
        mBuilder->setFontColor(TextBuilder::convertColor(c.r(), c.g(), c.b(), c.a()));
    }
    if (user.strokeColorChanged()) {
        const Color& c = user.strokeColor;
        mBuilder->setStrokeColor(TextBuilder::convertColor(c.r(), c.g(), c.b(), c.a()));
    }
    if (user.adaptChanged() && user.adapt >= 0) mBuilder->setAdaptive(user.adapt != 0, false);
    if (user.strokeWidthChanged()) {
        // The fragment stage differs only between no stroke and some stroke.
        if (mBuilder->strokeWidth() * user.strokeWidth == 0) mRebuildFlags |= kRebuildShader;
        // Set after the test above, which needs the old width. The product is 0 when either width
        // is: going from 0 to 4 or from 4 to 0 renews the shader, from 2 to 4 does not.
        mBuilder->setStrokeWidth(user.strokeWidth);
    }
    if (user.strokeStyleChanged()) {
        mBuilder->setStrokeStyle(user.strokeOverFill ? TextBuilder::kStrokeOverFill : TextBuilder::kFillOverStroke);
        mRebuildFlags |= kRebuildShader;
    }
    if (user.contentChanged()) {
        mBuilder->setContent(user.content);
        // The document needs the new text as well, because step 2 may copy the document's value
        // back into the builder.
        if (mDocument) mDocument->setContent(user.content);
        mRebuildFlags |= kRebuildValues | kRebuildAtlas;
    }

    // 2. The source text.
    if (mDocument) {
        // The document follows the frame number even when the groups run by time.
        mDocument->prepareForFrame(frame);
        if (mDocument->changed()) {
            mBuilder->setContent(mDocument->readValue());
            mRebuildFlags |= kRebuildValues | kRebuildAtlas;
        }
    }

    // 3. The animator groups.
    const bool timeSet = mCurrentTime != -1.7976931348623157e308;
    // Keeps the state of known groups and enters added ones as not visible.
    mGroupVisible.resize(mGroups.size(), false);
    bool visibilityChanged = false;
    for (size_t g = 0; g < mGroups.size(); ++g) {
        TextAnimatorGroup* group = mGroups[g];
        if (!group->isValid()) continue;
        if (timeSet) {
            group->prepareForTime(mCurrentTime);
            if (!byFrame) group->prepareForTime(seconds);
        } else if (byFrame) {
            group->prepareForFrame(frame);
        } else {
            group->prepareForTime(seconds);
            group->prepareForTime(seconds);
        }
        if (group->changed()) mRebuildFlags |= kRebuildValues;
        // A group that appears or disappears changes the values too, else the
        // last animated picture would stay after the group's window ends.
        if (group->isVisible() != mGroupVisible[g]) {
            mGroupVisible[g] = group->isVisible();
            mRebuildFlags |= kRebuildValues;
            // Needed for step 8: a group that has just vanished is no longer applied, so no
            // animator would report the change.
            visibilityChanged = true;
        }
    }

    // 4. The glyph atlas. A text that got none is not tried again (and
    // logged again) every frame, only once something asks for a new atlas.
    if ((mAtlas == nullptr && !mAtlasFailed) || (mRebuildFlags & kRebuildAtlas)) {
        TextBuilder::freeImageData(mAtlas);
        const int side = maxTextureSide();
        // Without a positive side the builder keeps the limit it had.
        if (side > 0) mBuilder->setMaxAtlasSide(side);
        mAtlas = mBuilder->cacheTextureAndLayout(mLayout);
        mAtlasFailed = mAtlas == nullptr;
        ++mAtlasBuilds;
        // The atlas flag is raised here as well because a first atlas is built without anyone
        // having asked for it, and the steps below look at the flag.
        mRebuildFlags |= kRebuildLayout | kRebuildAtlas;
    }
    if (mAtlas == nullptr || mLayout.empty()) return false;

    // 5, 6. Fresh records, changed by every animator of every visible group.
    // Fresh records start unanimated, so a new atlas or layout evaluates the
    // animators again rather than drawing the text as if it had none.
    if (mRebuildFlags & (kRebuildAtlas | kRebuildLayout)) mRebuildFlags |= kRebuildValues;
    // One record per layout entry, made anew in each call and not carried over; when no rebuild is
    // due they go unused.
    std::vector<AnimationData> records(mLayout.size());
    bool valueChanged = visibilityChanged;
    if (mRebuildFlags & kRebuildValues) {
        const Color fill = colorOf(mBuilder->fontColor());
        const Color stroke = colorOf(mBuilder->strokeColor());
        for (TextAnimatorGroup* group : mGroups) {
            if (!group->isValid() || !group->isVisible()) continue;
            const float ratio = group->sizeRatio(mBuilder->fontSize());
            for (const auto& animator : group->animations()) {
                // All animators work on the same records in turn, so each one finds what those
                // before it left.
                const TextAnimator::Applied applied = animator->apply(records, ratio, fill, stroke);
                // An animator can still ask for a layout at this point, which is why placing has
                // to wait until the loop is done.
                if (applied.relayout) mRebuildFlags |= kRebuildLayout;
                if (applied.valueChanged) valueChanged = true;
            }
        }
    }

    // 7. Placing.
    if (mRebuildFlags & kRebuildLayout) mBuilder->layoutWithAnim(mLayout, records);

    // 8. The instance data.
    if ((mRebuildFlags & (kRebuildAtlas | kRebuildLayout)) || ((mRebuildFlags & kRebuildValues) && valueChanged)) {
        // A new atlas or layout always leads here. Values alone do so only if an animator changed
        // a record or a group appeared or vanished.
        buildVertexBuffer(records);
    }

    // 9.
    if (mTextRect.isEmpty()) return false;
    ++mFrameCounter;
    return true;
}

Rect TextSourceProvider::getTextRect() {
    const float x = std::floor(mTextRect.getLeft());
    const float y = std::floor(mTextRect.getTop());
    // Position and size are rounded separately: left −1.5 and width 10.2 become −2 and 11.
    return Rect(x, y, std::ceil(mTextRect.getSize().x), std::ceil(mTextRect.getSize().y));
}

Rect TextSourceProvider::getPureTextRectWithoutAnim() const {
    if (mBuilder == nullptr || mLayout.empty()) return Rect();
    // Laid out on a copy with unanimated records, so that mLayout keeps the animated places of the
    // current frame.
    std::vector<TextBuilder::LayoutData> layout = mLayout;
    mBuilder->layoutWithAnim(layout, std::vector<AnimationData>(layout.size()));
    // Starts from the first entry, which exists because an empty layout returned above; starting
    // from zeros would draw the origin into the box.
    float left = layout[0].placedRect.getLeft(), top = layout[0].placedRect.getTop();
    float right = layout[0].placedRect.getRight(), bottom = layout[0].placedRect.getBottom();
    for (const TextBuilder::LayoutData& d : layout) {
        left = std::min(left, d.placedRect.getLeft());
        top = std::min(top, d.placedRect.getTop());
        right = std::max(right, d.placedRect.getRight());
        bottom = std::max(bottom, d.placedRect.getBottom());
    }
    if (mBuilder->textDirection() == TextBuilder::kVertical) {
        // Turned by 90 degrees: (x, y) becomes (−y, x).
        const float x0 = -bottom, x1 = -top;
        // Example: left 10, top 20, right 40, bottom 120 gives x from −120 to −20 and y from 10,
        // so a box 100 wide and 30 high.
        return Rect(std::min(x0, x1), left, std::fabs(x1 - x0), right - left);
    }
    return Rect(left, top, right - left, bottom - top);
}

// The pixels of the glyph atlas, not a composed picture. They still belong to mAtlas, so the
// pointer ends with the next atlas build or with this object.
unsigned char* TextSourceProvider::getCurrentFrameData() { return mAtlas ? mAtlas->pixels : nullptr; }

} // namespace Core
} // namespace ZKVideoEngine
