#include <gtest/gtest.h>

#include <cmath>

#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "../render_fixture.h"

namespace game::render::testing {
namespace {

class CommandListTest : public RenderTest {
protected:
    GuestPtr<RenderCommandList> list = CommandList();

    // Allocates a command of `kind` with `bytes` of payload and answers its
    // header address.
    GuestAddress Record(uint32_t kind, float key, uint32_t normalised = 0, uint32_t bytes = 16) {
        GuestAddress header = list->writePointer;
        GuestAddress payload = AllocRenderCommand(list, kind);
        CommitRenderCommand(list, payload + bytes, key, normalised);
        return header;
    }
    GuestAddress RecordEx(float key, uint32_t options) {
        GuestAddress header = list->writePointer;
        CommitRenderCommandEx(list, AllocRenderCommand(list, 3) + 16, key, options);
        return header;
    }
    int32_t BucketOfOnly() {
        auto filed = Walk();
        EXPECT_EQ(filed.size(), 1u);
        return filed.empty() ? -1 : filed[0].bucket;
    }
};

TEST_F(CommandListTest, SetUpGivesTheBufferMapsAndAnEmptyList) {
    GuestAddress start = list->bufferStart;
    EXPECT_EQ(start % 16, 0u);
    EXPECT_EQ(list->bufferLimit, start + 0xE6666);
    EXPECT_EQ(list->bufferEnd, start + 0x100000);
    EXPECT_EQ(list->writePointer, start);
    EXPECT_EQ(list->sortMode, 1u);
    const int32_t bases[5] = {0, 0, 8178, 8182, 8186};
    const float scales[5] = {0.0f, kMapOneScale, kSplitScale, kSlotScale, kSplitScale};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->depthMaps[i].baseBucket, bases[i]) << i;
        EXPECT_EQ(list->depthMaps[i].scale, scales[i]) << i;
    }
    EXPECT_EQ(list->activeScale, kMapOneScale);
    // The shared identity matrix is in place from the start.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(F(kSharedIdentityMatrixAddress + 4 * k), k % 5 == 0 ? 1.0f : 0.0f);
    // A second set-up keeps the buffer.
    InitCommandList(list);
    EXPECT_EQ(list->bufferStart, start);
    EXPECT_EQ(alloc_.callCount(), 1u);
}

TEST_F(CommandListTest, TwoAllocationsWithoutACommitShareTheirPlace) {
    GuestAddress a = AllocRenderCommand(list, 2);
    GuestAddress b = AllocRenderCommand(list, 7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(KindOf(a - 16), 7u);
    EXPECT_EQ(Load32(a - 16), 0u);
    EXPECT_EQ(Load32(a - 8), 0u);
    EXPECT_EQ(Load32(a - 4), 0u);
}

TEST_F(CommandListTest, BucketAndChainOrder) {
    GuestAddress first = Record(0, 70.0f / kMapOneScale, 1);
    GuestAddress a = Record(0, 5.0f / kMapOneScale, 1);
    GuestAddress b = Record(1, 5.0f / kMapOneScale, 1);
    GuestAddress c = Record(2, 5.0f / kMapOneScale, 1);
    auto filed = Walk();
    ASSERT_EQ(filed.size(), 4u);
    // Bucket 5 before bucket 70; inside a bucket the last commit runs first.
    EXPECT_EQ(filed[0].header, c);
    EXPECT_EQ(filed[1].header, b);
    EXPECT_EQ(filed[2].header, a);
    EXPECT_EQ(filed[3].header, first);
    EXPECT_EQ(filed[0].bucket, 5);
    EXPECT_EQ(filed[3].bucket, 70);
    EXPECT_EQ(list->groupFlags[0], 1);
    EXPECT_EQ(list->groupFlags[1], 1);
    EXPECT_EQ(list->groupFlags[2], 0);
    ResetCommandList(list);
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(list->groupFlags[0], 0);
    EXPECT_EQ(list->writePointer, list->bufferStart);
}

TEST_F(CommandListTest, WritePointerRoundsTheEndUpToSixteen) {
    const struct { uint32_t endOffset, expected; } cases[] = {{1, 16}, {16, 16}, {17, 32}, {16 + 72, 96}};
    for (const auto& c : cases) {
        ResetCommandList(list);
        GuestAddress p = list->writePointer;
        AllocRenderCommand(list, 2);
        CommitRenderCommand(list, p + c.endOffset, 1.0f, 0);
        EXPECT_EQ(list->writePointer, p + c.expected) << c.endOffset;
    }
}

TEST_F(CommandListTest, ImmediateModeRunsAtOnceAndReusesItsBytes) {
    EXPECT_EQ(SetCommandListMode(0), 0.0f);
    GuestAddress p = list->writePointer;
    GuestAddress payload = AllocRenderCommand(list, 3);
    CommitRenderCommand(list, payload + 40, 0.0f, 0);  // even a key below the near limit runs
    ASSERT_EQ(ran_.size(), 1u);
    EXPECT_EQ(ran_[0], payload);
    EXPECT_EQ(list->writePointer, p);
    EXPECT_EQ(AllocRenderCommand(list, 4), payload);
    // A kind of 19 or more is neither run nor queued.
    CommitRenderCommand(list, payload + 16, 1.0f, 0);
    AllocRenderCommand(list, 19);
    CommitRenderCommand(list, payload + 16, 1.0f, 0);
    EXPECT_EQ(ran_.size(), 2u);
    EXPECT_TRUE(Walk().empty());
    ResetCommandList(list);
    EXPECT_EQ(list->sortMode, 1u);
}

TEST_F(CommandListTest, SuppressedAndTooNearCommitsLeaveTheListAlone) {
    GuestAddress p = list->writePointer;
    Suppress(true);
    Record(2, 1.0f);
    CommitRenderCommandAtSlot(list, AllocRenderCommand(list, 16) + 16, 1);
    CommitRenderCommandEx(list, AllocRenderCommand(list, 3) + 16, 1.0f, 0);  // not even at once
    Suppress(false);
    Record(2, kNear * 0.5f);  // nearer than the near limit
    RecordEx(kNear * 0.99f, 1);
    EXPECT_TRUE(Walk().empty());
    EXPECT_TRUE(ran_.empty());
    EXPECT_EQ(list->writePointer, p);
}

TEST_F(CommandListTest, ModesAndKeyMapping) {
    const struct {
        const char* what;
        int32_t mode;
        float key;
        uint32_t normalised;
        int32_t bucket;
    } cases[] = {
        {"distance at the near limit", 1, kNear, 0, 4096},
        {"distance four times the limit", 1, 4 * kNear, 0, 1024},
        {"order value above 1 counts as 1", 1, 1.5f, 1, 4096},
        {"order value below 0 counts as 0", 1, -0.5f, 1, 0},
        {"order value below the near limit is kept", 1, 0.1f, 1, 409},
        {"slot map from mode 3", 3, kNear, 0, 8184},
        {"split: 1 / key below 0.5 fills the far half", 2, 4.0f, 0, 8179},
        {"split: 1 / key of 0.5 starts the near half", 2, 2.0f, 0, 8186},
        {"split: near keys end the near half", 2, 1.0f, 0, 8189},
        {"split: order value 0.75", 2, 0.75f, 1, 8187},
        {"a distance that is not a number is kept, in the first bucket", 1, NAN, 0, 0},
        {"split: not a number takes the near half", 2, NAN, 0, 8186},
    };
    for (const auto& c : cases) {
        ResetCommandList(list);
        SetCommandListMode(c.mode);
        Record(3, c.key, c.normalised);
        EXPECT_EQ(BucketOfOnly(), c.bucket) << c.what;
    }
}

TEST_F(CommandListTest, SetModeClampsAndAnswersTheScale) {
    EXPECT_EQ(SetCommandListMode(-5), 0.0f);
    EXPECT_EQ(list->sortMode, 0u);
    EXPECT_EQ(SetCommandListMode(7), kSlotScale);
    EXPECT_EQ(list->sortMode, 3u);
    EXPECT_EQ(list->activeBaseBucket, 8182);
    EXPECT_EQ(GetCommandDepthMode(), 3u);
}

TEST_F(CommandListTest, SlotCommits) {
    const struct {
        int32_t slot;
        int32_t bucket;
    } cases[] = {{-4, 8182}, {0, 8182}, {1, 8183}, {2, 8184}, {9, 8184}};  // the 2.75 scale holds two slots past 0
    for (const auto& c : cases) {
        ResetCommandList(list);
        SetCommandListMode(0);  // slots are queued in any mode
        CommitRenderCommandAtSlot(list, AllocRenderCommand(list, 16) + 32, c.slot);
        EXPECT_EQ(BucketOfOnly(), c.bucket) << c.slot;
        EXPECT_TRUE(ran_.empty());
    }
}

TEST_F(CommandListTest, CommitWithOptions) {
    const struct {
        const char* what;
        float key;
        uint32_t options;
        int32_t bucket;  // -1: not filed
    } cases[] = {
        {"mode 1 at the near limit", kNear, 1, 4096},
        {"mode 1 just below the limit", 0.2499f, 1, -1},
        {"mode 2, converted 0.5: start of entry 4", 2.0f, 2, 8186},
        {"mode 2, very distant: entry 2's base", 1.0e6f, 2, 8178},
        {"mode 2, converted key far above 1", kNear, 2, 8189},
        {"mode 3: scale 2.75 acts as 2", kNear, 3, 8184},
        {"mode 4", kNear, 4, 8189},
        {"raw key in mode 1", 0.5f, 0x101, 2048},
        {"raw key in mode 3", 1.0f, 0x103, 8184},
        {"raw key beyond the last bucket", 3.0f, 0x101, -1},
        {"mode above 4", 1.0f, 5, -1},
        {"bits above the raw byte are ignored", kNear, 0xFFFF0001, 4096},
    };
    for (const auto& c : cases) {
        ResetCommandList(list);
        RecordEx(c.key, c.options);
        auto filed = Walk();
        if (c.bucket < 0) {
            EXPECT_TRUE(filed.empty()) << c.what;
        } else {
            ASSERT_EQ(filed.size(), 1u) << c.what;
            EXPECT_EQ(filed[0].bucket, c.bucket) << c.what;
        }
    }
}

TEST_F(CommandListTest, CommitWithOptionsInModeZeroRunsAtOnce) {
    GuestAddress p = list->writePointer;
    GuestAddress payload = AllocRenderCommand(list, 3);
    CommitRenderCommandEx(list, payload + 16, 0.0f, 0);
    ASSERT_EQ(ran_.size(), 1u);
    EXPECT_EQ(ran_[0], payload);
    EXPECT_EQ(AllocRenderCommand(list, 3), payload);
    EXPECT_EQ(list->writePointer, p);
    // The later of two commands with one bucket runs first.
    GuestAddress a = RecordEx(kNear, 1);
    GuestAddress b = RecordEx(kNear, 1);
    auto filed = Walk();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[0].header, b);
    EXPECT_EQ(filed[1].header, a);
}

TEST_F(CommandListTest, NothingIsFiledPastTheLimitAndNothingWrittenPastTheEnd) {
    GuestAddress end = list->bufferEnd;
    Store32(end, 0xC0FFEE00);
    // A heavy frame: lines until the list refuses them.
    GuestPtr<framework::Float4> a = PlaceVec(0, 0, 2.0f), b = PlaceVec(10, 10, 3.0f);
    for (int i = 0; i < 30000; ++i) DrawLine(a, b, 0xFFFFFFFF, 0);
    EXPECT_GT(list->writePointer, list->bufferLimit);
    EXPECT_LE(list->writePointer + 16, end);
    size_t filed = Walk().size();
    EXPECT_EQ(filed, (list->writePointer - list->bufferStart) / 64);
    for (int i = 0; i < 10; ++i) DrawLine(a, b, 0xFFFFFFFF, 0);
    EXPECT_EQ(Walk().size(), filed);
    // A polygon too large for the rest of the buffer writes nothing.
    ResetCommandList(list);
    list->writePointer = end - 4096;
    GuestAddress before = list->writePointer;
    uint32_t count = 300;
    GuestPtr<framework::Float4> vertices(Alloc(16 * count));
    GuestPtr<be<uint32_t>> colours(Alloc(4 * count));
    DrawPolygonPackedColours(static_cast<int32_t>(count), vertices, colours, 0, 1.0f);
    EXPECT_EQ(list->writePointer, before);
    EXPECT_EQ(Load32(before + 4), 0u) << "no header written";
    EXPECT_EQ(Load32(end), 0xC0FFEE00u);
    // An end in front of the payload would chain the header to itself.
    ResetCommandList(list);
    GuestAddress p = list->writePointer;
    AllocRenderCommand(list, 2);
    CommitRenderCommand(list, p - 32, 1.0f, 0);
    EXPECT_TRUE(Walk().empty());
}

}  // namespace
}  // namespace game::render::testing
