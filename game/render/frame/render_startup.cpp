// Start-up of the frame renderer.
#include "game/framework/math/math_scalar.h"
#include "game/records/image_constants.h"
#include "game/render/frame/render_startup.h"

#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/platform/threads.h"
#include "game/platform/timer.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/occlusion_query.h"
#include "game/render/device/primitives.h"
#include "game/render/device/render_target.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/textures.h"
#include "zuk/log.h"

namespace game::render {

namespace {

// An array of buffer objects is one block: a 16-byte header that starts with
// the element count, then the elements.
constexpr uint32_t kBufferArrayHeader = 16;

// Releases one buffer object: back to the base class, then its vertices and
// its material.
void DestroyBufferObject(GuestAddress object) {
    Store32(object, image::kPrimitiveObjectClass);
    ReleasePrimitiveVertices(GuestPtr<PrimitiveObject>(object));
    PrimitiveMaterialDestructBase(GuestPtr<PrimitiveMaterial>(object + kPrimitiveMaterialOffset));
}

// Setting word A (+104) and flag bytes 1 and 2 (+112, +113) of a buffer.
void SetBufferSettings(GuestPtr<PrimitiveObject> object, uint8_t flag2) {
    object->word068 = 6u;
    object->alphaTest = 0;
    Store8(object.Address() + 113, flag2);
}

GuestAddress NewTexture() {
    GuestAddress texture = platform::OperatorNew(kTextureObjectSize);
    if (texture != 0) TextureConstruct(texture);
    return texture;
}

}  // namespace

uint32_t EnsureWorkerPool() {
    if (Load32(platform::kWorkerPoolInstance) == 0) {
        GuestAddress pool = platform::OperatorNew(sizeof(platform::WorkerPool));
        if (pool != 0) platform::InitWorkerPool(GuestPtr<platform::WorkerPool>(pool));
        Store32(platform::kWorkerPoolInstance, pool);
    }
    return Load32(platform::kWorkerPoolInstance) != 0 ? 1u : 0u;
}
GUEST_ROUTINE(EnsureWorkerPool);

GuestAddress CreateCaptureTexture(uint32_t width, uint32_t height, uint32_t formatCode) {
    GuestAddress holder = platform::OperatorNew(12);
    Store32(holder, 0);
    Store32(holder + 4, 1);
    Store8(holder + 8, 0);
    GuestAddress texture = NewTexture();
    Store32(holder, texture);
    if (texture != 0) CallVirtual<void>(texture, kTextureSlotCreate, 1u, width, height, formatCode, 1u);
    Store8(holder + 8, 0);
    return holder;
}
GUEST_ROUTINE(CreateCaptureTexture);

GuestAddress BufferObjectDeletingDestructor(GuestPtr<PrimitiveObject> object, uint32_t flags) {
    GuestAddress block = object.Address();
    if ((flags & 2u) != 0u) {
        block = object.Address() - kBufferArrayHeader;
        for (uint32_t i = Load32(block); i-- != 0u;)
            DestroyBufferObject(object.Address() + i * sizeof(PrimitiveObject));
    } else {
        DestroyBufferObject(object.Address());
    }
    if ((flags & 1u) != 0u) platform::OperatorDelete(block);
    return block;
}
GUEST_ROUTINE(BufferObjectDeletingDestructor);

uint32_t SetupRenderDevice(GuestPtr<RenderGlobals> globals) {
    globals->stampTimeA = 0.0f;
    globals->stampTimeB = 0.0f;
    platform::InitHighResTimer();
    EnsureGraphicsRoot();
    CreateGraphicsSingletons(Load32(kGraphicsRootWordAddress));
    GuestPtr<RenderDeviceWrapper> device(platform::OperatorNew(sizeof(RenderDeviceWrapper)));
    ConstructDeviceWrapper(device);
    globals->device = device.Address();
    // Departure: unlike the console, which went on with a device
    // that failed: the start-up stops here and reports it.
    if (SetupGraphicsDevice(device, 0, 3, 1, 0x300000) == 0) {
        ZUK_LOG_ERROR("gpu", "The graphics device could not be set up; the game does not start");
        return 0;
    }
    StoreShared(GraphicsRootRecord()->wrapper, device, std::memory_order_release);
    SetCachedRenderState(device, 12, 0);
    SetCachedRenderState(device, kStateDetailLevels, 0);
    CreateShadowMapResources(device->shadowSetup, 2048, 1024);
    if (EnsureWorkerPool() != 0)
        platform::CreateWorkerThreads(GuestPtr<platform::WorkerPool>(Load32(platform::kWorkerPoolInstance)), 0);
    const uint16_t width = device->backBufferWidth;
    const uint16_t height = device->backBufferHeight;
    globals->frameWidth = width;
    globals->frameHeight = height;
    if (globals->mainTarget == 0u) {
        GuestPtr<RenderTargetObject> target(platform::OperatorNew(sizeof(RenderTargetObject)));
        RenderTargetConstruct(target);
        CreateRenderTarget(target, width, height, kColourCopyFormatCode, 1, 1, 2);
        globals->mainTarget = target.Address();
    }
    if (globals->screenQuad == 0u) {
        GuestPtr<PrimitiveObject> quad(platform::OperatorNew(sizeof(PrimitiveObject)));
        PrimitiveObjectConstruct(quad);
        SetupPrimitiveVertices(quad, 4, kVertexFormatScreenTextured, 1);
        quad->word068 = 6u;
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
        for (uint32_t i = 0; i < 4; ++i) {
            SetPrimitiveVertexPosition(quad, i, corners[i][0], corners[i][1], 0.0f, 1.0f);
            SetPrimitiveVertexTexCoord(quad, i, corners[i][2], corners[i][3]);
        }
        quad->alphaTest = 0;
        SetPrimitiveTexture(quad, globals->mainTarget);
        globals->screenQuad = quad.Address();
    }
    if (globals->heldFrame == 0u) {
        GuestAddress held = NewTexture();
        if (held != 0) CallVirtual<void>(held, kTextureSlotCreate, 1u, uint32_t{width}, uint32_t{height}, 17u, 1u);
        globals->heldFrame = held;
    }
    globals->captureTexture = CreateCaptureTexture(width, height, 4);
    InitCommandList(GuestPtr<RenderCommandList>(globals.Address() + offsetof(RenderGlobals, commandList)));
    static constexpr struct {
        uint32_t count, format;
    } kBuffers[kBatchObjectCount] = {{16384, 3}, {32768, 11}, {16384, 15}};
    for (uint32_t k = 0; k < 2; ++k) {
        GuestAddress block = platform::OperatorNew(kBufferArrayHeader + kBatchObjectCount * sizeof(PrimitiveObject));
        GuestAddress first = 0;
        if (block != 0) {
            // The count starts the array's header, where the deleting
            // destructor reads it.
            Store32(block, kBatchObjectCount);
            first = block + kBufferArrayHeader;
            for (uint32_t i = 0; i < kBatchObjectCount; ++i)
                PrimitiveObjectConstruct(GuestPtr<PrimitiveObject>(first + i * sizeof(PrimitiveObject)));
        }
        globals->bufferSets[k] = first;
        if (first == 0) continue;
        for (uint32_t i = 0; i < kBatchObjectCount; ++i) {
            GuestPtr<PrimitiveObject> object(first + i * sizeof(PrimitiveObject));
            SetupPrimitiveVertices(object, kBuffers[i].count, kBuffers[i].format, 0);
            SetBufferSettings(object, i == 2 ? 1 : 0);
        }
    }
    globals->passOpen = 1;
    return 1;
}
GUEST_ROUTINE_AT(0x821F23B8, SetupRenderDevice);

void InitScreenEffectState() {
    Store32(framework::kScreenEffectPointerAddress, kScreenEffectStateAddress);
    Store32(kScreenEffectWordAddress, kScreenEffectStateAddress);
    SetupScreenEffectState(GuestPtr<ScreenEffectState>(kScreenEffectStateAddress));
}
GUEST_ROUTINE(InitScreenEffectState);

void SetupScreenEffectState(GuestPtr<ScreenEffectState> r) {
    const ScreenEffectImageData& image = g_screenEffectImageData;
    for (auto& w : r->leadingWords) w = 0u;
    const float source = r->scaleSource;
    GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    const float w = static_cast<float>(static_cast<uint16_t>(globals->frameWidth));
    const float h = static_cast<float>(static_cast<uint16_t>(globals->frameHeight));
    r->screenWidth = w;
    r->screenHeight = h;
    r->halfWidth = w * 0.5f;
    r->halfHeight = h * 0.5f;
    r->float024[0] = 0.0f;
    r->float024[1] = 0.0f;
    r->scaledFloat = source * image.scaleFactor;
    r->constantFloat = image.constantFloat;
    r->unitFloat = 1.0f;
    r->centreX = w * 0.5f;
    r->centreY = h * 0.5f;
    r->word044[0] = 0u;
    r->word044[1] = 0u;
    r->fadeLevel = 1.0f;
    r->brightness = 1.0f;
    r->clampedA = framework::ClampFloat(1.0f, 0.0f, image.clampLimitA);
    r->captureTarget = 0u;
    r->word0D4 = 0u;
    for (auto& f : r->float0AC) f = 0.0f;
    r->overlayAlpha = 0.0f;
    input::PadTime()->frameHoldRequest = 0;
    r->captureFlag = 0;
    r->clampedB = framework::ClampFloat(image.clampSourceB, 0.0f, 1.0f);
    r->tintOverride = 0;
    r->testWidth = 16u;
    r->testHeight = 16u;
    r->colourClearRequest = static_cast<uint8_t>(r->colourClearRequest | 0x40u);
    r->depthClearRequest = static_cast<uint8_t>(r->depthClearRequest | 0x40u);
    r->testX = 0;
    r->testY = 0;
    r->colourWord = 0x00FFFFFFu;
    r->testState = 0u;
    GuestPtr<RenderTargetObject> target(globals->mainTarget);
    for (uint32_t i = 0; i < 2; ++i) {
        GuestPtr<OcclusionQuery> q(r.Address() + offsetof(ScreenEffectState, testQueries) + 8 * i);
        if (target) CreateOcclusionQuery(q, target);
    }
    r->currentQuery = 0;
}
GUEST_ROUTINE(SetupScreenEffectState);

void InitAttachedObject(GuestAddress owner) {
    const AttachedObjectImageData& layout = g_attachedObjectImageData;
    if (layout.classTable == 0) {
        ZUK_LOG_WARN("gpu", "InitAttachedObject: the attached object's layout is not given; nothing written");
        return;
    }
    // Departure: unlike the console, which would write into the null page, a null owner
    // gets nothing.
    if (owner == 0) return;
    Store8(owner + layout.flagOffset, 0);
    const GuestAddress object = owner + layout.objectOffset;
    Store32(object, layout.classTable);
    Store32(object + 4, Load32(owner + layout.sourceOffset));
    Store32(owner + layout.referenceOffset, object);
    Store32(object + 12, layout.constantWord);
    StoreFloat(object + 16, layout.constantFloat);
    Store32(object + 8, 0);
}
GUEST_ROUTINE(InitAttachedObject);

}  // namespace game::render
