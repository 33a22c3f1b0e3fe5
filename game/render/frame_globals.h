// The frame driver's render globals (the frame state every frame routine is
// given) and the screen-effect record that the fade, the frame end, the
// capture task and the visibility test share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "game/render/draw/command_list.h"
#include "guest/kit.h"

namespace game::render {

// RenderGlobals, also called FrameRenderState.
inline constexpr GuestAddress kRenderGlobalsAddress = 0x825A82E0;
inline constexpr uint32_t kFrameTimeRingLength = 16;
inline constexpr uint32_t kFrameMarkWordCount = 15;
// Primitive objects of one buffer set (the batches of the command handlers).
inline constexpr uint32_t kBatchObjectCount = 3;

// One display-event record of the frame-time ring: the frame counters when
// the event came.
struct FrameStamp {
    be<uint32_t> a;  // +0x00  FrameCounterA
    be<uint32_t> b;  // +0x04  FrameCounterB
};
static_assert(sizeof(FrameStamp) == 8);

struct RenderGlobals {
    be<GuestAddress> device;                           // +0x000  RenderDeviceWrapper
    be<GuestAddress> bufferSets[2];                    // +0x004  first of three PrimitiveObjects each
    uint8_t currentSet;                                // +0x00C  0 or 1
    uint8_t pad_00D[3];                                // +0x00D
    be<int32_t> batchIndex;                            // +0x010  primitive object of the current batch
    be<int32_t> batchCount;                            // +0x014  vertices of the current batch
    be<uint16_t> frameWidth;                           // +0x018  pixels
    be<uint16_t> frameHeight;                          // +0x01A  pixels
    be<GuestAddress> captureTexture;                   // +0x01C  holder: its first word is a TextureObject
    uint8_t passOpen;                                  // +0x020  1 while a pass records
    uint8_t pad_021[3];                                // +0x021
    be<GuestAddress> mainTarget;                       // +0x024  RenderTargetObject
    be<GuestAddress> screenQuad;                       // +0x028  PrimitiveObject, four vertices
    be<GuestAddress> heldFrame;                        // +0x02C  TextureObject
    uint8_t targetBegun;                               // +0x030
    uint8_t deferBegin;                                // +0x031
    uint8_t pad_032[2];                                // +0x032
    be<float> lastMarkerTime;                          // +0x034  milliseconds
    be<float> stampListTime;                           // +0x038
    be<float> stampTimeA;                              // +0x03C
    be<float> stampTimeB;                              // +0x040
    FrameStamp frameTimeRing[kFrameTimeRingLength];    // +0x044  FrameStampHistory, oldest first
    be<uint32_t> frameMarkWords[kFrameMarkWordCount];  // +0x0C4
    uint8_t pad_100[0x144 - 0x100];                    // +0x100
    be<uint32_t> frameCounterA;                        // +0x144
    be<uint32_t> frameCounterB;                        // +0x148
    RenderCommandList commandList;                     // +0x14C
};
static_assert(offsetof(RenderGlobals, bufferSets) == 4);
static_assert(offsetof(RenderGlobals, currentSet) == 12);
static_assert(offsetof(RenderGlobals, batchIndex) == 16);
static_assert(offsetof(RenderGlobals, batchCount) == 20);
static_assert(offsetof(RenderGlobals, frameWidth) == 0x18);
static_assert(offsetof(RenderGlobals, frameHeight) == 0x1A);
static_assert(offsetof(RenderGlobals, captureTexture) == 28);
static_assert(offsetof(RenderGlobals, passOpen) == 32);
static_assert(offsetof(RenderGlobals, mainTarget) == 36);
static_assert(offsetof(RenderGlobals, screenQuad) == 40);
static_assert(offsetof(RenderGlobals, heldFrame) == 44);
static_assert(offsetof(RenderGlobals, targetBegun) == 48);
static_assert(offsetof(RenderGlobals, deferBegin) == 49);
static_assert(offsetof(RenderGlobals, lastMarkerTime) == 52);
static_assert(offsetof(RenderGlobals, stampTimeB) == 64);
static_assert(offsetof(RenderGlobals, frameTimeRing) == 68);
static_assert(offsetof(RenderGlobals, frameMarkWords) == 196);
static_assert(offsetof(RenderGlobals, frameCounterA) == 324);
static_assert(offsetof(RenderGlobals, frameCounterB) == 328);
static_assert(offsetof(RenderGlobals, commandList) == 332);
static_assert(kRenderGlobalsAddress + offsetof(RenderGlobals, commandList) == kRenderCommandListAddress);
static_assert(sizeof(RenderGlobals) == 332 + sizeof(RenderCommandList));

inline GuestPtr<RenderGlobals> RenderGlobalsBlock() { return GuestPtr<RenderGlobals>(kRenderGlobalsAddress); }

// ---- words shared with the display event ---------------------------------------------

// The display event runs on a thread of its own while the frame step runs:
// the frame counters, the frame-time ring and the display-event counts are
// reached word by word through these on both sides. There is no lock (the
// console takes none, and a frame may read a ring that moves under it), but
// no word is ever half written.
//
// The display event starts before the start-up has finished: the start-up
// hands it the words it follows (the device wrapper in the graphics root, the
// wrapper's event routine) with a release store, and the event reads them
// with acquire, so what the start-up wrote before them (the pad time state,
// the render globals) is all there when the event first runs.
template <typename T>
std::atomic_ref<T> SharedWord(T& field) {
    return std::atomic_ref<T>(field);
}
inline uint32_t LoadShared(be<uint32_t>& field, std::memory_order order = std::memory_order_relaxed) {
    return ByteSwap(SharedWord(field.raw).load(order));
}
inline void StoreShared(be<uint32_t>& field, uint32_t value, std::memory_order order = std::memory_order_relaxed) {
    SharedWord(field.raw).store(ByteSwap(value), order);
}
template <typename T>
GuestPtr<T> LoadShared(GuestPtr<T>& field, std::memory_order order = std::memory_order_relaxed) {
    static_assert(sizeof(GuestPtr<T>) == sizeof(uint32_t));
    return GuestPtr<T>(ByteSwap(std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&field)).load(order)));
}
template <typename T>
void StoreShared(GuestPtr<T>& field, GuestPtr<T> value, std::memory_order order = std::memory_order_relaxed) {
    static_assert(sizeof(GuestPtr<T>) == sizeof(uint32_t));
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&field)).store(ByteSwap(value.Address()), order);
}
inline uint8_t LoadShared(uint8_t& field) { return SharedWord(field).load(std::memory_order_relaxed); }
inline void StoreShared(uint8_t& field, uint8_t value) { SharedWord(field).store(value, std::memory_order_relaxed); }

// ---- the screen-effect record ------------------------------------------------------------

// The word that holds the screen-effect record (ScreenEffectPointerB; the
// fade reaches the same record through kScreenEffectPointerAddress of
// math_routines.h, ScreenEffectPointerA).
inline constexpr GuestAddress kScreenEffectWordAddress = 0x825A1EA4;
// Capture states.
inline constexpr uint8_t kCaptureIdle = 0;
inline constexpr uint8_t kCaptureRequested = 5;
inline constexpr uint8_t kCaptureDone = 255;

// Where no description places a field among the kept words, this record
// chooses: the fade's brightness, tint offsets and base follow the dim level,
// the skipped frame's clear colour follows them, the capture flag byte is the
// first of its seven (the capture state is +202: the screen probe reads it
// there as its busy byte, a capture pending while it is neither 0 nor 255),
// and the held-frame word is +324
// (the frame step latches the hold request there).
struct ScreenEffectState {
    be<uint32_t> leadingWords[4];   // +0x000
    be<uint32_t> word010;           // +0x010
    be<float> screenWidth;          // +0x014
    be<float> screenHeight;         // +0x018
    be<float> halfWidth;            // +0x01C
    be<float> halfHeight;           // +0x020
    be<float> float024[2];          // +0x024
    be<float> scaledFloat;          // +0x02C
    be<float> scaleSource;          // +0x030
    be<float> constantFloat;        // +0x034
    be<float> unitFloat;            // +0x038
    be<float> centreX;              // +0x03C
    be<float> centreY;              // +0x040
    be<uint32_t> word044[2];        // +0x044
    uint8_t screenScaleFlag;        // +0x04C  tested by IsScreenScaleOn
    uint8_t pad_04D[3];             // +0x04D
    be<float> fadeLevel;            // +0x050  the dim level
    be<float> brightness;           // +0x054
    be<float> clampedA;             // +0x058
    be<float> tintOffset[3];        // +0x05C  red, green, blue
    be<float> fadeBase;             // +0x068
    be<float> clearColour[4];       // +0x06C  of a skipped frame
    be<uint32_t> word07C[4];        // +0x07C
    be<float> colour[4];            // +0x08C  the fade's colour; alpha replaced by overlayAlpha
    be<uint32_t> colourClass;       // +0x09C  1 dark, 2 bright, 0 otherwise
    be<uint32_t> word0A0[3];        // +0x0A0
    be<float> float0AC[4];          // +0x0AC
    be<float> overlayAlpha;         // +0x0BC  the fade level
    uint8_t byte0C0[7];             // +0x0C0
    uint8_t colourClearRequest;     // +0x0C7  bit 7: clear a skipped frame's colour
    uint8_t depthClearRequest;      // +0x0C8  bit 7: and its depth
    uint8_t captureFlag;            // +0x0C9
    uint8_t captureState;           // +0x0CA  0 idle, 1 or 5 requested, 255 done; the probe's busy byte
    uint8_t byte0CB[5];             // +0x0CB
    be<uint32_t> captureTarget;     // +0x0D0  non-zero: a capture may be made
    be<uint32_t> word0D4;           // +0x0D4
    be<uint32_t> word0D8[2];        // +0x0D8
    be<uint16_t> stateBits;         // +0x0E0  the frame end shifts bits 0xC000 -> 0x3000 -> 0x0C00
    uint8_t pad_0E2[2];             // +0x0E2
    be<uint32_t> word0E4[3];        // +0x0E4
    be<float> clampedB;             // +0x0F0
    uint8_t byte0F4[9];             // +0x0F4
    uint8_t tintOverride;           // +0x0FD
    uint8_t byte0FE[0x144 - 0xFE];  // +0x0FE
    be<uint32_t> heldFrame;         // +0x144  non-zero while a held frame is shown
    be<uint32_t> testWidth;         // +0x148
    be<uint32_t> testHeight;        // +0x14C
    be<int32_t> testX;              // +0x150
    be<int32_t> testY;              // +0x154
    be<uint32_t> colourWord;        // +0x158
    be<uint32_t> testState;         // +0x15C  0 / 255 none; other: test this frame
    be<float> testDepth;            // +0x160
    uint8_t testQueries[2][8];      // +0x164  OcclusionQuery records
    uint8_t currentQuery;           // +0x174
    uint8_t pad_175[3];             // +0x175
};
static_assert(offsetof(ScreenEffectState, screenWidth) == 20);
static_assert(offsetof(ScreenEffectState, scaledFloat) == 44);
static_assert(offsetof(ScreenEffectState, centreX) == 60);
static_assert(offsetof(ScreenEffectState, screenScaleFlag) == 76);
static_assert(offsetof(ScreenEffectState, fadeLevel) == 80);
static_assert(offsetof(ScreenEffectState, clampedA) == 88);
static_assert(offsetof(ScreenEffectState, colour) == 140);
static_assert(offsetof(ScreenEffectState, float0AC) == 172);
static_assert(offsetof(ScreenEffectState, overlayAlpha) == 188);
static_assert(offsetof(ScreenEffectState, colourClearRequest) == 199);
static_assert(offsetof(ScreenEffectState, depthClearRequest) == 200);
static_assert(offsetof(ScreenEffectState, captureFlag) == 201 && offsetof(ScreenEffectState, captureState) == 202);
static_assert(offsetof(ScreenEffectState, captureTarget) == 208);
static_assert(offsetof(ScreenEffectState, stateBits) == 224);
static_assert(offsetof(ScreenEffectState, clampedB) == 240);
static_assert(offsetof(ScreenEffectState, tintOverride) == 253);
static_assert(offsetof(ScreenEffectState, heldFrame) == 324);
static_assert(offsetof(ScreenEffectState, testWidth) == 328);
static_assert(offsetof(ScreenEffectState, testHeight) == 332);
static_assert(offsetof(ScreenEffectState, testX) == 336);
static_assert(offsetof(ScreenEffectState, testY) == 340);
static_assert(offsetof(ScreenEffectState, testState) == 348);
static_assert(offsetof(ScreenEffectState, testDepth) == 352);
static_assert(offsetof(ScreenEffectState, testQueries) == 356);
static_assert(offsetof(ScreenEffectState, currentQuery) == 372);
static_assert(sizeof(ScreenEffectState) == 376);

inline GuestPtr<ScreenEffectState> ScreenEffect() {
    return GuestPtr<ScreenEffectState>(Load32(kScreenEffectWordAddress));
}

}  // namespace game::render
