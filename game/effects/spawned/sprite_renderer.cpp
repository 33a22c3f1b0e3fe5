// The generic sprite renderer: one camera-facing sprite per particle, its
// entries addressed by the particle's index, filled from the particle's
// position and animated values every frame.
#include "game/effects/spawned/sprite_renderer.h"

#include <atomic>
#include <cmath>

#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr uint32_t kListEnabled = 0x01000000;
constexpr uint32_t kAlphaAtMostOne = 0x02000000;

GuestPtr<SpriteEntry> EntryOf(const GenericRenderer& r, uint32_t index) {
    return GuestPtr<SpriteEntry>(r.records + sizeof(SpriteEntry) * index);
}

}  // namespace

float ChannelValue(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, int32_t k) {
    const float value = particle->channels.channels[k].value;
    // The descriptor's fourth word is the table (the object control's record calls it padding).
    const GuestAddress table = Load32(block.Address() + 16u * static_cast<uint32_t>(k) + 12);
    if (table == 0) return value;
    const GuestAddress entry = table + 4u * static_cast<uint32_t>(TruncateToInt32(value));
    // Departure: an entry that lies on no guest data (a table word or a value the
    // effect's data got wrong: the first page, the device registers) is not read:
    // the channel gives its own value, said once (the console read it).
    if (!IsGuestDataRange(entry, 4)) {
        static std::atomic<bool> logged{false};  // host logging only: no simulation state
        if (!logged.exchange(true))
            ZUK_LOG_WARN("game", "Particle channel {}: table {:08X} has no entry {:08X} in guest data; its value used",
                         k, table, entry);
        return value;
    }
    return LoadFloat(entry);
}
GUEST_ROUTINE(ChannelValue);

void InitSpriteListHeader(GuestPtr<GenericRenderer> renderer) {
    const GuestAddress r = renderer.Address();
    GuestPtr<StyleRecord> style(renderer->style);
    GuestPtr<ParticleSystem> ps(renderer->particleSystem);
    const uint32_t slot = style->drawSlot;
    Store32(r, 0);
    Store32(r + 4, slot == 33 || slot == 34 ? 1 : 2);
    Store16(r + 8, static_cast<uint16_t>(renderer->count));
    Store8(r + 10, (ps->flags & kListEnabled) ? 1 : 0);
    Store8(r + 11, 1);
    Store32(r + 16, style->frames);
    Store32(r + 20, fight::ObjectControl()->effectTextureSet);
    Store8(r + 24, static_cast<uint8_t>(slot));
    Store8(r + 25, 0);
    Store8(r + 26, 0);
    Store8(r + 29, 0);
    Store8(r + 30, 0);
}
GUEST_ROUTINE(InitSpriteListHeader);

void InitSpriteEntries(GuestPtr<GenericRenderer> renderer) {
    const GenericRenderer& r = *renderer;
    const Float4 colour = *GuestPtr<Float4>(r.colour);
    const uint8_t tag = static_cast<uint8_t>(GuestPtr<StyleRecord>(r.style)->entryTag);
    for (int32_t i = 0; i < r.count; ++i) {
        SpriteEntry& e = *EntryOf(r, static_cast<uint32_t>(i));
        e.position.w = 1.0f;
        e.vector2.x = 0.0f, e.vector2.y = 0.0f, e.vector2.z = 0.0f;
        e.colour.x = static_cast<float>(colour.x);
        e.colour.y = static_cast<float>(colour.y);
        e.colour.z = static_cast<float>(colour.z);
        e.entryKind = 4;
        e.entryByte75 = 0;
        e.visible = 0;
        e.entryTag78 = tag;
    }
}
GUEST_ROUTINE(InitSpriteEntries);

void InitSpriteEntry(GuestPtr<GenericRenderer> renderer, GuestPtr<SpriteEntry> entry, GuestPtr<Particle> particle) {
    SpriteEntry& e = *entry;
    const Particle& p = *particle;
    e.sizeX = static_cast<float>(p.randomValues.x);
    e.sizeY = static_cast<float>(p.randomValues.y);
    e.param5 = static_cast<float>(p.randomValues.w);
    e.visible = 1;
    const int32_t f = GuestPtr<StyleRecord>(renderer->style)->flipFlags;
    uint8_t flips;
    if (f < 0) {
        const float threshold = g_spawnedImageData.flipThreshold;
        flips = 0;
        if ((f & 1) && framework::RandomFloatTaus() > threshold) flips |= 1;
        if ((f & 2) && framework::RandomFloatTaus() > threshold) flips |= 2;
    } else {
        flips = static_cast<uint8_t>(f & 3);
    }
    e.flipMode = flips;
}
GUEST_ROUTINE(InitSpriteEntry);

void UpdateSpriteRenderer(GuestPtr<GenericRenderer> renderer) {
    const GenericRenderer& r = *renderer;
    GuestPtr<ParticleSystem> ps(r.particleSystem);
    fight::SetSlotBit(Load8(renderer.Address() + 24));
    if (!ps) return;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    if (ps->anchor != 0) {
        GuestPtr<fight::AnchorObject> anchor(ps->anchor);
        if (anchor->follow != 0)
            for (int i = 0; i < 3; ++i) offset[i] = anchor->position[i];
    }
    const GuestAddress firstLive = ps->firstLive;
    for (GuestPtr<Particle> p(ps->chainFirst); p && p.Address() != firstLive; p = GuestPtr<Particle>(p->next))
        EntryOf(r, p->index)->visible = 0;
    GuestPtr<ParticleChannelBlock> block(ps->channelBlock);
    GuestPtr<StyleRecord> style(r.style);
    const float colourAlpha = GuestPtr<Float4>(r.colour)->w;
    const uint32_t flags = ps->flags;
    const int32_t ring = ps->ringIndex;
    for (GuestPtr<Particle> p(firstLive); p; p = GuestPtr<Particle>(p->next)) {
        GuestPtr<SpriteEntry> entry = EntryOf(r, p->index);
        SpriteEntry& e = *entry;
        if (p->isNew != 0) {
            InitSpriteEntry(renderer, entry, p);
            p->styleVariant = static_cast<uint16_t>(PickStyleVariant(style));
        }
        e.scaleX = ChannelValue(p, block, 1);
        e.scaleY = ChannelValue(p, block, 2);
        e.param6 = ChannelValue(p, block, 3);
        float phase = ChannelValue(p, block, 4);
        if (phase < 0.0f) phase = 0.0f;
        const StyleRecord& s = *GuestPtr<StyleRecord>(r.style + sizeof(StyleRecord) * p->styleVariant);
        const int64_t n = TruncateToInt64(phase * static_cast<float>(s.frameCount));
        e.cell = static_cast<uint16_t>(s.firstFrame + static_cast<uint16_t>(n));
        float a = ChannelValue(p, block, 5);
        if ((flags & kAlphaAtMostOne) && a > 1.0f) a = 1.0f;
        e.colour.w = a * colourAlpha;
        const Float4& at = p->positionRing[ring & 7];
        e.position.x = at.x + offset[0];
        e.position.y = at.y + offset[1];
        e.position.z = at.z + offset[2];
    }
}
GUEST_ROUTINE(UpdateSpriteRenderer);

void StartSpriteRenderer(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<GenericRenderer> r(node.Address() + framework::kTaskWorkOffset);
    InitSpriteListHeader(r);
    InitSpriteEntries(r);
}
GUEST_ROUTINE(StartSpriteRenderer);

void RunSpriteRenderer(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    UpdateSpriteRenderer(GuestPtr<GenericRenderer>(node.Address() + framework::kTaskWorkOffset));
}
GUEST_ROUTINE(RunSpriteRenderer);

void IdleSpriteRenderer(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleSpriteRenderer);

}  // namespace game::effects
