#pragma once
// An animated GIF read once with giflib: frame delays, loop count and which
// canvases later frames return to. Composes any frame onto a full-size RGBA
// canvas (the logical screen, rows top first), drawing only what it must
// given what the canvas already shows. Used by one thread at a time.

#include <cstdint>

struct GifFileType;
struct GraphicsControlBlock;

class GifDecoder {
public:
    // Without readAllFrames only the header (screen size, colour map) is read
    // and frames must not be drawn.
    GifDecoder(const char* path, bool readAllFrames);
    virtual ~GifDecoder();
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    // Composes frame onto a canvas showing lastDrawn (-1: nothing meaningful),
    // stride pixels a row. Returns the delay in milliseconds of the frame
    // before it (cyclically).
    int drawFrame(int frame, uint32_t* canvas, int stride, int lastDrawn);
    int drawFrame(int frame, uint32_t* canvas, int lastDrawn);

    void savePreserveBuffer(uint32_t* canvas, int stride, int frame);
    void restorePreserveBuffer(uint32_t* canvas, int stride);

    // The file was opened (and, when asked, all of its frames read).
    bool hasFile() const { return gif != nullptr; }
    int screenWidth() const;
    int screenHeight() const;
    // 0 until all frames are read.
    int frameCount() const;
    // Milliseconds; 0 for a frame out of range.
    int delay(int frame) const;
    int getLoopCount() const { return loopCount; }
    uint32_t getBackgroundColor() const { return backgroundColor; }

private:
    void readFrames();
    // The frame's disposal mode, delay and transparent index (-1 for none).
    GraphicsControlBlock control(int frame) const;
    void clearRect(int frame, uint32_t* canvas, int stride) const;
    void drawImage(int frame, uint32_t* canvas, int stride) const;

    GifFileType* gif = nullptr;
    int loopCount = 0;
    uint32_t backgroundColor = 0;
    int* delays = nullptr;
    uint8_t* preserveFlags = nullptr;
    int* restoreFrom = nullptr;
    int preservedFrame = -1;
    uint32_t* preserveBuffer = nullptr;
};
