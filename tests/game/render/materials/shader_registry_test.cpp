// The shader parameter state, its constant handlers and the shader registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "../model/par_builder.h"
#include "game/records/image_constants.h"
#include "game/render/device/transform_state.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/shadow/shadow_setup.h"
#include "shader_fakes.h"
#include "standins/crt/heap.h"
#include "game/render/materials/param_block_shaders.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using N = GuestPtr<ShaderConstantTable>;

using SetEntry = ParEntry;

// A shader set file: entries named in their element, their flag word as the
// attribute, 16 bytes of shader data starting 0xD0 + i.
std::vector<uint8_t> BuildShaderSet(std::vector<SetEntry> entries) {
    for (size_t i = 0; i < entries.size(); ++i) entries[i].data[0] = static_cast<uint8_t>(0xD0 + i);
    return BuildParFile(entries);
}

class ShaderRegistryTest : public DeviceTest {
protected:
    ShaderRegistryTest() {
        StoreFloat(kShaderParamFloatAddress, 0.25f);
        StoreFloat(kShadowLightScaleAddress, 2.0f);
        ShaderParamStateConstruct(sp());
        ClearAll();
    }

    void ClearAll() { std::memset(&sp()->viewChanged, 0, kShaderChangeCount); }

    std::pair<GuestAddress, uint32_t> PlaceSet(const std::vector<SetEntry>& entries) {
        std::vector<uint8_t> bytes = BuildShaderSet(entries);
        return {PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<uint32_t>(bytes.size())};
    }
    uint32_t Load(const std::vector<SetEntry>& vs, const std::vector<SetEntry>& ps, uint32_t vsMask = 0,
                  uint32_t psMask = 0) {
        auto v = PlaceSet(vs);
        auto p = PlaceSet(ps);
        return LoadShaderSets(sp(), v.first, p.first, vsMask, psMask, v.second, p.second);
    }
    GuestAddress KeyOf(const char* name) {
        GuestAddress key = Alloc(16);
        MakeShaderNameKey(key, PlaceString(name));
        return key;
    }
    std::vector<GuestAddress> Nodes() {
        std::vector<GuestAddress> out;
        for (GuestAddress at = sp()->nodes.begin; at < sp()->nodes.end; at += 4) out.push_back(Load32(at));
        return out;
    }
    N Add(const char* name, uint32_t type = 0) {
        return N(AddShaderByName(sp(), type, 0x1234, 7, PlaceString(name)) - 16);
    }
    // A shader whose microcode declares one constant ("Probe" after the
    // table drops its first character), in register 4.
    N AddWithConstant(const char* name, uint32_t type = 0) {
        const std::vector<uint8_t> bytes = guest::testing::BuildMicrocode({{"$Probe", type, 4}});
        const GuestAddress code = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return N(AddShaderByName(sp(), type, code, static_cast<uint32_t>(bytes.size()), PlaceString(name)) - 16);
    }
    static constexpr GuestAddress kProbeRoutine = 0x82FF0100;

    ShaderTableWatch fakes_;
};

TEST_F(ShaderRegistryTest, ConstructionSetsEveryChangeByteAndHandler) {
    ShaderParamStateConstruct(sp());
    const uint8_t* change = &sp()->viewChanged;
    for (uint32_t j = 0; j < kShaderChangeCount; ++j) EXPECT_EQ(change[j], 1) << j;
    EXPECT_EQ(sp()->handlers[0], GUEST_ADDRESS_OF(CommitViewMatrixConstant));
    EXPECT_EQ(sp()->handlers[4], GUEST_ADDRESS_OF(CommitDirectionalLightConstants));
    EXPECT_EQ(sp()->handlers[10], GUEST_ADDRESS_OF(CommitShadowViewProjectionConstant));
    EXPECT_EQ(sp()->vertexRing.mask, 15u);
    EXPECT_EQ(sp()->pixelRing.slots[3].id, 0xFFFFFFFFu);
    EXPECT_EQ(sp()->missingEntry.id, 0u);
    EXPECT_EQ(sp()->missingEntry.key[15], 0xFF);
    EXPECT_EQ(sp()->floats440[2], 1.0f);
    EXPECT_EQ(sp()->floats440[3], 0.25f);
    EXPECT_EQ(sp()->texturesA[4].classWord, image::kTextureObjectClass);
    EXPECT_EQ(sp()->texturesB[2].minFilter, 2u);
    EXPECT_EQ(sp()->nodes.capacity - sp()->nodes.begin, 2048u * 4);
    EXPECT_EQ(sp()->boundThisFrame.capacity - sp()->boundThisFrame.begin, 128u * 4);
}

TEST_F(ShaderRegistryTest, HandlersRunInByteOrderAndWriteTheirValues) {
    SetTransformMatrix(w(), 1, PlaceMat({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1}));
    SetTransformMatrix(w(), 2, PlaceMat({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -2, 0}));
    std::memset(&sp()->viewChanged, 1, kShaderChangeCount);
    w()->float1D0[0] = 1.0f;
    w()->float1D0[1] = 2.0f;
    w()->float1D0[2] = 3.0f;
    for (int i = 0; i < 4; ++i) ts().fogVector[i] = 10.0f + i;
    GuestPtr<ShadowMapSetup> shadow = w()->shadowSetup;
    shadow->lightDirection[0] = 0.5f;
    shadow->lightDirection[1] = -1.0f;
    shadow->lightDirection[2] = 0.25f;
    RunShaderParamHandlers(sp());
    EXPECT_EQ(fakes_.WrittenIds(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (uint32_t j = 0; j < kShaderChangeCount; ++j) EXPECT_EQ((&sp()->viewChanged)[j], 0) << j;
    const auto& writes = fakes_.writes;
    EXPECT_EQ(writes[5].values, (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(writes[6].values, (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(writes[9].values, (std::vector<float>{1.0f, -2.0f, 0.5f, 1.0f}));
    EXPECT_EQ(writes[0].count, 4u);
    // View-projection: the view applied first.
    Mat view = Read(GetTransformMatrix(w(), 1)), projection = Read(GetTransformMatrix(w(), 2)), product{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) product[4 * r + c] += view[4 * r + k] * projection[4 * k + c];
    Mat sent;
    std::copy(writes[2].values.begin(), writes[2].values.end(), sent.begin());
    ExpectMatNear(sent, product, 1e-4f);

    fakes_.writes.clear();
    RunShaderParamHandlers(sp());
    EXPECT_TRUE(fakes_.writes.empty());
    sp()->fogChanged = 1;
    RunShaderParamHandlers(sp());
    EXPECT_EQ(fakes_.WrittenIds(), (std::vector<uint32_t>{5}));
}

struct LightCase {
    bool on0, on1;
    std::vector<float> rows;  // x, y, z of R0..R3, then R0.w
};

TEST_F(ShaderRegistryTest, DirectionalLightsPackEnabledLightsFirst) {
    const LightCase cases[] = {
        {false, true, {-0.f, -1.f, -0.f, 0, 0, 0, 0.5f, 0.6f, 0.7f, 0, 0, 0, 1.0f}},
        {false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f}},
        {true, true, {-1.f, -0.f, -0.f, -0.f, -1.f, -0.f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f, 0.7f, 2.0f}},
        {true, false, {-1.f, -0.f, -0.f, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0, 0, 0, 1.0f}},
    };
    float dirs[2][3] = {{1, 0, 0}, {0, 1, 0}}, colours[2][3] = {{0.1f, 0.2f, 0.3f}, {0.5f, 0.6f, 0.7f}};
    for (const LightCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.on0 << c.on1);
        for (uint32_t l = 0; l < 2; ++l) {
            SetDirLightEnabled(w(), l, (l == 0 ? c.on0 : c.on1) ? 1 : 0);
            GuestAddress colour = GetSlotRecord(w(), l).Address(), dir = GetSlotRecordBody(w(), l);
            for (int i = 0; i < 3; ++i) {
                StoreFloat(colour + 4 * i, colours[l][i]);
                StoreFloat(dir + 4 * i, dirs[l][i]);
            }
        }
        fakes_.writes.clear();
        CommitDirectionalLightConstants(sp());
        ASSERT_EQ(fakes_.writes.size(), 1u);
        const std::vector<float>& v = fakes_.writes[0].values;
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(v[4 * r + i], c.rows[3 * r + i]) << "R" << r << "." << i;
        EXPECT_EQ(v[3], c.rows[12]);
    }
}

TEST_F(ShaderRegistryTest, LoadBuildsIdTablesAndNodesHonouringTheExcludeMasks) {
    ASSERT_EQ(
        Load({{"vsSkin", 0x11}, {"vsDebug", 0x80}, {"vsFlat", 0x12}}, {{"psLit", 0x21}, {"psTool", 0x40}}, 0x80, 0x40),
        1u);
    EXPECT_EQ(sp()->vertexIdCount, 3u);
    EXPECT_EQ(sp()->pixelIdCount, 2u);
    EXPECT_EQ(sp()->vertexIds[1].id, 0xFFFFFFFFu);  // excluded: no node
    EXPECT_EQ(sp()->pixelIds[1].id, 0xFFFFFFFFu);
    EXPECT_EQ(sp()->vertexIds[2].id, 0x12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sp()->vertexIds[2].key)), "vsFlat");
    EXPECT_EQ(Nodes().size(), 3u);
    const std::vector<d3d::Call> creates = fakes_.Since("XGCreateConstantTable");
    ASSERT_EQ(creates.size(), 3u);
    EXPECT_EQ(Load8(GuestAddress(creates[2].args[0])), 0xD0);  // the pixel set's first entry
    EXPECT_EQ(creates[2].args[1], 32u);  // the entry's word (0x100) cut to the 32 bytes left in its file
    N node(FindShaderByName(sp(), PlaceString("psLit")));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->kind, 1u);
    EXPECT_EQ(node->refCount, 1u);
    // Found by key through the tree, not for an excluded entry.
    GuestAddress key = GuestAddressOf(sp()->vertexIds[2].key);
    EXPECT_EQ(FindShaderByKey(sp(), key), FindShaderByName(sp(), PlaceString("vsFlat")));
    EXPECT_EQ(FindShaderByKey(sp(), GuestAddressOf(sp()->vertexIds[1].key)), 0u);
    EXPECT_EQ(FindShaderByKey(sp(), GuestAddressOf(sp()->missingEntry.key)), 0u);
}

// The parameter block's two lookups, reached through class tables by address:
// the shader object already made for a key's record in table A or table B, or
// 0; neither creates anything.
TEST_F(ShaderRegistryTest, TheBlocksKeyLookupsFindOnlyWhatExists) {
    ASSERT_EQ(
        Load({{"vsSkin", 0x11}, {"vsDebug", 0x80}, {"vsFlat", 0x12}}, {{"psLit", 0x21}, {"psTool", 0x40}}, 0x80, 0x40),
        1u);
    const size_t nodes = Nodes().size();
    const GuestAddress findA = GUEST_ADDRESS_OF(FindShaderAForKey), findB = GUEST_ADDRESS_OF(FindShaderBForKey);
    struct Case {
        GuestAddress routine;
        uint32_t key;
        const char* found;  // nullptr: none
    } cases[] = {
        {findA, 0x11, "vsSkin"}, {findA, 0x12, "vsFlat"}, {findA, 0x80, nullptr}, {findA, 0x21, nullptr},
        {findB, 0x21, "psLit"},  {findB, 0x40, nullptr},  {findB, 0x11, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.routine == findA ? "A " : "B ") << c.key);
        const GuestAddress want = c.found ? FindShaderByName(sp(), PlaceString(c.found)) : 0u;
        if (c.found) ASSERT_NE(want, 0u);
        EXPECT_EQ(CallGuest<GuestAddress>(c.routine, 0x20F00000u, c.key), want);
    }
    EXPECT_EQ(Nodes().size(), nodes) << "nothing is created";
}

TEST_F(ShaderRegistryTest, MicrocodeIsReadOnlyWithinItsSetFile) {
    // One entry whose word leaves the size to the microcode, whose header
    // claims a megabyte and 4096 constants: only the file's bytes are given
    // to the constant table, which refuses the container (the console read
    // the constants from whatever lay past the file).
    std::vector<uint8_t> code = guest::testing::BuildMicrocode({{"$a", 0, 4}});
    code[5] = 0x10;   // length 0x100000 and more
    code[10] = 0x10;  // 4096 constants
    std::vector<uint8_t> file = BuildParFile({{"vsBig", 0x11, code}});
    file[80] = file[81] = file[82] = file[83] = 0xFF;  // the entry's word: 0xFFFFFFFF, "ask the microcode"
    const GuestAddress v = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
    auto p = PlaceSet({});
    ASSERT_EQ(LoadShaderSets(sp(), v, p.first, 0, 0, static_cast<uint32_t>(file.size()), p.second), 1u);
    const std::vector<d3d::Call> creates = fakes_.Since("XGCreateConstantTable");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_LE(creates[0].args[1], file.size());
    N node(FindShaderByName(sp(), PlaceString("vsBig")));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->constantTable, 0u);
    EXPECT_EQ(node->paramCount, 0u);
}

// The console loads a second time over the first (losing the tables and
// registering every key twice); the second load is refused here.
TEST_F(ShaderRegistryTest, ASecondLoadIsRefused) {
    ASSERT_EQ(Load({{"a", 1}}, {{"b", 2}}), 1u);
    GuestAddress table = sp()->vertexIds.Address();
    EXPECT_EQ(Load({{"c", 3}}, {{"d", 4}}), 0u);
    EXPECT_EQ(sp()->vertexIds.Address(), table);
    EXPECT_EQ(Nodes().size(), 2u);
}

TEST_F(ShaderRegistryTest, RingAnswersRepeatsAndDropsTheOldestOfFifteen) {
    std::vector<SetEntry> set;
    for (uint32_t i = 0; i < 20; ++i) set.push_back({"s" + std::to_string(i), 100 + i});
    ASSERT_EQ(Load(set, {}), 1u);
    GuestPtr<ShaderIdEntry> table = sp()->vertexIds;
    EXPECT_EQ(FindVertexShaderEntry(sp(), 105), table.Address() + 24 * 5);
    // Answered from the ring: the table's id no longer matters.
    table[5].id = 999;
    EXPECT_EQ(FindVertexShaderEntry(sp(), 105), table.Address() + 24 * 5);
    EXPECT_EQ(sp()->vertexRing.next, 1u);
    table[5].id = 105;
    for (uint32_t i = 0; i < 15; ++i) FindVertexShaderEntry(sp(), 100 + i);  // 100..114; 105 is a hit
    EXPECT_EQ(sp()->vertexRing.next, 15u);
    EXPECT_EQ(sp()->vertexRing.oldest, 0u);
    FindVertexShaderEntry(sp(), 115);  // the 16th distinct id drops the oldest (105)
    EXPECT_EQ(sp()->vertexRing.oldest, 1u);
    EXPECT_EQ(sp()->vertexRing.next, 0u);
    EXPECT_EQ(sp()->vertexRing.slots[15].id, 115u);
    GuestAddress missing = sp().Address() + offsetof(ShaderParamState, missingEntry);
    EXPECT_EQ(FindVertexShaderEntry(sp(), 5000), missing);
    EXPECT_EQ(FindPixelShaderEntry(sp(), 105), missing);  // no pixel table entries
}

TEST_F(ShaderRegistryTest, RingSearchTakesTheNewestSlotWithAnIndexInsideTheTable) {
    // Rings as anything may have left them: few distinct ids (so a ring holds
    // the same id more than once), indexes past the table, every position of
    // the newest slot, and smaller masks. Each answer is checked against the
    // plain search: from the slot before `next` back to the one after it, the
    // first slot with the id and an index inside the table, else the table's
    // first entry with the id, else the missing entry.
    std::vector<SetEntry> set;
    for (uint32_t i = 0; i < 8; ++i) set.push_back({"r" + std::to_string(i), 200 + i % 5});
    ASSERT_EQ(Load(set, {}), 1u);
    const GuestAddress table = sp()->vertexIds.Address();
    const uint32_t count = sp()->vertexIdCount;
    const GuestAddress missing = sp().Address() + offsetof(ShaderParamState, missingEntry);
    ShaderLookupRing& ring = sp()->vertexRing;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (uint32_t round = 0; round < 2000; ++round) {
        const uint32_t masks[] = {15, 15, 15, 7, 3, 0};
        ring.mask = masks[next(6)];
        for (auto& slot : ring.slots) {
            slot.id = 200 + next(7);  // 205 and 206 are in no table entry
            slot.index = next(10);    // 8 and 9 are past the table
        }
        ring.next = next(16);
        ring.oldest = next(16);
        const uint32_t id = 200 + next(8);
        const uint32_t mask = ring.mask & 15u, newest = ring.next & mask, oldest = ring.oldest & mask;
        GuestAddress expected = 0;
        if (oldest != newest)
            for (uint32_t i = (newest - 1) & mask; i != newest && expected == 0; i = (i - 1) & mask)
                if (ring.slots[i].id == id && ring.slots[i].index < count) expected = table + 24 * ring.slots[i].index;
        for (uint32_t j = 0; j < count && expected == 0; ++j)
            if (GuestPtr<ShaderIdEntry>(table)[j].id == id) expected = table + 24 * j;
        if (expected == 0) expected = missing;
        ASSERT_EQ(FindVertexShaderEntry(sp(), id), expected)
            << "round " << round << " mask " << mask << " next " << newest << " oldest " << oldest << " id " << id;
    }
}

TEST_F(ShaderRegistryTest, LongNamesDropTheirLastCharacter) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {{"short", "short"},
                 {"exactly15chars!", "exactly15chars!"},
                 {"sixteen_chars_ab", "sixteen_chars_a"},
                 {"ABCDEFGHIJKLMNOPQRST", "EFGHIJKLMNOPQRS"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(KeyOf(c.name)))), c.key) << c.name;

    N first = Add("ABCDEFGHIJKLMNOPQRST");
    N second = Add("ABCDEFGHIJKLMNOPQRSU");  // differs only in its last character
    EXPECT_EQ(second.Address(), first.Address());
    EXPECT_EQ(first->refCount, 2u);
    EXPECT_EQ(fakes_.Creates(), 1u);
}

TEST_F(ShaderRegistryTest, TreeOverTheSortedNodes) {
    N only = Add("only");
    EXPECT_EQ(sp()->treeRoot.Address(), only.Address());
    EXPECT_EQ(only->treeLeft, 0u);
    EXPECT_EQ(only->treeRight, 0u);
    const char* names[] = {"g", "b", "f", "a", "e", "c", "d"};
    for (const char* n : names) Add(n);
    std::vector<GuestAddress> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 8u);
    for (size_t i = 1; i < nodes.size(); ++i) EXPECT_LT(std::memcmp(N(nodes[i - 1])->key, N(nodes[i])->key, 16), 0);
    // mid = lo + (hi - lo + 1) / 2 over 0..7 is 4.
    EXPECT_EQ(sp()->treeRoot.Address(), nodes[4]);
    for (const char* n : names) EXPECT_NE(FindShaderByName(sp(), PlaceString(n)), 0u) << n;
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("h")), 0u);
}

TEST_F(ShaderRegistryTest, RebindingTheCurrentVertexShader) {
    N vs = AddWithConstant("vs"), other = Add("other");
    ASSERT_EQ(vs->paramCount, 1u);
    GuestPtr<ShaderConstantParam> param(vs->params);
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> routine(kProbeRoutine);
    param->delegate.routine = kProbeRoutine;
    SetShaderByKey(sp(), GuestAddressOf(vs->key), 0x11, 0x22);
    EXPECT_EQ(sp()->currentVertex.Address(), vs.Address());
    ASSERT_EQ(fakes_.Since("D3DSetVertexShader").size(), 1u);
    EXPECT_EQ(fakes_.Since("D3DSetVertexShader")[0].args[0], GuestAddress(vs->shader));
    EXPECT_NE(vs->shader, 0u);
    ASSERT_EQ(routine.callCount(), 1u);
    EXPECT_EQ(routine.calls()[0], std::make_tuple(param.Address(), GuestAddress{0x11}, GuestAddress{0x22}));
    EXPECT_EQ(vs->applyPending, 0);
    ASSERT_EQ(Load32(sp()->boundThisFrame.begin), vs.Address());

    fakes_.writes.clear();
    sp()->fogChanged = 1;
    EXPECT_EQ(SetShaderByKey(sp(), GuestAddressOf(vs->key), 0x33, 0x44), vs.Address());
    EXPECT_EQ(routine.callCount(), 2u);                          // the parameters again
    EXPECT_EQ(fakes_.WrittenIds(), (std::vector<uint32_t>{5}));  // the changed constants
    EXPECT_EQ(fakes_.Since("D3DSetVertexShader").size(), 1u);    // not set on the device again
    EXPECT_EQ(sp()->boundThisFrame.end - sp()->boundThisFrame.begin, 4u);

    // Another vertex shader unbinds the first.
    param->uploadPending = 0;
    BindShader(sp(), other, 0, 0);
    EXPECT_EQ(param->uploadPending, 1);  // its parameters are sent again at its next bind
    EXPECT_EQ(SetShaderByKey(sp(), KeyOf("missing"), 0, 0), 0u);
    // A pixel shader runs no constant handlers.
    N ps = Add("ps", 1);
    sp()->fogChanged = 1;
    fakes_.writes.clear();
    BindShader(sp(), ps, 0, 0);
    EXPECT_TRUE(fakes_.writes.empty());
    EXPECT_EQ(sp()->currentPixel.Address(), ps.Address());

    EXPECT_EQ(vs->bound + other->bound + ps->bound, 3);
    EndFrameShaders(sp());
    EXPECT_EQ(vs->bound + other->bound + ps->bound, 0);
    EXPECT_EQ(sp()->boundThisFrame.end, sp()->boundThisFrame.begin);
    ClearCurrentShaders(sp());
    EXPECT_FALSE(sp()->currentVertex);
    EXPECT_FALSE(sp()->currentPixel);
}

TEST_F(ShaderRegistryTest, ReleaseDropsTheLastReferenceEverywhere) {
    N vs = AddWithConstant("vs");
    Add("vs");
    N keep = Add("keep");
    GuestAddress key = PlaceBytes(vs->key, 16);
    BindShader(sp(), vs, 0, 0);
    EXPECT_EQ(ReleaseShaderByKey(sp(), key), 1u);
    EXPECT_EQ(vs->refCount, 1u);
    EXPECT_EQ(fakes_.ConstantTableReleases(), 0u);
    const GuestAddress shader = vs->shader;
    EXPECT_EQ(ReleaseShaderByKey(sp(), key), 1u);
    // The node's shader unset and released, its constant table released.
    EXPECT_EQ(fakes_.ConstantTableReleases(), 1u);
    EXPECT_EQ(d3d::LiveConstantTables(), 0u);
    EXPECT_EQ(fakes_.Since("D3DResourceRelease").back().args[0], shader);
    EXPECT_FALSE(sp()->currentVertex);
    EXPECT_EQ(Nodes(), (std::vector<GuestAddress>{keep.Address()}));
    EXPECT_EQ(FindShaderByKey(sp(), key), 0u);
    EXPECT_EQ(ReleaseShaderByKey(sp(), key), 0u);
    // The console leaves the freed node in the frame's bound list, where the
    // frame's end would write into it; it is taken out with the node here.
    EXPECT_EQ(sp()->boundThisFrame.end, sp()->boundThisFrame.begin);
    keep->bound = 1;  // not in the frame's list: left alone
    EndFrameShaders(sp());
    EXPECT_EQ(keep->bound, 1);
}

// A search's answer is kept between draws: it must follow every change of
// the tree (a node added or released, the state made again), whether the
// kept answer was a node or none.
TEST_F(ShaderRegistryTest, SearchesFollowTheTreeAsItChanges) {
    for (const char* n : {"b", "d", "f"}) Add(n);
    const GuestAddress d = FindShaderByName(sp(), PlaceString("d"));
    ASSERT_NE(d, 0u);
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("d")), d);  // asked again: the same node
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("c")), 0u);
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("c")), 0u);
    // Added after its search missed: found.
    const N c = Add("c");
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("c")), c.Address());
    // Released after its search found it: gone.
    const GuestAddress key = PlaceBytes(N(d)->key, 16);
    EXPECT_EQ(FindShaderByKey(sp(), key), d);
    ASSERT_EQ(ReleaseShaderByKey(sp(), key), 1u);
    EXPECT_EQ(FindShaderByKey(sp(), key), 0u);
    // The other nodes are still found where the new tree holds them.
    for (const char* n : {"b", "c", "f"}) EXPECT_NE(FindShaderByName(sp(), PlaceString(n)), 0u) << n;
    // A state made anew holds no tree: nothing is found.
    ShaderParamStateConstruct(sp());
    EXPECT_EQ(FindShaderByName(sp(), PlaceString("b")), 0u);
}

// A new node's reference count is read right after its set-up: it counts
// from zero whatever the heap block held before (a fill byte here), so two
// runs whose heaps held different bytes count alike.
TEST_F(DeviceTest, NewShaderNodeCountsFromZeroWhateverTheHeapHeld) {
    ShaderParamStateConstruct(sp());
    for (int fill : {0xA5, 0x5A}) {
        crt::SetHeapFillByte(fill);
        const std::string name = "vsFill" + std::to_string(fill);
        GuestPtr<ShaderConstantTable> node(AddShaderByName(sp(), 0, 0, 0, PlaceString(name)) - 16);
        crt::SetHeapFillByte(-1);
        EXPECT_EQ(node->refCount, 1u) << fill;
    }
}

}  // namespace
}  // namespace game::render::device_testing
