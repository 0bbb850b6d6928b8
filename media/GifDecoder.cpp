/*
 * Builds full canvases from a GIF's saved images by replaying frames in order over what earlier
 * ones left behind. The constructor opens the file, checks the screen size and, when asked, reads
 * all images and has readFrames fill per-frame tables of delays, canvases to keep and canvases to
 * return to. drawFrame picks from these tables where the replay must start, then at each step
 * disposes of the previous frame, saves the canvas if a later frame returns to it, and draws. One
 * saved canvas and its frame number outlive each call, so playback in order can continue without
 * starting over.
 */
#include "media/GifDecoder.h"

#include "core/FileManager.h"
#include "core/Log.h"
#include "core/PixelBufferSize.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// A canvas pixel from its bytes in memory order: red, green, blue, alpha.
uint32_t packRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Copying the bytes keeps their order in memory on any byte order; opaque red is stored as
    // 255, 0, 0, 255, which a little-endian CPU reads as 0xFF0000FF.
    const uint8_t bytes[4] = {r, g, b, a};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof(pixel));
    return pixel;
}

// True for frames whose own pixels are gone before the next one is shown. Such a frame never
// becomes a canvas to return to, and a replay passing over it need not draw it.
bool isRestoring(int disposal) { return disposal == DISPOSE_BACKGROUND || disposal == DISPOSE_PREVIOUS; }

// Clears the caller's pointer too, so the destructor can call this again after a failed load and
// hasFile() turns false.
void closeGif(GifFileType*& gif) {
    int error = 0;
    if (gif != nullptr) DGifCloseFile(gif, &error);
    gif = nullptr;
}

} // namespace

GifDecoder::GifDecoder(const char* path, bool readAllFrames) {
    int error = 0;
    // Only a regular file: a named pipe in its place would block the open.
    const int fd = path != nullptr ? ZKVideoEngine::Core::FileManager::openRegularFile(path) : -1;
    if (path != nullptr && fd < 0 && ZKVideoEngine::Core::FileManager::exist(path)) {
        androidLogE("Not a regular file: %s", path);
    }
    // giflib closes the descriptor, also when it cannot read the file.
    gif = fd >= 0 ? DGifOpenFileHandle(fd, &error) : nullptr;
    if (gif == nullptr) {
        androidLogE("Gif load failed");
        return;
    }
    // The screen size decides every canvas; a header asking for more than
    // can be shown is refused rather than allocated short.
    size_t bytes = 0;
    if (!ZKVideoEngine::Core::PixelBufferBytes(gif->SWidth, gif->SHeight, 4, bytes)) {
        androidLogE("Gif screen size refused: %d x %d", gif->SWidth, gif->SHeight);
        closeGif(gif);
        return;
    }
    // Here delays stays null, so frameCount() is 0 and drawFrame returns before touching any
    // image.
    if (!readAllFrames) return;
    if (DGifSlurp(gif) != GIF_OK) {
        closeGif(gif);
        androidLogE("Gif slurp failed");
        return;
    }
    // readFrames asks for the control block of frame 0, and drawFrame takes a remainder by the
    // frame count, so at least one image must exist.
    if (gif->ImageCount <= 0 || gif->SavedImages == nullptr) {
        closeGif(gif);
        androidLogE("Gif has no frame");
        return;
    }
    readFrames();
}

GifDecoder::~GifDecoder() {
    closeGif(gif);
    delete[] delays;
    delete[] preserveFlags;
    delete[] restoreFrom;
    delete[] preserveBuffer;
}

void GifDecoder::readFrames() {
    const int n = gif->ImageCount;
    delays = new int[n];
    preserveFlags = new uint8_t[n];
    restoreFrom = new int[n];
    // The latest frame so far that stays on the canvas. With disposals keep, previous, previous,
    // frames 1 and 2 both get restoreFrom 0, and only preserveFlags[0] is set.
    int keep = -1;
    for (int i = 0; i < n; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int k = 0; k + 1 < image.ExtensionBlockCount; ++k) {
            const ExtensionBlock& app = image.ExtensionBlocks[k];
            const ExtensionBlock& data = image.ExtensionBlocks[k + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
                data.ByteCount == 3 && data.Bytes[0] == 1) {
                // The count is stored low byte first: bytes 1, 5, 1 give 5 + 256 = 261. Without
                // this block loopCount stays 0.
                loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        const GraphicsControlBlock gcb = control(i);
        const int disposal = gcb.DisposalMode;
        // GIF delays are in hundredths of a second, so 7 becomes 70 ms.
        delays[i] = gcb.DelayTime * 10;
        preserveFlags[i] = 0;
        restoreFrom[i] = -1;
        if (disposal == DISPOSE_PREVIOUS && keep >= 0) {
            preserveFlags[keep] = 1;
            restoreFrom[i] = keep;
        }
        if (!isRestoring(disposal)) keep = i;
    }

    const int transparent = control(0).TransparentColor;
    const ColorMapObject* map = gif->SColorMap;
    // The background colour is used only when frame 0 has no transparent index and the colour
    // index lies inside the global map; otherwise the canvas starts as 0, fully transparent.
    if (map != nullptr && map->Colors != nullptr && transparent < 0 && gif->SBackGroundColor >= 0 &&
        gif->SBackGroundColor < map->ColorCount) {
        const GifColorType& c = map->Colors[gif->SBackGroundColor];
        backgroundColor = packRgba(c.Red, c.Green, c.Blue, 255);
    }
}

int GifDecoder::screenWidth() const { return gif != nullptr ? gif->SWidth : 0; }

int GifDecoder::screenHeight() const { return gif != nullptr ? gif->SHeight : 0; }

int GifDecoder::frameCount() const { return gif != nullptr && delays != nullptr ? gif->ImageCount : 0; }

int GifDecoder::delay(int frame) const { return frame >= 0 && frame < frameCount() ? delays[frame] : 0; }

GraphicsControlBlock GifDecoder::control(int frame) const {
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, frame, &gcb) != GIF_OK) {
        // A frame without graphics control: shown until the next, opaque, no delay.
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    return gcb;
}

int GifDecoder::drawFrame(int frame, uint32_t* canvas, int lastDrawn) {
    return drawFrame(frame, canvas, screenWidth(), lastDrawn);
}

int GifDecoder::drawFrame(int frame, uint32_t* canvas, int stride, int lastDrawn) {
    const int n = frameCount();
    if (n == 0 || canvas == nullptr || frame < 0 || frame >= n || stride < gif->SWidth) return 0;
    if (lastDrawn >= n) lastDrawn = -1;

    // When lastDrawn is frame or later, the replay loop runs zero times and the canvas stays as it
    // is, so going back to an earlier frame takes a lastDrawn of -1.
    int first = lastDrawn < 0 ? 0 : lastDrawn + 1;
    for (int i = std::max(lastDrawn, 0); i < frame; ++i) {
        // The canvas a frame returns to is not at hand: compose from the start.
        if (restoreFrom[i] >= 0 && restoreFrom[i] != preservedFrame) first = 0;
    }

    for (int j = first; j <= frame; ++j) {
        if (j == 0) {
            for (int y = 0; y < gif->SHeight; ++y) {
                // Only the screen's width is filled, leaving any padding at the end of a row
                // untouched. The size_t cast keeps the row offset from overflowing int.
                std::fill_n(canvas + static_cast<size_t>(y) * stride, gif->SWidth, backgroundColor);
            }
        } else {
            const int p = j - 1;
            const int disposal = control(p).DisposalMode;
            const int ownTransparent = control(j).TransparentColor;
            if (isRestoring(disposal)) {
                const GifImageDesc& prev = gif->SavedImages[p].ImageDesc;
                const GifImageDesc& cur = gif->SavedImages[j].ImageDesc;
                // An opaque frame covering the disposed one hides the disposal.
                const bool covered = ownTransparent < 0 && cur.Left <= prev.Left && cur.Top <= prev.Top &&
                                     cur.Left + cur.Width >= prev.Left + prev.Width &&
                                     cur.Top + cur.Height >= prev.Top + prev.Height;
                if (!covered) {
                    if (disposal == DISPOSE_PREVIOUS) {
                        restorePreserveBuffer(canvas, stride);
                    } else {
                        clearRect(p, canvas, stride);
                    }
                }
            }
            // This must come before frame j is drawn, while the canvas still shows p. A flagged p
            // is never a restoring frame, so no disposal has altered the canvas in this step.
            if (preserveFlags[p]) savePreserveBuffer(canvas, stride, p);
        }
        // Frames passed over on the way are skipped if their pixels would be removed anyway; the
        // requested frame is always drawn.
        if (j == frame || !isRestoring(control(j).DisposalMode)) drawImage(j, canvas, stride);
    }
    // Adding n keeps the index from going negative: with 4 frames, frame 0 gives 3, the last
    // frame, and frame 2 gives 1.
    return delays[(frame + n - 1) % n];
}

void GifDecoder::clearRect(int frame, uint32_t* canvas, int stride) const {
    const GifImageDesc& d = gif->SavedImages[frame].ImageDesc;
    const int left = std::max(d.Left, 0);
    const int top = std::max(d.Top, 0);
    const int right = std::min(d.Left + d.Width, gif->SWidth);
    const int bottom = std::min(d.Top + d.Height, gif->SHeight);
    // std::fill needs its start not to lie past its end, so a rectangle wholly beside the screen
    // leaves here. One wholly above or below just gives an empty loop.
    if (right <= left) return;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = canvas + static_cast<size_t>(y) * stride;
        std::fill(row + left, row + right, 0u);
    }
}

void GifDecoder::drawImage(int frame, uint32_t* canvas, int stride) const {
    const SavedImage& image = gif->SavedImages[frame];
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own colour map takes precedence over the global one.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || image.RasterBits == nullptr) return;
    const int transparent = control(frame).TransparentColor;
    // A rectangle reaching past the screen is clipped to it.
    const int columns = std::min(d.Width, gif->SWidth - d.Left);
    const int rows = std::min(d.Height, gif->SHeight - d.Top);
    if (d.Left < 0 || d.Top < 0 || columns <= 0 || rows <= 0) return;
    for (int y = 0; y < rows; ++y) {
        // Source rows advance by the full image width, even when clipped: an image 20 wide at
        // column 90 of a 100-wide screen draws 10 pixels a row but still steps 20.
        const GifByteType* src = image.RasterBits + static_cast<size_t>(y) * d.Width;
        uint32_t* dst = canvas + static_cast<size_t>(d.Top + y) * stride + d.Left;
        for (int x = 0; x < columns; ++x) {
            const int index = src[x];
            // Skipped pixels keep what the canvas already shows. A transparent index of -1 matches
            // no pixel, since indices are unsigned bytes.
            if (index == transparent || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            dst[x] = packRgba(c.Red, c.Green, c.Blue, 255);
        }
    }
}

void GifDecoder::savePreserveBuffer(uint32_t* canvas, int stride, int frame) {
    // A canvas already held for this frame is not copied again, which spares the work on every
    // later loop of the animation.
    if (preservedFrame == frame || gif == nullptr || canvas == nullptr) return;
    preservedFrame = frame;
    const size_t pixels = static_cast<size_t>(gif->SWidth) * gif->SHeight;
    // Allocated at the first save and reused until the destructor. Rows are packed at screen
    // width, so saving and restoring may use canvases of different strides.
    if (preserveBuffer == nullptr) preserveBuffer = new uint32_t[pixels]();
    for (int y = 0; y < gif->SHeight; ++y) {
        std::memcpy(preserveBuffer + static_cast<size_t>(y) * gif->SWidth, canvas + static_cast<size_t>(y) * stride,
                    sizeof(uint32_t) * gif->SWidth);
    }
}

void GifDecoder::restorePreserveBuffer(uint32_t* canvas, int stride) {
    // With nothing saved yet, the canvas is left unchanged.
    if (preserveBuffer == nullptr) {
        androidLogE("Preserve buffer not allocated! ah!");
        return;
    }
    for (int y = 0; y < gif->SHeight; ++y) {
        std::memcpy(canvas + static_cast<size_t>(y) * stride, preserveBuffer + static_cast<size_t>(y) * gif->SWidth,
                    sizeof(uint32_t) * gif->SWidth);
    }
}
