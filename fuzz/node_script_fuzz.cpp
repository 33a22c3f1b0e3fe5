// libFuzzer options: -max_len=16384
// A node animation script in a bounded stream, with the camera, the time
// step, the model flags and a window factor array taken from the input, run
// for a few frames: nothing outside the script's stream may change (guard
// bytes around it and around the factor array, the context as it was), and
// only the node matrix and the visibility value are written besides.
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/render/model_instance.h"
#include "game/render/instances/node_anim_script.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::render;
using namespace guest;

constexpr GuestAddress kScript = 0x20000000;
constexpr GuestAddress kState = 0x1FF00000;  // instance, context, window block, matrix, visibility
constexpr GuestAddress kFactors = 0x1FF80000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kHeader = 48;
constexpr int kFrames = 4;

void Guard(GuestAddress at, uint32_t size) {
    std::memset(HostPtr(at - kGuard), kGuardByte, kGuard);
    std::memset(HostPtr(at + size), kGuardByte, kGuard);
}
void CheckGuard(GuestAddress at, uint32_t size) {
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(at - kGuard + i) != kGuardByte || Load8(at + size + i) != kGuardByte) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("render");
        NodeScriptImageData& d = g_nodeScriptImageData;
        d.levelScale = 1.0f / 255.0f, d.smoothingRate = 0.5f, d.levelQuantum = 255.0f, d.snapThreshold = 0.01f;
        d.flickerFactor = 3.0f, d.bobTimeScale = 1.0f, d.gravity = 9.8f;
        for (float& c : d.bob) c = 0.5f;
        d.launch[0] = 1.0f, d.launch[1] = 1.0f, d.launch[2] = 1.0f;
        return true;
    }();
    (void)ready;
    if (size < kHeader || size > 16384) return 0;
    const uint32_t scriptSize = static_cast<uint32_t>(size - kHeader);
    const uint32_t factorCount = data[0] % 24;

    GuestPtr<ModelInstance> model(kState);
    GuestPtr<EnvironmentContext> context(kState + 64);
    const GuestAddress window = kState + 512;
    GuestPtr<game::framework::Matrix44> matrix(kState + 576);
    game::framework::FloatPtr vis(kState + 640);
    std::memset(HostPtr(kState), 0, 1024);
    model->itemStreamEnd = kScript + scriptSize;
    std::memcpy(HostPtr(context.Address() + offsetof(EnvironmentContext, viewMatrix)), data + 4, 32);
    std::memcpy(HostPtr(context.Address() + offsetof(EnvironmentContext, cameraPosition)), data + 4, 32);
    std::memcpy(HostPtr(context.Address() + offsetof(EnvironmentContext, timeStep)), data + 36, 4);
    std::memcpy(HostPtr(context.Address() + offsetof(EnvironmentContext, modelFlags)), data + 40, 4);
    Store16(window + 2, static_cast<uint16_t>(factorCount));
    Store32(window + 8, kFactors);
    context->windowBlock = data[1] & 1 ? window : 0;
    for (uint32_t i = 0; i < factorCount; ++i)
        StoreFloat(kFactors + 4 * i, (static_cast<float>(data[44 + i % 4]) - 64.0f) / 128.0f);
    Guard(kFactors, 4 * factorCount);
    Guard(kScript, scriptSize);
    std::memcpy(HostPtr(kScript), data + kHeader, scriptSize);

    std::vector<uint8_t> state(HostPtr(kState), HostPtr(kState) + 576);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < 4; ++i) matrix->m[i][i] = 1.0f;
        *vis = 1.0f;
        RunNodeAnimScript(model, context, kScript, matrix, vis);
        // The scripts start where links point: any record of the stream.
        if (scriptSize > 16) RunNodeAnimScript(model, context, kScript + 16, matrix, vis);
    }
    CheckGuard(kScript, scriptSize);
    CheckGuard(kFactors, 4 * factorCount);
    if (std::memcmp(state.data(), HostPtr(kState), state.size()) != 0) __builtin_trap();
    return 0;
}
