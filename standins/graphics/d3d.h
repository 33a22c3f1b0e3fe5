// The recording graphics device: the console's Direct3D operations that the
// game's graphics layer calls, kept as a log and as mirrors of the state the
// game set, so that tests (and the program) can see what was asked of the GPU.
// Nothing is drawn. One device exists at a time; every operation takes it
// first, as the game passes it.
//
// The device record (guest memory, zeroed, kDeviceRecordSize bytes) holds
// what the game's code reads and writes directly:
//   +0    64-bit vertex-constant dirty mask (constant group g is bit 63 - g)
//   +8    64-bit pixel-constant dirty mask
//   +24   64-bit fetch-constant dirty mask (sampler s is bit 63 - (32 + s))
//   +256  sampler fetch constants, kFetchConstantSize bytes per sampler
//   +1920 vertex constants, 16 bytes per register r (r < 256)
//   +6016 pixel constants, 16 bytes per register r (r < 256)
// Each draw records the dirty registers and clears the three masks.
//
// Null handles (a null device, texture, surface or buffer where one is
// expected) are logged and never followed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "guest/memory.h"

namespace d3d {

using guest::GuestAddress;

inline constexpr uint32_t kDeviceRecordSize = 10112;
inline constexpr uint32_t kVertexDirtyOffset = 0;
inline constexpr uint32_t kPixelDirtyOffset = 8;
inline constexpr uint32_t kFetchDirtyOffset = 24;
inline constexpr uint32_t kFetchConstantsOffset = 256;
inline constexpr uint32_t kFetchConstantSize = 24;
inline constexpr uint32_t kVertexConstantsOffset = 1920;
inline constexpr uint32_t kPixelConstantsOffset = 6016;
inline constexpr uint32_t kConstantRegisters = 256;
inline constexpr uint32_t kSamplerCount = 32;
inline constexpr uint32_t kStreamCount = 5;
inline constexpr uint32_t kRenderTargetCount = 4;

// A sampler's fetch constant (guest memory, big-endian words):
//   +0 clamp U, +4 clamp V, +8 clamp W (GPU clamp codes 0..7), +12 mip
//   filter (0..3), +16 border-colour field (0 or 1), +20 min/mag/anisotropy
//   as set through the sampler operations (bytes: min, mag, anisotropy, 0).

// Status results.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kErrorOutOfMemory = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t kErrorInvalidCall = static_cast<int32_t>(0x8876086C);

// ---- device ----------------------------------------------------------------------------

// Creates the device record and stores its address at `deviceOut`; a
// negative result (and 0 stored) when creation was made to fail or while a
// device exists already.
int32_t D3DCreateDevice(uint32_t adapter, uint32_t deviceType, GuestAddress focusWindow, uint32_t behaviourFlags,
                        GuestAddress presentParameters, GuestAddress deviceOut);
// Installs the command buffer described by the 24-byte record (flags,
// primary size, primary address, secondary size, secondary address, segment
// count); negative when made to fail.
int32_t D3DSetRingBufferParameters(GuestAddress device, GuestAddress parameters);
void D3DSetCallbackA(GuestAddress device, uint32_t flags, GuestAddress routine);
void D3DSetCallbackB(GuestAddress device, GuestAddress routine);
void D3DBlockUntilIdle(GuestAddress device);
// Releases the device record; the device is gone afterwards.
void D3DReleaseDevice(GuestAddress device);

// ---- render states ---------------------------------------------------------------------

void D3DSetRenderState(GuestAddress device, uint32_t state, uint32_t value);
void D3DSetCullMode(GuestAddress device, uint32_t mode);
void D3DSetFillMode(GuestAddress device, uint32_t mode);
void D3DSetZEnable(GuestAddress device, uint32_t enable);
void D3DSetZWriteEnable(GuestAddress device, uint32_t enable);
void D3DSetZFunc(GuestAddress device, uint32_t function);
void D3DSetAlphaFunc(GuestAddress device, uint32_t function);
void D3DSetAlphaRef(GuestAddress device, uint32_t reference);
void D3DSetBlendOp(GuestAddress device, uint32_t operation);
void D3DSetBlendOpAlpha(GuestAddress device, uint32_t operation);
void D3DSetSrcBlend(GuestAddress device, uint32_t factor);
void D3DSetDestBlend(GuestAddress device, uint32_t factor);
void D3DSetSrcBlendAlpha(GuestAddress device, uint32_t factor);
void D3DSetDestBlendAlpha(GuestAddress device, uint32_t factor);
void D3DSetSeparateAlphaBlendEnable(GuestAddress device, uint32_t enable);
void D3DSetColorWriteMask(GuestAddress device, uint32_t mask);
void D3DSetStencilFunc(GuestAddress device, uint32_t function);
void D3DSetStencilFail(GuestAddress device, uint32_t operation);
void D3DSetStencilZFail(GuestAddress device, uint32_t operation);
void D3DSetStencilPass(GuestAddress device, uint32_t operation);
void D3DSetStencilRef(GuestAddress device, uint32_t reference);
void D3DSetStencilMask(GuestAddress device, uint32_t mask);
void D3DSetStencilWriteMask(GuestAddress device, uint32_t mask);
void D3DSetDepthBias(GuestAddress device, float bias);
void D3DSetSlopeScaleDepthBias(GuestAddress device, float scale);
void D3DSetPrimitiveResetEnable(GuestAddress device, uint32_t enable);
void D3DSetPrimitiveResetIndex(GuestAddress device, uint32_t index);
void D3DSetRasterModeBit(GuestAddress device, uint32_t value);
// `viewport`: the 24-byte record {x, y, width, height (words), minimum and
// maximum depth (floats)}.
void D3DSetViewport(GuestAddress device, GuestAddress viewport);
// `rect`: the 16-byte record {left, top, right, bottom}.
void D3DSetScissorRect(GuestAddress device, GuestAddress rect);
void D3DSetPresentInterval(GuestAddress device, uint32_t interval);
// The one Boolean device state the movie service saves around a movie frame (0 or 1).
void D3DSetDeviceStateBit(GuestAddress device, uint32_t value);
uint32_t D3DGetDeviceStateBit(GuestAddress device);

// ---- textures and samplers -------------------------------------------------------------

void D3DSetTexture(GuestAddress device, uint32_t sampler, GuestAddress texture);
void D3DSetSamplerMinFilter(GuestAddress device, uint32_t sampler, uint32_t filter);
void D3DSetSamplerMagFilter(GuestAddress device, uint32_t sampler, uint32_t filter);
void D3DSetSamplerMaxAnisotropy(GuestAddress device, uint32_t sampler, uint32_t anisotropy);
// The fetch-constant fields the game writes directly; each marks the
// sampler's fetch constant dirty.
void D3DSetSamplerClamp(GuestAddress device, uint32_t sampler, uint32_t u, uint32_t v, uint32_t w);
void D3DSetSamplerMipFilter(GuestAddress device, uint32_t sampler, uint32_t filter);
void D3DSetSamplerBorder(GuestAddress device, uint32_t sampler, uint32_t border);
// Whether the resource is set on the device now: a texture on a sampler, a
// stream's buffer, the indices, a render target or the depth-stencil surface.
uint32_t D3DIsResourceBound(GuestAddress resource, GuestAddress device);
// Drops one reference; a release of a resource already at zero is reported
// and changes nothing. The result is the count left.
uint32_t D3DResourceRelease(GuestAddress resource);

// ---- resources --------------------------------------------------------------------------
//
// Every resource header starts alike (guest memory, big-endian words):
//   +0 resource type, +4 reference count, +8 fence (non-zero while the GPU
//   still uses the resource: D3DIsResourceBusy answers it; tests set it),
//   +12 usage, +16 base address of the resource's memory.
// Texture headers (52 bytes, filled by the XGraphics initialisers) go on:
//   +20 address of the levels after the first (0 when it has one level),
//   +24 format word, +28 width, +32 height, +36 depth (6 faces for a cube),
//   +40 level count, +44 row pitch of level 0 in bytes, +48 bytes per texel
//   block.
// Texels are stored linearly, level after level, each row padded to a
// multiple of 32 bytes; block-compressed formats count rows of 4 x 4 blocks.
// Surfaces (52 bytes, made by D3DCreateSurface) go on: +20 width, +24 height,
//   +28 frame-memory base in tiles, +32 format, +36 multisample type, +40
//   tile count, +44 hierarchical-depth base, +48 colour exponent bias.
// Vertex buffers (32 bytes, XGSetVertexBufferHeader): +20 size in bytes, +24
//   pool, +28 offset.
// Index buffers (32 bytes, XGSetIndexBufferHeader): +20 size in bytes, +24
//   index format (kIndexFormat16 or kIndexFormat32), +28 pool.
// Queries (52 bytes, D3DCreateQueryTiled): +20 query type, +24 tile slots,
//   +28 state (0 made, 1 begun, 2 ended).
inline constexpr uint32_t kHeaderType = 0;
inline constexpr uint32_t kHeaderRefCount = 4;
inline constexpr uint32_t kHeaderFence = 8;
inline constexpr uint32_t kHeaderUsage = 12;
inline constexpr uint32_t kHeaderBase = 16;
inline constexpr uint32_t kTextureMipBase = 20;
inline constexpr uint32_t kTextureFormat = 24;
inline constexpr uint32_t kTextureWidth = 28;
inline constexpr uint32_t kTextureHeight = 32;
inline constexpr uint32_t kTextureDepth = 36;
inline constexpr uint32_t kTextureLevels = 40;
inline constexpr uint32_t kTexturePitch = 44;
inline constexpr uint32_t kTextureBlockBytes = 48;
inline constexpr uint32_t kTextureHeaderSize = 52;
inline constexpr uint32_t kSurfaceBase = 28;
inline constexpr uint32_t kSurfaceTiles = 40;
inline constexpr uint32_t kVertexBufferSize = 20;
inline constexpr uint32_t kVertexBufferHeaderSize = 32;
inline constexpr uint32_t kIndexBufferSize = 20;
inline constexpr uint32_t kIndexBufferFormat = 24;
inline constexpr uint32_t kIndexFormat16 = 1;
inline constexpr uint32_t kIndexFormat32 = 6;

inline constexpr uint32_t kResourceSurface = 1;
inline constexpr uint32_t kResourceTexture = 3;
inline constexpr uint32_t kResourceVertexBuffer = 6;
inline constexpr uint32_t kResourceIndexBuffer = 7;
inline constexpr uint32_t kResourceQuery = 8;
inline constexpr uint32_t kResourceVolume = 17;
inline constexpr uint32_t kResourceCube = 18;
inline constexpr uint32_t kResourceLine = 20;

// Frame memory comes in tiles of 80 x 16 samples: a surface takes
// ceil(width / 80) x ceil(height / 16) tiles times 1, 2 or 4 for the
// multisample types 0, 1 and 2 (other types count as 0), times 2 for texel
// blocks of 8 bytes or more.
uint32_t D3DGetSurfaceTileCount(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample);
// A new surface with one reference, or 0 (made to fail, or a zero size).
// `parameters`: 0, or {frame-memory base, hierarchical-depth base, colour
// exponent bias}.
GuestAddress D3DCreateSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                              GuestAddress parameters);

uint32_t D3DGetLevelCount(GuestAddress resource);
uint32_t D3DGetResourceType(GuestAddress resource);
// Level description (32 bytes): +0 format, +4 resource type, +8 usage, +12
// width, +16 height, +20 depth, +24 row pitch, +28 level size in bytes.
void D3DGetTextureLevelDesc(GuestAddress texture, uint32_t level, GuestAddress desc);
void D3DGetVolumeLevelDesc(GuestAddress volume, uint32_t level, GuestAddress desc);
// Locked rectangle (8 bytes): {row pitch, address of the rectangle's first
// texel}; `rect` 0 for the whole level. A level past the last locks nothing
// (both words 0).
void D3DLockTextureRect(GuestAddress texture, uint32_t level, GuestAddress lockedOut, GuestAddress rect,
                        uint32_t flags);
// Locked box (12 bytes): {row pitch, slice pitch, address}; `box` 0 for the
// whole level.
void D3DLockVolumeBox(GuestAddress volume, uint32_t level, GuestAddress lockedOut, GuestAddress box, uint32_t flags);
// Ends a CPU write into the resource's memory.
void D3DMapResourceRange(GuestAddress resource, uint32_t flags);
uint32_t D3DIsResourceBusy(GuestAddress resource);
// The buffer's memory from `offset` (0 for a null buffer).
GuestAddress D3DLockVertexBuffer(GuestAddress buffer, uint32_t offset, uint32_t size, uint32_t flags);
void D3DUnlockVertexBuffer(GuestAddress buffer);
// The index buffer's memory from `offset` (0 for a null buffer).
GuestAddress D3DLockIndexBuffer(GuestAddress buffer, uint32_t offset, uint32_t size, uint32_t flags);
void D3DUnlockIndexBuffer(GuestAddress buffer);
// Locks of a vertex or index buffer that was still set on the device at the
// time (the caller should have taken it off first).
uint32_t LocksOfBoundBuffers();
// Vertex elements are 12 bytes {stream (16 bits), offset (16 bits), type,
// method, usage, usage index, 0}, ended by an element of stream 0xFF. A
// declaration is a 16-byte header {type 0x10, references, element count,
// stride} followed by the elements, end element included. Lists without an
// end within 64 elements are refused (size 0).
uint32_t D3DGetVertexDeclarationSize(GuestAddress elements);
void D3DCreateVertexDeclarationInPlace(GuestAddress elements, GuestAddress declaration);
inline constexpr uint32_t kMaxVertexElements = 64;

// Frame memory into a texture level: logged; with a pattern set
// (SetResolvePattern) the destination level is filled with it.
void D3DResolve(GuestAddress device, uint32_t flags, GuestAddress sourceRect, GuestAddress destination,
                GuestAddress destinationPoint, uint32_t level, uint32_t slice, GuestAddress clearColour,
                float clearDepth, uint32_t clearStencil, GuestAddress parameters);
void D3DBeginTiling(GuestAddress device, uint32_t flags, uint32_t count, GuestAddress rects, GuestAddress clearColour,
                    float clearDepth, uint32_t clearStencil);
void D3DEndTiling(GuestAddress device, uint32_t flags, GuestAddress rects, GuestAddress texture,
                  GuestAddress clearColour, float clearDepth, uint32_t clearStencil, GuestAddress parameters);
void D3DSetTilePredication(GuestAddress device, uint32_t predication);
void D3DTilingStepA(GuestAddress device, uint32_t value);
void D3DTilingStepB(GuestAddress device);
void D3DTiledMultisampleStep(GuestAddress device, uint32_t value);

// Occlusion queries over `tiles` slots (at least 1).
GuestAddress D3DCreateQueryTiled(GuestAddress device, uint32_t type, uint32_t tiles);
// 2 begins, 1 ends.
void D3DQueryIssue(GuestAddress query, uint32_t flags);
// Writes the pixel count (the programmed count, SetQueryResult) to `data`
// when `size` is at least 4 and answers 0; answers 1 and writes nothing
// while the query is not ready (SetQueryNotReady) or not ended.
int32_t D3DQueryGetData(GuestAddress query, GuestAddress data, uint32_t size, uint32_t flags);
uint32_t D3DQueryRelease(GuestAddress query);

// ---- geometry --------------------------------------------------------------------------

void D3DSetStreamSource(GuestAddress device, uint32_t stream, GuestAddress buffer, uint32_t offset, uint32_t stride);
// The console's inline form, which also names the dirty-mask group of the
// streams it changes: logged with the mask, mirrored as D3DSetStreamSource.
void D3DSetStreamSourceMasked(GuestAddress device, uint32_t stream, GuestAddress buffer, uint32_t offset,
                              uint32_t stride, uint32_t dirtyMask);
// The buffer set as stream `stream` (0 for none or a stream past the last).
GuestAddress D3DGetStreamSource(GuestAddress device, uint32_t stream);
void D3DSetIndices(GuestAddress device, GuestAddress buffer);
void D3DSetVertexDeclaration(GuestAddress device, GuestAddress declaration);
GuestAddress D3DGetVertexDeclaration(GuestAddress device);
// Draws from the streams: records the draw (see DrawRecord).
void D3DDrawVertices(GuestAddress device, uint32_t primitiveType, uint32_t startVertex, uint32_t vertexCount);
// Draws vertices passed inline.
void D3DDrawVerticesUP(GuestAddress device, uint32_t primitiveType, uint32_t vertexCount, GuestAddress data,
                       uint32_t stride);
// Draws `indexCount` indices of the index buffer from `startIndex`, each
// added to `baseVertex`: records the draw with the indices it read.
void D3DDrawIndexedVertices(GuestAddress device, uint32_t primitiveType, int32_t baseVertex, uint32_t startIndex,
                            uint32_t indexCount);
// Inline draws: Begin hands out a scratch area in guest memory for the
// vertices (and indices) the caller writes, End records the draw with those
// bytes and takes the area back. A Begin is refused (no area, a negative
// result) while another inline draw is open, for areas above
// kMaxInlineBytes, for a null device or when made to fail (FailNextBeginInline).
inline constexpr uint32_t kMaxInlineBytes = 1u << 20;
GuestAddress D3DBeginVertices(GuestAddress device, uint32_t primitiveType, uint32_t vertexCount, uint32_t stride);
void D3DEndVertices(GuestAddress device);
// Writes the vertex and index areas to the two out words; the index format
// is kIndexFormat16 or kIndexFormat32.
int32_t D3DBeginIndexedVertices(GuestAddress device, uint32_t primitiveType, int32_t baseVertexIndex,
                                uint32_t vertexCount, uint32_t indexCount, uint32_t indexFormat, uint32_t stride,
                                GuestAddress vertexAreaOut, GuestAddress indexAreaOut);
void D3DEndIndexedVertices(GuestAddress device);

// ---- shader constants ------------------------------------------------------------------

// Copies `count` registers from `source` to the device's vertex (pixel)
// constants from register `first` and ORs `dirtyMask` into the dirty mask.
// Registers at or beyond 256 are refused (logged, nothing copied).
void D3DStoreVertexConstants(GuestAddress device, uint32_t first, GuestAddress source, uint32_t count,
                             uint64_t dirtyMask);
void D3DStorePixelConstants(GuestAddress device, uint32_t first, GuestAddress source, uint32_t count,
                            uint64_t dirtyMask);

// ---- frame memory ----------------------------------------------------------------------

void D3DSetRenderTarget(GuestAddress device, uint32_t index, GuestAddress surface);
void D3DSetDepthStencilSurface(GuestAddress device, GuestAddress surface);
GuestAddress D3DGetRenderTarget(GuestAddress device, uint32_t index);
GuestAddress D3DGetDepthStencilSurface(GuestAddress device);
void D3DClear(GuestAddress device, uint32_t rectCount, GuestAddress rects, uint32_t flags, uint32_t colour, float depth,
              uint32_t stencil, uint32_t reserved);
void D3DFrameEnd(GuestAddress device);
void D3DSwap(GuestAddress device, GuestAddress frontBuffer, GuestAddress parameters);

// ---- what the device was asked (tests, the program's statistics) ------------------------

// One logged operation. Floats are kept as their bit patterns.
inline constexpr uint32_t kMaxCallArgs = 12;
struct Call {
    uint64_t sequence;
    const char* name;  // the operation's name, e.g. "D3DSetCullMode"
    uint32_t argCount;
    uint64_t args[kMaxCallArgs];  // the arguments after the device, in order
    uint8_t active;               // the graphics wrapper's active byte at the time of the call
    float ArgFloat(uint32_t i) const;
};

struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct Stream {
    GuestAddress buffer;
    uint32_t offset, stride;
};

// The state the game set, as the device holds it.
struct Mirrors {
    uint32_t cullMode, fillMode, zEnable, zWriteEnable, zFunc;
    uint32_t alphaFunc, alphaRef;
    uint32_t blendOp, blendOpAlpha, srcBlend, destBlend, srcBlendAlpha, destBlendAlpha, separateAlphaBlendEnable;
    uint32_t colorWriteMask;
    uint32_t stencilFunc, stencilFail, stencilZFail, stencilPass, stencilRef, stencilMask, stencilWriteMask;
    float depthBias, slopeScaleDepthBias;
    uint32_t primitiveResetEnable, primitiveResetIndex, rasterModeBit;
    Viewport viewport;
    uint32_t scissor[4];
    uint32_t presentInterval;
    uint32_t deviceStateBit;
    GuestAddress textures[kSamplerCount];
    uint32_t minFilter[kSamplerCount], magFilter[kSamplerCount], maxAnisotropy[kSamplerCount];
    Stream streams[kStreamCount];
    GuestAddress indices, declaration;
    GuestAddress renderTargets[kRenderTargetCount];
    GuestAddress depthStencil;
    GuestAddress vertexShader, pixelShader;  // standins/graphics/shaders.h
    GuestAddress callbackA, callbackB;
    // Table-driven render states by id (the last value each id was given).
    struct StateValue {
        uint32_t state, value;
    };
    StateValue states[64];
    uint32_t stateCount;
    // The value of a table-driven render state, or `missing` when never set.
    uint32_t State(uint32_t state, uint32_t missing = 0xFFFFFFFF) const;
};

// One drawing operation, with everything it drew with.
struct DrawRecord {
    uint64_t sequence;
    bool inlineVertices;
    uint32_t primitiveType, start, count;
    GuestAddress declaration;
    Stream streams[kStreamCount];
    std::vector<uint8_t> vertices;  // the vertex bytes drawn (stream 0's, or the inline ones)
    bool indexed = false;           // an indexed draw: start and count are in indices
    int32_t baseVertex = 0;         // added to every index
    uint32_t indexFormat = 0;       // kIndexFormat16 or kIndexFormat32
    std::vector<uint8_t> indices;   // the index bytes drawn
    Mirrors state;
    std::vector<uint32_t> vertexRegisters;  // dirty constant groups at the draw (group numbers)
    std::vector<uint32_t> pixelRegisters;
    uint64_t fetchDirty;
};

// The device record, 0 when there is none.
GuestAddress Device();
const Mirrors& State();
// The log since the last Reset or ClearLog, oldest first. It keeps at most
// kLogCapacity calls; later ones are counted in DroppedCalls only.
inline constexpr size_t kLogCapacity = 1u << 16;
const std::vector<Call>& Log();
uint64_t DroppedCalls();
void ClearLog();
// Whether the calls are logged and the draws recorded (Log, Draws): from the
// start and after each Reset they are. A run that reads neither (the
// program, the headless runs) turns them off, so that a frame's calls and
// draws cost no entry each: a frame makes thousands of calls, and a draw's
// record copies the vertices it draws (a model's whole mesh), which cost
// more than the game's own work on them. The draws still do everything
// else (their dirty masks cleared as the console's draws clear them).
void KeepRecords(bool keep);
// Empties the call log and the draw and resolve records, keeping their memory,
// so that a long run of frames records without growing them.
void ClearRecords();
// Calls named `name` in the log.
std::vector<Call> CallsNamed(const char* name);
// The draws since the last Reset, oldest first; at most kDrawCapacity are
// kept, later ones are counted in DroppedDraws only.
inline constexpr size_t kDrawCapacity = 4096;
const std::vector<DrawRecord>& Draws();
uint64_t DroppedDraws();
// Releases of resources already at zero references, and other calls refused
// (null handles, registers out of range).
uint32_t DoubleReleases();
uint32_t RefusedCalls();
// The swaps that handed a front buffer to the display, and those refused (no
// device, or no front buffer), since the process started: Reset keeps them,
// so a program counts its own from the values it found at its start.
uint64_t PresentedSwaps();
uint64_t RefusedSwaps();

// Forgets the device and everything recorded (a test's fresh start; guest
// memory is not touched).
void Reset();

// ---- fault injection (tests) -----------------------------------------------------------

void FailNextCreateDevice();
void FailNextSetRingBufferParameters();
void FailNextCreateSurface();
void FailNextBeginInline();
// Resolves fill their destination with this byte; none when unset.
void SetResolvePattern(std::optional<uint8_t> pattern);
void SetQueryResult(uint32_t pixelCount);
void SetQueryNotReady(bool notReady);

// Calls the routine installed with D3DSetCallbackB with `argument`, on this
// thread (as Direct3D's display-event processing would); returns its result,
// 0 when none is installed.
uint32_t FireCallbackB(GuestAddress argument);
// The same from a new host thread with its own guest context, waited for.
uint32_t FireCallbackBOnThread(GuestAddress argument);

// ---- resolves (tests) --------------------------------------------------------------------

// One resolve with its source rectangle and destination point as they were
// at the call (both records are read then; absent ones are all 0).
struct ResolveRecord {
    uint32_t flags;
    bool hasRect;
    uint32_t rect[4];
    GuestAddress destination;
    bool hasPoint;
    uint32_t point[2];
    float clearDepth;
};
// The resolves since the last Reset, oldest first (at most kDrawCapacity).
const std::vector<ResolveRecord>& Resolves();

// What a program that tracks the writes to guest memory can tell the device:
// whether guest bytes may have been written since a moment it marked. With a
// watch set, a resolve of a one-colour store that found (or made) its
// destination rows hold the colour keeps a mark of that moment, and the next
// resolve of the same colour into the same rows leaves them unread where the
// watch says none of their bytes can have been written since; anything else
// compares the rows as before (what the destination ends up holding is the
// same either way). Without a watch (the default) every such resolve
// compares them.
class WriteWatch {
public:
    virtual ~WriteWatch() = default;
    // The present moment, to ask about later (0: none can be given).
    virtual uint64_t Mark() = 0;
    // False only where no byte of [begin, end) can have been written since
    // `mark` was given.
    virtual bool WrittenSince(GuestAddress begin, GuestAddress end, uint64_t mark) = 0;
    // Asked before a resolve reads the rows [begin, end) that it may keep a
    // mark of: a watch that must begin to watch them before they are read
    // does so and gives the mark (the resolve keeps it only where it then
    // wrote none of the rows itself); 0 (the default): the resolve asks
    // Mark once the rows are filled.
    virtual uint64_t MarkBeforeReading(GuestAddress begin, GuestAddress end) {
        (void)begin;
        (void)end;
        return 0;
    }
};
// Sets the watch the resolves ask (nullptr: none); it outlives its use.
void SetWriteWatch(WriteWatch* watch);

// A watch of this process's guest pages through the kernel's protection of
// pages against writes (the write-protecting fault descriptor in its
// asynchronous mode, where a write just clears the page's protection, and
// the page map's scan for pages written): MarkBeforeReading protects the
// pages of the rows, WrittenSince asks the kernel whether one of them was
// written (or is no longer in memory) since. Rows of at most a few places
// are watched at once (the latest ones asked about). Null where the kernel
// offers none of this. One thread (the one that resolves) uses it.
WriteWatch* PageWriteWatch();

// ---- pixels ------------------------------------------------------------------------------

// What a colour surface holds, so that tests can read real texels: one
// 0xAARRGGBB word per pixel, row after row. A surface gets its store when it
// is first cleared while bound as render target 0 (D3DClear with any colour
// bit, flags & 0xF; the whole surface takes the colour, rectangles are not
// honoured); the UI library stand-in draws into the store of render target 0.
// D3DResolve (without a resolve pattern) copies the store of render target 0
// into the destination level when its texels take 4 bytes: each pixel as a
// big-endian 0xAARRGGBB word, linear at the level's row pitch, the source
// rectangle (or the whole store) to the destination point (or 0, 0), clipped
// to both. A surface made anew at the same address starts without a store.
// A clear only notes its colour: the words are filled when the store is
// handed out (PixelsOf, TargetPixels), and a resolve of a store nobody took
// since its clear writes the colour, leaving destination rows that hold it
// already untouched. So a store pointer is good until the surface's next
// clear: take it again after one.
struct PixelStore {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t& At(uint32_t x, uint32_t y) { return argb[size_t{y} * width + x]; }
};
// The store of a surface, or nullptr when it has none.
PixelStore* PixelsOf(GuestAddress surface);
// The store of render target 0, or nullptr.
PixelStore* TargetPixels();

}  // namespace d3d
