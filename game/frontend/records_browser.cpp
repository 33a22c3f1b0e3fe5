// The records browser: its start routine (frame element, table panel and the
// four arrows), the page gate and the end routines that free a texture set.
#include "game/fight/objects/texture_sets.h"
#include "game/framework/accessors.h"
#include "game/framework/math_routines.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/records_screens.h"
#include "game/platform/memory.h"
#include "game/progress/unlock_table.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

float F(GuestAddress address) { return LoadFloat(address); }

void FreeTextureSetWord(GuestAddress word) {
    const GuestAddress holder = Load32(word);
    if (holder == 0) return;
    CallRegistered<&fight::ReleaseTextureSet>(GuestPtr<fight::TextureSetHolder>(holder));
    CallRegistered<&platform::OperatorDelete>(holder);
    Store32(word, 0);
}

// The arrows in spawn order: kind, tag, position (x, y) and the word they go to.
struct Arrow {
    int32_t kind;
    GuestAddress tag, x, y;
    uint32_t word;
};
constexpr Arrow kArrows[] = {
    {0, 0x8200E444, 0x82003D10, 0x82007324, 192},
    {1, 0x8200E438, 0x82003D10, 0x8200E440, 196},
    {2, 0x8200E42C, 0x8200E434, 0x8200B7F8, 204},
    {3, 0x8200E420, 0x8200E428, 0x8200B7F8, 200},
};

}  // namespace

GUEST_PENDING_AT(0x8216ED68, InitArrowSprite,
                 (GuestAddress node, GuestAddress textureSet, GuestAddress position, int32_t kind), node, textureSet,
                 position, kind);

int32_t IsRecordPageUnlocked(GuestAddress, int32_t page) {
    int32_t slot;
    switch (page) {
        case 2: slot = 62; break;
        case 4: slot = 63; break;
        case 8: slot = 64; break;
        case 9: slot = 65; break;
        case 10: slot = 66; break;
        case 12: slot = 67; break;
        case 13: slot = 68; break;
        case 14: slot = 69; break;
        case 16: slot = 70; break;
        default: return 1;
    }
    return CallRegistered<&progress::GetSlotStatus>(slot, 0) >= 2 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821700D0, IsRecordPageUnlocked);

void ReleaseTextureSetAt88(GuestPtr<TaskNode> node) { FreeTextureSetWord(node.Address() + 88); }
GUEST_ROUTINE_AT(0x821701A8, ReleaseTextureSetAt88);

void ReleaseTextureSetAt116(GuestPtr<TaskNode> node) { FreeTextureSetWord(node.Address() + 116); }
GUEST_ROUTINE_AT(0x82171300, ReleaseTextureSetAt116);

void StartRecordsBrowser(GuestPtr<TaskNode> node) {
    const GuestAddress n = node.Address();
    Store32(n + 28, 1);
    CallRegistered<&framework::SetSceneKind6>();
    Store32(n + 92, CallRegistered<&SpawnScreenElementTask>(node, F(0x8200E2F0), F(0x820068D8), F(0x8200E24C),
                                                            F(0x8200E2EC), F(0x82004D54), F(0x82003F88),
                                                            F(0x82003F64), GuestAddress(0), GuestAddress(0),
                                                            GuestAddress(0), 1u));
    const float anchor[4] = {F(0x820068D0), F(0x8200B684), F(0x8200E24C), 1.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        StoreFloat(n + 104 + 4 * i, anchor[i]);
        StoreFloat(n + 120 + 4 * i, anchor[i]);
    }
    GuestPtr<TaskNode> panel = framework::SpawnTask(node, 0, 0, 0x8200E450, 0, 0, 0);
    if (panel) {
        CallRegistered<&InitRecordTablePanel0>(panel.Address(), n + 120, 0, int32_t(kRecordKindUsage));
        Store32(n + 96, panel.Address());
        Store32(panel.Address() + 84, Load32(n + 84));
    } else {
        Store32(n + 96, 0);
    }
    for (const Arrow& a : kArrows) {
        GuestPtr<TaskNode> arrow = framework::SpawnTask(node, 6, 0, a.tag, 0, 0, 0);
        if (arrow) {
            guest::GuestStackFrame frame(32);
            GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
            position->x = F(a.x);
            position->y = F(a.y);
            position->z = F(0x8200E44C);
            position->w = 1.0f;
            InitArrowSprite(arrow.Address(), Load32(n + 88), position.Address(), a.kind);
        }
        Store32(n + a.word, arrow.Address());
    }
    CallRegistered<&sound::PlaySoundEffect>(14, 0.0f);
    Store32(n + 168, 0);
    Store32(n + 172, 2);
}
GUEST_ROUTINE_AT(0x82172160, StartRecordsBrowser);

}  // namespace game::frontend
