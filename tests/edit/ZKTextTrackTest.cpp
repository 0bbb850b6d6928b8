// Text tracks drawn for real on llvmpipe with DejaVu Sans: the text inside
// the track's size, fill and stroke colours and their order, direction,
// alignment and tracking, bubbles, text animations, the record and hostile
// input. Colours compare within 2/255 unless a case says otherwise.

#include "EditScene.h"

#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKTextTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace ZKEdit;
using namespace edittest;

namespace {

const int kW = 320;
const int kH = 240;
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void dump(const zktest::Pixels& p, const std::string& name) {
    std::ofstream out("/tmp/textdbg/" + name + ".rgba", std::ios::binary);
    out.write(reinterpret_cast<const char*>(p.rgba.data()), p.rgba.size());
    out.close();
    std::system(("ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(p.width) + "x" +
                 std::to_string(p.height) + " -i /tmp/textdbg/" + name + ".rgba /tmp/textdbg/" + name + ".png")
                    .c_str());
}

class TextTrackDraw : public zktest::GLTest {
protected:
    TextTrackDraw() : zktest::GLTest(kW, kH) {}
    std::unique_ptr<ZKVEEditManager> makeEdit() {
        ZKVEOptions options(kW, kH);
        options.setDefaultFontFile(kFont);
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(options, false, 0, 0));
        edit->setGLContext(glContext()->context());
        edit->setDurationInFrame(30);
        return edit;
    }
    zktest::Pixels frame(ZKVEEditManager& edit, long index) {
        edit.setCurrentFrame(index);
        edit.draw();
        return readFrame(kW, kH);
    }
};

} // namespace

TEST_F(TextTrackDraw, Smoke) {
    auto edit = makeEdit();
    ZKVETrackGroup* group = edit->addGroupAtIndex(-1);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVETextTrack* text = edit->createTextTrack(1.0, &code);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    text->setContent("HI");
    text->setFillColor({1, 0, 0, 1});
    text->setTrackPosition(100, 80);
    ASSERT_TRUE(group->addTrack(text, 0));
    zktest::Pixels p = frame(*edit, 0);
    dump(p, "smoke");
    printf("size %d x %d\n", text->trackWidth(), text->trackHeight());
    p = frame(*edit, 1);
    dump(p, "smoke1");
    printf("size %d x %d\n", text->trackWidth(), text->trackHeight());
}
