#pragma once
// The programs of the super mosaic, one per combination of block shape,
// transition kind and feather, built the first time a combination is drawn
// and kept for the effect's life.

#include "engine/render/PassProgram.h"

#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

struct MosaicRenderParam {
    int shapeType = 1;
    int transitionType = 1;
    bool feather = false;
    bool operator==(const MosaicRenderParam& o) const {
        return shapeType == o.shapeType && transitionType == o.transitionType && feather == o.feather;
    }
};

class MosaicShaderManager {
public:
    MosaicShaderManager() = default;
    ~MosaicShaderManager();
    MosaicShaderManager(const MosaicShaderManager&) = delete;
    MosaicShaderManager& operator=(const MosaicShaderManager&) = delete;

    // The program of a key; an entry of that key without a program gets
    // one, so the list holds each key once.
    PassProgram* getShader(const MosaicRenderParam& key);
    static PassProgram* createShader(const MosaicRenderParam& key);
    void purgeAllShaders();
    size_t size() const { return mEntries.size(); }

private:
    std::vector<std::pair<MosaicRenderParam, PassProgram*>> mEntries;
};

} // namespace Core
} // namespace ZKVideoEngine
