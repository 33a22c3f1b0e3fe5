// The recording device's own state, shared by the stand-in's sources (not
// for callers: they use d3d.h).
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

#include "standins/graphics/d3d.h"

namespace d3d::detail {

struct Recorder {
    GuestAddress device = 0;
    Mirrors state{};
    std::vector<Call> log;
    uint64_t dropped = 0;
    uint64_t sequence = 0;
    bool keepRecords = true;  // KeepRecords
    std::vector<DrawRecord> draws;
    // Records emptied by ClearRecords, their buffers kept for the next draws,
    // so that a long run of frames records without allocating.
    std::vector<DrawRecord> spareDraws;
    uint64_t droppedDraws = 0;
    uint32_t doubleReleases = 0;
    uint32_t refused = 0;
    bool failCreate = false;
    bool failRingBuffer = false;
    bool failSurface = false;
    std::optional<uint8_t> resolvePattern;
    std::vector<ResolveRecord> resolves;
    uint32_t queryCount = 0;
    bool queryNotReady = false;
    // Records the stand-in allocated itself (surfaces, queries): freed when
    // their last reference goes. Freed ones are remembered so a further
    // release is reported, not followed.
    std::vector<GuestAddress> owned;
    std::vector<GuestAddress> released;
    // The open inline draw, if any.
    struct InlineDraw {
        bool open = false, indexed = false;
        uint32_t type = 0, vertexCount = 0, stride = 0, indexCount = 0, indexFormat = 0;
        int32_t baseVertex = 0;
        GuestAddress area = 0;
    } inlineDraw;
    bool failBeginInline = false;
    uint32_t boundLocks = 0;
    // A surface's pixels. A clear only notes its colour (`uniform`); the
    // words are filled when the store is handed out (PixelsOf), so a frame
    // that nobody reads the pixels of costs no fill of the whole target.
    struct SurfacePixels {
        PixelStore store;
        bool uniform = false;
        uint32_t colour = 0;  // every pixel's 0xAARRGGBB word while `uniform`
    };
    std::map<GuestAddress, SurfacePixels> pixels;
    // One destination row of a one-colour resolve, kept for the next ones.
    std::vector<uint8_t> resolveRow;
    // The watch of guest writes the resolves ask (see SetWriteWatch), and
    // the one-colour fills found or made in place lately, each with the
    // watch's mark of that moment.
    WriteWatch* writeWatch = nullptr;
    struct KnownFill {
        GuestAddress first = 0;  // the first byte of the first row
        uint32_t rowPitch = 0, rowBytes = 0, rows = 0;
        uint32_t texel = 0;  // as it lies in guest memory
        uint64_t mark = 0;   // 0: none
        // The last resolve into the rows found them holding the colour (it
        // wrote none of them): a fill that repeats, worth watching.
        bool steady = false;
    };
    static constexpr size_t kKnownFills = 4;
    KnownFill knownFills[kKnownFills] = {};
    size_t nextKnownFill = 0;
    uint32_t liveConstantTables = 0;
};

Recorder& R();
void Record(const char* name, std::initializer_list<uint64_t> args);
// False (and the call refused) for a null device.
bool DeviceOk(GuestAddress device, const char* name);
uint64_t FloatBits(float f);

}  // namespace d3d::detail
