// The shader parameter state, its constant handlers and the shader registry.
#include "game/render/materials/shader_param_state.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#include "game/platform/memory.h"
#include "game/platform/files/par_data.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/render_math.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/transform_state.h"
#include "standins/graphics/shaders.h"
#include "guest/machine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace game::render {

namespace {

using framework::Matrix44;
using Node = GuestPtr<ShaderConstantTable>;

GuestPtr<RenderDeviceWrapper> Wrapper() { return GraphicsRootRecord()->wrapper; }

GuestAddress FieldAddress(GuestPtr<ShaderParamState> state, size_t offset) {
    return state.Address() + static_cast<uint32_t>(offset);
}

GuestPtr<platform::WordVector> NodeVector(GuestPtr<ShaderParamState> state) {
    return GuestPtr<platform::WordVector>(FieldAddress(state, offsetof(ShaderParamState, nodes)));
}

GuestPtr<platform::WordVector> BoundVector(GuestPtr<ShaderParamState> state) {
    return GuestPtr<platform::WordVector>(FieldAddress(state, offsetof(ShaderParamState, boundThisFrame)));
}

uint32_t WordCount(GuestPtr<platform::WordVector> v) { return (static_cast<uint32_t>(v->end) - v->begin) / 4; }

GuestAddress KeyOf(Node node) { return node.Address() + static_cast<uint32_t>(offsetof(ShaderConstantTable, key)); }

// Keys compare as two unsigned big-endian words, which is byte order.
int CompareShaderKeys(GuestAddress a, GuestAddress b) {
    uint64_t a0 = Load64(a), b0 = Load64(b);
    if (a0 != b0) return a0 < b0 ? -1 : 1;
    uint64_t a1 = Load64(a + 8), b1 = Load64(b + 8);
    if (a1 != b1) return a1 < b1 ? -1 : 1;
    return 0;
}

// Counts the changes to the trees and the nodes' keys (every rebuild of an
// index, every node's key set, every state made), so that a search's answer
// may be kept until the next change.
std::atomic<uint32_t> g_treeGeneration{1};

// The tree search; a walk takes no more steps than the registry has nodes.
Node WalkShaderTree(GuestPtr<ShaderParamState> state, GuestAddress key, uint32_t count) {
    Node node = state->treeRoot;
    for (uint32_t steps = count + 1; node && steps != 0; --steps) {
        int c = CompareShaderKeys(KeyOf(node), key);
        if (c == 0) return node;
        node = Node(c < 0 ? static_cast<GuestAddress>(node->treeRight) : static_cast<GuestAddress>(node->treeLeft));
    }
    return Node();
}

// A search's answer as it was found: a draw binds the same few shaders again
// and again, and the walk's answer stands while the tree, its root, its node
// count and the key are the same (a kept node is also checked to hold the
// key still).
struct KeptSearch {
    uint32_t generation = 0;
    GuestAddress state = 0, root = 0, node = 0;
    uint32_t count = 0;
    uint64_t key[2] = {};
};

Node SearchShaderTree(GuestPtr<ShaderParamState> state, GuestAddress key) {
    static thread_local KeptSearch kept[4];
    static thread_local uint32_t next = 0;
    const uint64_t k0 = Load64(key), k1 = Load64(key + 8);
    const GuestAddress root = state->treeRoot.Address();
    const uint32_t count = WordCount(NodeVector(state));
    const uint32_t generation = g_treeGeneration.load(std::memory_order_relaxed);
    for (const KeptSearch& k : kept) {
        if (k.generation != generation || k.state != state.Address() || k.root != root || k.count != count ||
            k.key[0] != k0 || k.key[1] != k1)
            continue;
        if (k.node != 0 && (Load64(KeyOf(Node(k.node))) != k0 || Load64(KeyOf(Node(k.node)) + 8) != k1)) continue;
        return Node(k.node);
    }
    const Node node = WalkShaderTree(state, key, count);
    KeptSearch& k = kept[next++ & 3u];
    k = {generation, state.Address(), root, node.Address(), count, {k0, k1}};
    return node;
}

// Unbinding: its parameters are applied again at its next bind.
void Unbind(Node node) { MarkShaderParamsPending(node); }

void RemoveWord(GuestPtr<platform::WordVector> v, GuestAddress value) {
    for (GuestAddress at = v->begin; at < v->end; at += 4) {
        if (Load32(at) != value) continue;
        GuestAddress end = v->end;
        std::memmove(HostPtr(at), HostPtr(at + 4), end - at - 4);
        v->end = end - 4;
        return;
    }
}

// Bit s set when ring slot s holds `id`: the sixteen ids are compared as they
// lie in guest memory, against the id in guest byte order.
uint32_t RingSlotsHolding(const ShaderLookupRing& ring, uint32_t id) {
    const uint32_t key = __builtin_bswap32(id);
    const auto* slots = reinterpret_cast<const uint8_t*>(&ring.slots[0]);
    uint32_t hits = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
    // Four slots at a time ({id, index} pairs, the ids taken out of both
    // halves), the four comparisons packed into one byte per slot.
    __m128i eq[4];
    for (uint32_t j = 0; j < 4; ++j) {
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(slots + 32 * j));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(slots + 32 * j + 16));
        eq[j] = _mm_cmpeq_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), k);
    }
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(eq[0], eq[1]), _mm_packs_epi32(eq[2], eq[3]));
    hits = static_cast<uint32_t>(_mm_movemask_epi8(bytes));
#else
    for (uint32_t s = 0; s < 16; ++s) {
        uint32_t word;
        std::memcpy(&word, slots + 8 * s, 4);
        hits |= static_cast<uint32_t>(word == key) << s;
    }
#endif
    return hits;
}

// The table index of the newest ring slot holding `id` with an index inside
// the table, searched from the slot before `next` back to the one after it.
inline bool FindInRing(const ShaderLookupRing& ring, uint32_t mask, uint32_t next, uint32_t count, uint32_t id,
                       uint32_t& index) {
    // An index past the table (a ring written by someone else) is not
    // followed.
    if (mask == 15u) [[likely]] {
        // The usual ring: every slot is compared at once, then the matches
        // are taken newest first. With the slot bits written twice, bit b
        // stands for slot b & 15 and the slots searched are bits next + 1
        // (the oldest searched) to next + 15 (the newest).
        const uint32_t hits = RingSlotsHolding(ring, id);
        uint32_t window = (hits | hits << 16) & (0x7FFFu << (next + 1));
        while (window != 0u) {
            // The highest set bit: 31 - countl_zero written as 31 ^
            // countl_zero (the same for 0..31), which leaves one bit scan on
            // this target.
            const uint32_t bit = 31u ^ static_cast<uint32_t>(std::countl_zero(window));
            index = ring.slots[bit & 15u].index;
            if (index < count) [[likely]]
                return true;
            window &= ~(1u << bit);
        }
        return false;
    }
    for (uint32_t i = (next - 1) & mask; i != next; i = (i - 1) & mask) {
        index = ring.slots[i].index;
        if (ring.slots[i].id == id && index < count) return true;
    }
    return false;
}

// The table scan behind the ring: the entry with the id, remembered in the
// ring, or the missing entry. Kept out of line so the ring hit stays short.
[[gnu::noinline]] GuestAddress FindEntryInTable(GuestAddress missing, GuestPtr<ShaderIdEntry> table, uint32_t count,
                                                ShaderLookupRing& ring, uint32_t id) {
    const uint32_t mask = ring.mask & 15u;
    const uint32_t next = ring.next & mask, oldest = ring.oldest & mask;
    for (uint32_t j = 0; j < count; ++j) {
        if (table[j].id != id) continue;
        if (((next + 1) & mask) == oldest && oldest != next) ring.oldest = (oldest + 1) & mask;
        ring.slots[next].id = id;
        ring.slots[next].index = j;
        ring.next = (next + 1) & mask;
        return table.Address() + 24 * j;
    }
    return missing;
}

// The state's host view for a look-up (the state lies below the top range).
ShaderParamState& StateView(GuestPtr<ShaderParamState> state) {
    return *reinterpret_cast<ShaderParamState*>(HostPtrLikelyLow(state.Address()));
}

GuestAddress FindEntry(GuestPtr<ShaderParamState> state, GuestPtr<ShaderIdEntry> table, uint32_t count,
                       ShaderLookupRing& ring, uint32_t id) {
    const GuestAddress missing = FieldAddress(state, offsetof(ShaderParamState, missingEntry));
    if (!table) return missing;
    const uint32_t mask = ring.mask & 15u;
    const uint32_t next = ring.next & mask, oldest = ring.oldest & mask;
    uint32_t index;
    if (oldest != next && FindInRing(ring, mask, next, count, id, index)) return table.Address() + 24 * index;
    return FindEntryInTable(missing, table, count, ring, id);
}

// Builds the subtree over [lo, hi] and answers the index at its root.
uint32_t BuildIndexTree(const std::vector<GuestAddress>& nodes, uint32_t lo, uint32_t hi) {
    uint32_t mid = lo + (hi - lo + 1) / 2;
    Node node(nodes[mid]);
    node->treeLeft = lo < mid ? nodes[BuildIndexTree(nodes, lo, mid - 1)] : 0u;
    node->treeRight = mid < hi ? nodes[BuildIndexTree(nodes, mid + 1, hi)] : 0u;
    return mid;
}

// Departure: the bytes of an entry's microcode: what its word says, or what the
// microcode's own header says when the word leaves it open, never past the
// set file's end (the console took either as it stood).
uint32_t MicrocodeBytes(GuestAddress file, uint32_t fileSize, GuestAddress data, uint32_t word) {
    const uint32_t room = data >= file && data - file < fileSize ? fileSize - (data - file) : 0u;
    uint32_t bytes = word;
    if (word == 0xFFFFFFFFu || word <= 1u) bytes = room >= 8u ? d3d::XGMicrocodeSize(data) : 0u;
    if (bytes > room) bytes = room;
    // 0 and 1 would have the constant table ask the header again; 2 bytes
    // hold no container, which it refuses.
    return bytes > 1u ? bytes : 2u;
}

// Loads one set: its id table and a node per entry its mask lets through.
void LoadShaderSet(GuestPtr<ShaderParamState> state, GuestPtr<platform::ResourceTable> table, uint32_t type,
                   uint32_t mask, GuestPtr<ShaderIdEntry>& ids, be<uint32_t>& idCount, GuestAddress word,
                   GuestAddress file, uint32_t fileSize) {
    uint32_t n = table->count;
    GuestPtr<ShaderIdEntry> entries(platform::OperatorNew(24 * n));
    if (!entries) n = 0;
    ids = entries;
    idCount = n;
    for (uint32_t i = 0; i < n; ++i) {
        std::memset(entries[i].key, 0, sizeof(entries[i].key));
        entries[i].id = 0xFFFFFFFFu;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t flags = platform::GetResourceAttribute(table, i);
        if ((flags & mask) != 0u) continue;
        GuestAddress data = platform::GetResourceEntry(table, i);
        entries[i].id = flags;
        std::memcpy(entries[i].key, HostPtr(platform::GetStrideElement(table, i)), 16);
        Node node(platform::OperatorNew(sizeof(ShaderConstantTable)));
        if (!node) continue;
        InitShaderConstantTable(node, entries.Address() + 24 * i);
        CreateShaderConstantTable(node, type, data,
                                  MicrocodeBytes(file, fileSize, data, platform::GetResourceExtraWord(table, i)));
        Store32(word, node.Address());
        platform::VectorPushBackWord(NodeVector(state), word);
        node->refCount = 1;
    }
}

}  // namespace

// ---- the handlers --------------------------------------------------------------------------

void CommitShadowMatrixConstant(GuestPtr<ShaderParamState>) {
    GuestPtr<ShadowMapSetup> s = Wrapper()->shadowSetup;
    SetShaderConstantRange(8, 4, GuestAddressOf(&s->shadowTextureMatrix));
}
GUEST_ROUTINE_AT(0x8229F4D0, CommitShadowMatrixConstant);

void CommitShadowLightConstant(GuestPtr<ShaderParamState>) {
    GuestPtr<ShadowMapSetup> s = Wrapper()->shadowSetup;
    float scale = LoadFloat(kShadowLightScaleAddress);
    GuestStackFrame frame(16);
    GuestAddress v = frame.Take(16, 16);
    for (uint32_t i = 0; i < 3; ++i) StoreFloat(v + 4 * i, scale * s->lightDirection[i]);
    StoreFloat(v + 12, 1.0f);
    SetShaderConstantVec4(9, v);
}
GUEST_ROUTINE_AT(0x8229F4F0, CommitShadowLightConstant);

void CommitShadowViewProjectionConstant(GuestPtr<ShaderParamState>) {
    GuestPtr<ShadowMapSetup> s = Wrapper()->shadowSetup;
    SetShaderConstantRange(10, 4, GuestAddressOf(&s->lightViewProjection));
}
GUEST_ROUTINE_AT(0x8229F560, CommitShadowViewProjectionConstant);

void CommitViewMatrixConstant(GuestPtr<ShaderParamState>) {
    SetShaderConstantRange(0, 4, GetTransformMatrix(Wrapper(), 1).Address());
}
GUEST_ROUTINE_AT(0x8229F580, CommitViewMatrixConstant);

void CommitProjectionMatrixConstant(GuestPtr<ShaderParamState>) {
    SetShaderConstantRange(1, 4, GetTransformMatrix(Wrapper(), 2).Address());
}
GUEST_ROUTINE_AT(0x8229F5C0, CommitProjectionMatrixConstant);

void CommitViewProjectionConstant(GuestPtr<ShaderParamState>) {
    GuestStackFrame frame(128);
    GuestPtr<Matrix44> a = frame.Alloc<Matrix44>();
    GuestPtr<Matrix44> b = frame.Alloc<Matrix44>();
    Mat44Copy(a, GetTransformMatrix(Wrapper(), 1));
    Mat44Copy(b, GetTransformMatrix(Wrapper(), 2));
    MultiplyMatricesKeepingLast(a.Address(), a.Address(), b.Address());
    SetShaderConstantRange(2, 4, a.Address());
}
GUEST_ROUTINE_AT(0x8229F600, CommitViewProjectionConstant);

void CommitSlot3MatrixConstant(GuestPtr<ShaderParamState>) {
    SetShaderConstantRange(3, 4, GetTransformMatrix(Wrapper(), 3).Address());
}
GUEST_ROUTINE_AT(0x8229F680, CommitSlot3MatrixConstant);

void CommitFogRangeConstant(GuestPtr<ShaderParamState>) {
    SetShaderConstantVec4(5, GuestAddressOf(&Wrapper()->transform.fogVector));
}
GUEST_ROUTINE_AT(0x8229F6C0, CommitFogRangeConstant);

namespace {

void CommitWrapperVector(uint32_t id, const be<float> (&xyz)[3]) {
    GuestStackFrame frame(16);
    GuestAddress v = frame.Take(16, 16);
    for (uint32_t i = 0; i < 3; ++i) StoreFloat(v + 4 * i, xyz[i]);
    StoreFloat(v + 12, 1.0f);
    SetShaderConstantVec4(id, v);
}

}  // namespace

void CommitWrapperVectorAConstant(GuestPtr<ShaderParamState>) { CommitWrapperVector(6, Wrapper()->float1D0); }
GUEST_ROUTINE_AT(0x8229F6D8, CommitWrapperVectorAConstant);

void CommitWrapperVectorBConstant(GuestPtr<ShaderParamState>) { CommitWrapperVector(7, Wrapper()->float1E0); }
GUEST_ROUTINE_AT(0x8229F730, CommitWrapperVectorBConstant);

void CommitDirectionalLightConstants(GuestPtr<ShaderParamState>) {
    GuestPtr<RenderDeviceWrapper> w = Wrapper();
    GuestStackFrame frame(64);
    GuestAddress rows = frame.Take(64, 16);
    auto at = [rows](uint32_t row, uint32_t i) { return rows + 16 * row + 4 * i; };
    StoreFloat(at(0, 3), 0.0f);
    for (uint32_t light = 0; light < 2; ++light) {
        uint32_t k = static_cast<uint32_t>(guest::ConvertToS32Saturating(LoadFloat(at(0, 3))));
        if (GetDirLightEnabled(w, light) == 0u) {
            for (uint32_t i = 0; i < 3; ++i) StoreFloat(at(2 + k, i), 0.0f);
            continue;
        }
        GuestAddress direction = GetSlotRecordBody(w, light);
        GuestAddress colour = GetSlotRecord(w, light).Address();
        for (uint32_t i = 0; i < 3; ++i) {
            Store32(at(k, i), Load32(direction + 4 * i) ^ 0x80000000u);
            Store32(at(2 + k, i), Load32(colour + 4 * i));
        }
        StoreFloat(at(0, 3), LoadFloat(at(0, 3)) + 1.0f);
    }
    SetShaderConstantRange(4, 4, rows);
}
GUEST_ROUTINE_AT(0x8229FBC0, CommitDirectionalLightConstants);

// ---- the registry --------------------------------------------------------------------------

GuestAddress FindVertexShaderEntry(GuestPtr<ShaderParamState> state, uint32_t id) {
    ShaderParamState& s = StateView(state);
    return FindEntry(state, s.vertexIds, s.vertexIdCount, s.vertexRing, id);
}
GUEST_ROUTINE_AT(0x8229FF40, FindVertexShaderEntry);

GuestAddress FindPixelShaderEntry(GuestPtr<ShaderParamState> state, uint32_t id) {
    ShaderParamState& s = StateView(state);
    return FindEntry(state, s.pixelIds, s.pixelIdCount, s.pixelRing, id);
}
GUEST_ROUTINE_AT(0x822A0050, FindPixelShaderEntry);

GuestAddress FindShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key) {
    return SearchShaderTree(state, key).Address();
}
GUEST_ROUTINE_AT(0x8229F460, FindShaderByKey);

uint32_t BindShader(GuestPtr<ShaderParamState> state, GuestPtr<ShaderConstantTable> node, GuestAddress a,
                    GuestAddress b) {
    uint32_t type = node->kind;
    if (type > 1u) return 1;
    GuestPtr<ShaderConstantTable>& current = type == 0u ? state->currentVertex : state->currentPixel;
    bool changed = current.Address() != node.Address();
    if (changed) {
        if (current) Unbind(current);
        current = node;
        if (node->bound == 0) {
            GuestStackFrame frame(16);
            GuestAddress word = frame.Take(4, 4);
            Store32(word, node.Address());
            platform::VectorPushBackWord(BoundVector(state), word);
        }
    }
    ApplyShaderParams(node, a, b);
    if (changed) BindShaderConstantTable(node);
    if (type == 0u) RunShaderParamHandlers(state);
    return 1;
}
GUEST_ROUTINE_AT(0x822A0698, BindShader);

GuestAddress SetShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key, GuestAddress a, GuestAddress b) {
    Node node = SearchShaderTree(state, key);
    if (!node) return 0;
    BindShader(state, node, a, b);
    return node.Address();
}
GUEST_ROUTINE_AT(0x822A0800, SetShaderByKey);

uint32_t LoadShaderSets(GuestPtr<ShaderParamState> state, GuestAddress vertexData, GuestAddress pixelData,
                        uint32_t vertexMask, uint32_t pixelMask, uint32_t vertexSize, uint32_t pixelSize) {
    // Departure: unlike the console, which loads a second time over
    // the first, losing the id tables and registering every key twice.
    if (state->vertexIds || state->pixelIds) return 0;
    GuestStackFrame frame(64);
    GuestPtr<platform::ResourceTable> table(frame.Take(sizeof(platform::ResourceTable), 8));
    GuestAddress word = frame.Take(4, 4);
    platform::InitResourceTable(table, vertexData, vertexSize);
    LoadShaderSet(state, table, 0, vertexMask, state->vertexIds, state->vertexIdCount, word, vertexData, vertexSize);
    // Departure: the console rebinds the table with the file reader alone, which leaves
    // it on the vertex set when the pixel set is refused; it starts empty
    // here.
    platform::InitResourceTable(table, pixelData, pixelSize);
    LoadShaderSet(state, table, 1, pixelMask, state->pixelIds, state->pixelIdCount, word, pixelData, pixelSize);
    RebuildShaderIndex(state);
    return 1;
}
GUEST_ROUTINE_AT(0x822A0B08, LoadShaderSets);

void MakeShaderNameKey(GuestAddress keyOut, GuestAddress name) {
    std::memset(HostPtr(keyOut), 0, 16);
    size_t length = std::strlen(reinterpret_cast<const char*>(HostPtr(name)));
    // A name of 16 characters or more loses its last one: the game's own
    // behaviour, kept, so such names share a key with their neighbours.
    size_t start = length >= 16 ? length - 16 : 0;
    size_t count = std::min<size_t>(15, length - start);
    std::memcpy(HostPtr(keyOut), HostPtr(name + static_cast<uint32_t>(start)), count);
}
GUEST_ROUTINE(MakeShaderNameKey);

GuestAddress FindShaderByName(GuestPtr<ShaderParamState> state, GuestAddress name) {
    GuestStackFrame frame(16);
    GuestAddress key = frame.Take(16, 8);
    MakeShaderNameKey(key, name);
    return SearchShaderTree(state, key).Address();
}
GUEST_ROUTINE(FindShaderByName);

GuestAddress AddShaderByName(GuestPtr<ShaderParamState> state, uint32_t type, GuestAddress data, uint32_t nameIndex,
                             GuestAddress name) {
    Node node(FindShaderByName(state, name));
    if (!node) {
        node = Node(platform::OperatorNew(sizeof(ShaderConstantTable)));
        if (!node) return 0;
        GuestStackFrame frame(32);
        GuestAddress key = frame.Take(16, 8);
        GuestAddress word = frame.Take(4, 4);
        MakeShaderNameKey(key, name);
        InitShaderConstantTable(node, key);
        CreateShaderConstantTable(node, type, data, nameIndex);
        Store32(word, node.Address());
        platform::VectorPushBackWord(NodeVector(state), word);
        RebuildShaderIndex(state);
    }
    node->refCount = node->refCount + 1;
    return KeyOf(node);
}
GUEST_ROUTINE(AddShaderByName);

uint32_t ReleaseShaderByKey(GuestPtr<ShaderParamState> state, GuestAddress key) {
    Node node = SearchShaderTree(state, key);
    if (!node) return 0;
    GuestPtr<platform::WordVector> nodes = NodeVector(state);
    bool listed = false;
    for (GuestAddress at = nodes->begin; at < nodes->end; at += 4) listed = listed || Load32(at) == node.Address();
    if (!listed) return 0;
    uint32_t count = node->refCount;
    node->refCount = count - 1;
    if (count == 1) {
        if (state->currentVertex.Address() == node.Address()) {
            Unbind(node);
            state->currentVertex = Node();
        }
        if (state->currentPixel.Address() == node.Address()) {
            Unbind(node);
            state->currentPixel = Node();
        }
        RemoveWord(nodes, node.Address());
        // Departure: unlike the console, which leaves a node bound
        // this frame in that list: the frame's end would then write into
        // the freed node.
        RemoveWord(BoundVector(state), node.Address());
        ReleaseShaderConstantTable(node);
        platform::OperatorDelete(node.Address());
        RebuildShaderIndex(state);
    }
    return 1;
}
GUEST_ROUTINE(ReleaseShaderByKey);

void EndFrameShaders(GuestPtr<ShaderParamState> state) {
    GuestPtr<platform::WordVector> bound = BoundVector(state);
    for (GuestAddress at = bound->begin; at < bound->end; at += 4) ClearShaderBoundFlag(Node(Load32(at)));
    GuestStackFrame frame(16);
    platform::VectorEraseRange(frame.Take(4, 4), bound, bound->begin, bound->end);
}
GUEST_ROUTINE(EndFrameShaders);

void ClearCurrentShaders(GuestPtr<ShaderParamState> state) {
    if (state->currentVertex) {
        Unbind(state->currentVertex);
        state->currentVertex = Node();
    }
    if (state->currentPixel) {
        Unbind(state->currentPixel);
        state->currentPixel = Node();
    }
}
GUEST_ROUTINE(ClearCurrentShaders);

void RebuildShaderIndex(GuestPtr<ShaderParamState> state) {
    NoteShaderTreeChanged();
    GuestPtr<platform::WordVector> v = NodeVector(state);
    uint32_t n = WordCount(v);
    if (n == 0) {
        state->treeRoot = Node();
        return;
    }
    std::vector<GuestAddress> nodes(n);
    for (uint32_t i = 0; i < n; ++i) nodes[i] = Load32(v->begin + 4 * i);
    std::stable_sort(nodes.begin(), nodes.end(), [](GuestAddress a, GuestAddress b) {
        return CompareShaderKeys(KeyOf(Node(a)), KeyOf(Node(b))) < 0;
    });
    for (uint32_t i = 0; i < n; ++i) Store32(v->begin + 4 * i, nodes[i]);
    state->treeRoot = Node(nodes[BuildIndexTree(nodes, 0, n - 1)]);
}
GUEST_ROUTINE(RebuildShaderIndex);

// ---- the record ----------------------------------------------------------------------------

void NoteShaderTreeChanged() { g_treeGeneration.fetch_add(1, std::memory_order_relaxed); }

namespace {

struct KeptProduct {
    bool kept = false;
    uint32_t mode = 0;
    uint8_t a[sizeof(Matrix44)], b[sizeof(Matrix44)], product[sizeof(Matrix44)];
};

uint32_t FloatMode() {
#if defined(__SSE2__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

}  // namespace

void MultiplyMatricesKeepingLast(GuestAddress out, GuestAddress a, GuestAddress b) {
    // Two kept: a draw's three-matrix product takes two in turn.
    static thread_local KeptProduct kept[2];
    static thread_local uint32_t older = 0;
    // A matrix lies within one page (the matrices are 16-byte aligned).
    const uint8_t* x = HostPtr(a);
    const uint8_t* y = HostPtr(b);
    const uint32_t mode = FloatMode();
    for (uint32_t i = 0; i < 2; ++i) {
        const KeptProduct& k = kept[i];
        if (k.kept && k.mode == mode && std::memcmp(k.a, x, sizeof(Matrix44)) == 0 &&
            std::memcmp(k.b, y, sizeof(Matrix44)) == 0) {
            std::memcpy(HostPtr(out), k.product, sizeof(Matrix44));
            older = i ^ 1u;
            return;
        }
    }
    KeptProduct& k = kept[older];
    older ^= 1u;
    // Kept before the product is written: `out` may be one of them.
    std::memcpy(k.a, x, sizeof(Matrix44));
    std::memcpy(k.b, y, sizeof(Matrix44));
    Mat44MultiplyVector(GuestPtr<Matrix44>(out), GuestPtr<Matrix44>(a), GuestPtr<Matrix44>(b));
    std::memcpy(k.product, HostPtr(out), sizeof(Matrix44));
    k.mode = mode;
    k.kept = true;
}

void RunShaderParamHandlers(GuestPtr<ShaderParamState> state) {
    uint8_t* change = &state->viewChanged;
    for (uint32_t j = 0; j < kShaderChangeCount; ++j) {
        if (change[j] == 0) continue;
        CallGuest<void>(state->handlers[j], state);
        change[j] = 0;
    }
}
GUEST_ROUTINE(RunShaderParamHandlers);

GuestPtr<ShaderParamState> ShaderParamStateConstruct(GuestPtr<ShaderParamState> state) {
    NoteShaderTreeChanged();
    ShaderParamState& s = *state;
    for (platform::WordVector* v : {&s.nodes, &s.boundThisFrame}) {
        v->begin = 0;
        v->end = 0;
        v->capacity = 0;
    }
    s.treeRoot = Node();
    s.currentVertex = Node();
    s.currentPixel = Node();
    for (TextureObject& t : s.texturesA) TextureConstruct(GuestAddressOf(&t));
    for (ShaderLookupRing* ring : {&s.vertexRing, &s.pixelRing}) {
        for (auto& slot : ring->slots) slot.id = 0xFFFFFFFFu;
        ring->oldest = 0;
        ring->next = 0;
        ring->mask = 15;
    }
    s.vertexIds = GuestPtr<ShaderIdEntry>();
    s.vertexIdCount = 0;
    s.pixelIds = GuestPtr<ShaderIdEntry>();
    s.pixelIdCount = 0;
    std::memset(s.missingEntry.key, 0xFF, sizeof(s.missingEntry.key));
    s.missingEntry.id = 0;
    s.missingEntry.word14 = 0;
    s.floats440[0] = 0.0f;
    s.floats440[1] = 0.0f;
    s.floats440[2] = 1.0f;
    s.floats440[3] = LoadFloat(kShaderParamFloatAddress);
    for (TextureObject& t : s.texturesB) TextureConstruct(GuestAddressOf(&t));
    platform::VectorReserveWords(NodeVector(state), 2048);
    platform::VectorReserveWords(BoundVector(state), 128);
    std::memset(&s.viewChanged, 1, kShaderChangeCount);
    std::memset(s.handlers, 0, sizeof(s.handlers));
    const GuestAddress handlers[kShaderChangeCount] = {
        GUEST_ADDRESS_OF(CommitViewMatrixConstant),          GUEST_ADDRESS_OF(CommitProjectionMatrixConstant),
        GUEST_ADDRESS_OF(CommitViewProjectionConstant),      GUEST_ADDRESS_OF(CommitSlot3MatrixConstant),
        GUEST_ADDRESS_OF(CommitDirectionalLightConstants),   GUEST_ADDRESS_OF(CommitFogRangeConstant),
        GUEST_ADDRESS_OF(CommitWrapperVectorAConstant),      GUEST_ADDRESS_OF(CommitWrapperVectorBConstant),
        GUEST_ADDRESS_OF(CommitShadowMatrixConstant),        GUEST_ADDRESS_OF(CommitShadowLightConstant),
        GUEST_ADDRESS_OF(CommitShadowViewProjectionConstant)};
    for (uint32_t j = 0; j < kShaderChangeCount; ++j) s.handlers[j] = handlers[j];
    return state;
}
GUEST_ROUTINE(ShaderParamStateConstruct);

uint32_t GetShaderParamState() {
    if (Load32(kShaderParamStateWordAddress) == 0u) {
        GuestPtr<ShaderParamState> state(platform::OperatorNew(sizeof(ShaderParamState)));
        if (state) ShaderParamStateConstruct(state);
        Store32(kShaderParamStateWordAddress, state.Address());
    }
    return 1;
}
GUEST_ROUTINE(GetShaderParamState);

}  // namespace game::render
