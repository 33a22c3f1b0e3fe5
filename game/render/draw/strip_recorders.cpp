// The strip command recorders.
#include "game/render/draw/strip_recorders.h"

#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

using framework::Float4;
using framework::Matrix44;
using framework::native::Mat44;
using framework::native::Vec4;

GuestPtr<StripDrawWork> WorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<StripDrawWork>(node.Address() + framework::kTaskWorkOffset);
}

// The common preconditions: drawing not suppressed, three points or more,
// the node enabled, a point array.
bool StripDrawable(const StripDrawWork& work) {
    return input::PadTime()->drawSuppressFlag == 0 && work.pointCount >= 3 && work.enabled != 0 && work.points != 0u;
}

// Writes vertices one strip after another; each strip's first vertex carries
// its vertex count, every other vertex 0.
class StripWriter {
public:
    explicit StripWriter(GuestAddress firstVertex) : vertices_(firstVertex) {}

    GuestPtr<StripVertex> Append() {
        GuestPtr<StripVertex> v = vertices_ + written_;
        v->stripCount = 0u;
        ++written_;
        ++current_;
        return v;
    }
    uint32_t CurrentCount() const { return current_; }
    // Ends the current strip; `byBreak` counts it among the closed strips.
    void Close(bool byBreak) {
        if (current_ > 0) vertices_[written_ - current_].stripCount = current_;
        if (byBreak) ++closed_;
        current_ = 0;
    }
    uint32_t HeaderCount() const { return closed_ + 1; }
    GuestAddress End() const { return vertices_.Address() + written_ * static_cast<uint32_t>(sizeof(StripVertex)); }

private:
    GuestPtr<StripVertex> vertices_;
    uint32_t written_ = 0;
    uint32_t current_ = 0;
    uint32_t closed_ = 0;
};

// The walk of kinds 12, 13 and 15: a break flag met with three or more
// vertices in the current strip starts a new strip with its point.
template <class Emit>
void WalkSimple(GuestPtr<StripPoint> points, uint32_t n, StripWriter& writer, Emit emit) {
    for (uint32_t i = 0; i < n; ++i) {
        if (points[i].breakFlag != 0u && writer.CurrentCount() >= 3) writer.Close(true);
        emit(i, writer.Append());
    }
    writer.Close(false);
}

// The walk of kind 14: a flagged point (past the first two) ends the current
// strip with the point before it, and the next strip starts again one point
// back; a run of flagged points restarts with its last two. A flagged point
// with fewer than two points after it ends the walk. Every restart re-walks
// at most one point, so a node of n points writes fewer than 2n vertices.
template <class Emit>
void WalkTextured(GuestPtr<StripPoint> points, uint32_t n, StripWriter& writer, Emit emit) {
    uint32_t unchecked = 2;
    uint32_t i = 0;
    while (i < n) {
        if (unchecked == 0 && points[i].breakFlag != 0u) {
            if (n - 1 - i < 2) break;
            uint32_t last = i;
            while (last + 1 < n && points[last + 1].breakFlag != 0u) ++last;
            writer.Close(true);
            i = last - 1;
            unchecked = 2;
            continue;
        }
        emit(i, writer.Append());
        if (unchecked > 0) --unchecked;
        ++i;
    }
    writer.Close(false);
}

float ThirdColumn(const Mat44& m, const StripPoint& p) {
    return framework::native::TransformPoint(m, {p.x, p.y, p.z, 1.0f}).z;
}

}  // namespace

void RecordScreenStrip(GuestPtr<framework::TaskNode> node) {
    StripDrawWork& work = *WorkOf(node);
    if (!StripDrawable(work)) return;
    uint32_t n = work.pointCount;
    GuestPtr<RenderCommandList> list = CommandList();
    if (!CommandFits(list, sizeof(StripCommand) + uint64_t{sizeof(StripVertex)} * n)) return;
    uint32_t type = node->flags & 0x1Fu;
    GuestPtr<ViewRecord> view = CurrentViewRecord();
    GuestPtr<StripCommand> c(AllocRenderCommand(list, type == 12 ? kScreenStripAltKind : kScreenStripKind));
    c->firstMatrix = 0u;
    if (work.matrixMode == 0) {
        c->secondMatrix = view->pixelToClip.Address();
    } else {
        GuestPtr<Matrix44> storage(c.Address() + offsetof(StripCommand, secondStorage));
        // The node matrix first, then the pixel-to-clip (Mat44Multiply(out, a, b) is b then a).
        framework::Mat44Multiply(storage, view->pixelToClip, GuestPtr<Matrix44>(work.nodeMatrix));
        c->secondMatrix = storage.Address();
    }
    c->textureHolder = static_cast<uint32_t>(work.textureHolder);
    c->textureIndex = work.textureIndex;
    c->secondTextureByte = work.secondTextureByte;
    float depthScale = work.depthScale;
    c->rangeValue = depthScale;
    c->blendWord = static_cast<uint32_t>(work.blendWord);
    c->colourMode = work.colourMode;
    float s = depthScale >= 0.0f ? depthScale : 1.0f;
    float uOffset = work.uOffset, vOffset = work.vOffset;
    GuestPtr<StripPoint> points(work.points);
    StripWriter writer(c.Address() + sizeof(StripCommand));
    float sum = 0.0f;
    WalkSimple(points, n, writer, [&](uint32_t i, GuestPtr<StripVertex> v) {
        StripPoint& p = points[i];
        float z = p.z;
        v->x = static_cast<float>(p.x);
        v->y = static_cast<float>(p.y);
        v->z = s * ComputeDepthScaleFactor(z);
        v->colour = framework::PackColourFloat4(GuestPtr<Float4>(GuestAddressOf(&p.colour)));
        v->u = p.u + uOffset;
        v->v = p.v + vOffset;
        sum = sum + z;
    });
    c->stripCount = writer.HeaderCount();
    float mean = sum * (1.0f / static_cast<float>(n));
    work.meanDepth = mean;
    if (depthScale < 0.0f) {
        CommitRenderCommandEx(list, writer.End(), -depthScale, work.depthMode | kCommitRawKey);
    } else {
        CommitRenderCommandEx(list, writer.End(), mean, work.depthMode);
    }
}
GUEST_ROUTINE(RecordScreenStrip);

void RecordWorldStrip(GuestPtr<framework::TaskNode> node) {
    StripDrawWork& work = *WorkOf(node);
    if (!StripDrawable(work)) return;
    uint32_t n = work.pointCount;
    uint32_t type = node->flags & 0x1Fu;
    bool textured = type != 10;
    GuestPtr<RenderCommandList> list = CommandList();
    uint64_t maxVertices = textured ? 2ull * n : n;
    if (!CommandFits(list, sizeof(StripCommand) + sizeof(StripVertex) * maxVertices)) return;
    GuestPtr<ViewRecord> view = CurrentViewRecord();
    GuestPtr<StripCommand> c(AllocRenderCommand(list, textured ? kTexturedStripKind : kColouredStripKind));
    uint32_t matrixMode = work.matrixMode;
    Mat44 depthMatrix{};
    if (matrixMode == 1) {
        GuestPtr<Matrix44> first(c.Address() + offsetof(StripCommand, firstStorage));
        GuestPtr<Matrix44> second(c.Address() + offsetof(StripCommand, secondStorage));
        // The node matrix first, then the view, then the world (Mat44Multiply(out, a, b) is b then a).
        framework::Mat44Multiply(first, view->viewMatrix, GuestPtr<Matrix44>(work.nodeMatrix));
        framework::Mat44Multiply(second, view->worldMatrix, first);
        c->firstMatrix = first.Address();
        c->secondMatrix = textured ? view->projectionMatrix.Address() : second.Address();
        depthMatrix = framework::native::Load(*first);
    } else if (matrixMode == 2) {
        c->firstMatrix = kSharedIdentityMatrixAddress;
        c->secondMatrix = textured ? view->projectionMatrix.Address() : view->worldMatrix.Address();
    } else {
        c->firstMatrix = view->viewMatrix.Address();
        c->secondMatrix = textured ? view->projectionMatrix.Address() : view->worldViewA.Address();
        depthMatrix = framework::native::Load(*view->viewMatrix);
    }
    c->textureHolder = textured ? static_cast<uint32_t>(work.textureHolder) : 0u;
    c->textureIndex = textured ? work.textureIndex : 0;
    c->secondTextureByte = textured ? work.secondTextureByte : 0;
    float depthScale = work.depthScale;
    c->rangeValue = depthScale;
    c->blendWord = static_cast<uint32_t>(work.blendWord);
    c->rangeFlag = (work.stripFlags & 0x08u) != 0 ? 1 : 0;
    c->transformedFlag = matrixMode == 1 || matrixMode == 2 ? 1 : 0;
    c->colourMode = work.colourMode;

    float intensity = view->intensity;
    float nearLimit = NearDepthLimit();
    float colourScale = framework::ColourFullScale();
    float uOffset = work.uOffset, vOffset = work.vOffset;
    GuestPtr<StripPoint> points(work.points);
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> colour = frame.Alloc<Float4>();
    StripWriter writer(c.Address() + sizeof(StripCommand));
    float sum = 0.0f;
    uint32_t summed = 0;
    auto emit = [&](uint32_t i, GuestPtr<StripVertex> v) {
        StripPoint& p = points[i];
        float zView = matrixMode == 2 ? static_cast<float>(p.z) : ThirdColumn(depthMatrix, p);
        v->x = static_cast<float>(p.x);
        v->y = static_cast<float>(p.y);
        v->z = static_cast<float>(p.z);
        Vec4 rgba = framework::native::Load(p.colour);
        rgba.w = rgba.w * intensity;
        if (zView < 1.0f) rgba.w = rgba.w * zView;
        framework::native::Store(*colour, rgba);
        if (textured) {
            v->u = p.u + uOffset;
            v->v = p.v + vOffset;
            v->colour = framework::PackColourFloat4(colour);
            if (zView > nearLimit) {
                sum = sum + zView;
                ++summed;
            }
        } else {
            v->colour = framework::PackColourFloat4Scaled(colour, colourScale);
            sum = sum + zView;
            ++summed;
        }
    };
    if (textured) WalkTextured(points, n, writer, emit);
    else WalkSimple(points, n, writer, emit);
    c->stripCount = writer.HeaderCount();
    float mean = summed != 0 ? sum / static_cast<float>(summed) : 0.0f;
    work.meanDepth = mean;
    float key = depthScale > 0.0f ? mean / depthScale : 0.0f;
    CommitRenderCommandEx(list, writer.End(), key, work.depthMode);
    if (textured) {
        float detail = 0.0f;
        if (key > 0.0f) {
            const FrameRenderImageData& data = g_frameRenderImageData;
            float spread = framework::ClampFloat(key * data.stripDetailFactor, 1.0f, FarDepthLimit());
            detail = __builtin_fmaf(static_cast<float>(n) / spread, data.stripDetailScale, data.stripDetailBias);
        }
        c->detail = detail;
    }
}
GUEST_ROUTINE(RecordWorldStrip);

GuestAddress InitStripDrawNode(GuestPtr<framework::TaskNode> node, uint64_t blend, uint32_t pointCount,
                               GuestAddress points, GuestAddress nodeMatrix, GuestAddress textureHolder,
                               uint32_t textureIndex, uint32_t secondTextureByte, uint32_t byte1A, uint32_t depthMode,
                               uint32_t matrixMode, uint32_t enabled) {
    const GuestAddress at = node.Address() + framework::kTaskWorkOffset;
    GuestPtr<StripDrawWork> w(at);
    w->blendHigh = static_cast<uint32_t>(blend >> 32);
    w->blendWord = static_cast<uint32_t>(blend);
    w->pointCount = static_cast<uint16_t>(pointCount);
    w->depthMode = static_cast<uint8_t>(depthMode);
    w->colourMode = 0;
    if (points == 0) points = at + sizeof(StripDrawWork);
    w->points = points;
    w->nodeMatrix = nodeMatrix;
    w->textureHolder = textureHolder;
    w->textureIndex = static_cast<uint8_t>(textureIndex);
    w->secondTextureByte = static_cast<uint8_t>(secondTextureByte);
    w->bytes19[1] = static_cast<uint8_t>(byte1A);
    w->matrixMode = static_cast<uint8_t>(matrixMode);
    w->enabled = static_cast<uint8_t>(enabled);
    return points;
}
GUEST_ROUTINE(InitStripDrawNode);

}  // namespace game::render
