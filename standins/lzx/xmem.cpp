#include "standins/lzx/xmem.h"

#include <map>
#include <memory>
#include <mutex>

#include "standins/lzx/lzx_decoder.h"

namespace xmem {

namespace {

std::mutex g_lock;
std::map<uint32_t, std::shared_ptr<lzx::Decoder>> g_contexts;
Stats g_stats{};
bool g_failNextCreation = false;

uint32_t WindowBitsFor(uint32_t windowSize) {
    for (uint32_t bits = lzx::kMinWindowBits; bits <= lzx::kMaxWindowBits; ++bits)
        if (windowSize == (1u << bits)) return bits;
    return 0;
}

std::shared_ptr<lzx::Decoder> Find(uint32_t context) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_contexts.find(context);
    return it == g_contexts.end() ? nullptr : it->second;
}

}  // namespace

int32_t XMemCreateDecompressionContext(uint32_t codecType, GuestAddress codecParams, uint32_t flags,
                                       GuestAddress contextOut) {
    if (contextOut == 0 || codecType != kCodecLzx) return kErrorInvalidArgument;
    uint32_t windowSize = codecParams != 0 ? guest::Load32(codecParams + 4) : 0;
    if (windowSize == 0) windowSize = kDefaultWindowSize;
    uint32_t bits = WindowBitsFor(windowSize);
    if (bits == 0) return kErrorInvalidArgument;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_failNextCreation) {
        g_failNextCreation = false;
        return kErrorOutOfMemory;
    }
    // A context's number is the lowest one no live context holds: the number
    // lands in guest memory, so it depends on what this run has open, never
    // on how many contexts the process made before.
    uint32_t id = 1;
    for (const auto& [live, decoder] : g_contexts) {
        if (live != id) break;
        ++id;
    }
    g_contexts[id] = std::make_shared<lzx::Decoder>(bits);
    g_stats.contextsCreated++;
    g_stats.liveContexts = static_cast<uint32_t>(g_contexts.size());
    guest::Store32(contextOut, id);
    return kOk;
}

int32_t DecompressHost(uint32_t context, uint8_t* destination, uint32_t* destinationSize, const uint8_t* source,
                       uint32_t sourceSize) {
    std::shared_ptr<lzx::Decoder> decoder = Find(context);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_stats.decompressCalls++;
    }
    if (!decoder || destinationSize == nullptr) return kErrorInvalidArgument;
    size_t produced = 0;
    lzx::Status status = decoder->Decode(source, sourceSize, destination, *destinationSize, &produced);
    switch (status) {
        case lzx::Status::kOk:
            *destinationSize = static_cast<uint32_t>(produced);
            return kOk;
        case lzx::Status::kBadParameter:
            return kErrorInvalidArgument;
        default:
            return kErrorCorruptData;
    }
}

int32_t XMemDecompress(uint32_t context, GuestAddress destination, GuestAddress destinationSize, GuestAddress source,
                       uint32_t sourceSize) {
    if (destinationSize == 0) return kErrorInvalidArgument;
    uint32_t size = guest::Load32(destinationSize);
    if ((size != 0 && destination == 0) || (sourceSize != 0 && source == 0)) return kErrorInvalidArgument;
    int32_t result = DecompressHost(context, size ? guest::HostPtr(destination) : nullptr, &size,
                                    sourceSize ? guest::HostPtr(source) : nullptr, sourceSize);
    if (result >= 0) guest::Store32(destinationSize, size);
    return result;
}

void XMemDestroyDecompressionContext(uint32_t context) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_contexts.erase(context);
    g_stats.liveContexts = static_cast<uint32_t>(g_contexts.size());
}

Stats GetStats() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_stats;
}

void FailNextContextCreation() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_failNextCreation = true;
}

}  // namespace xmem
