// The fixture game's swaying winds: the descriptors of the two force-field
// kinds the stage wind's restart spawns (kinds 0 and 3). Kind 0 answers its
// wind vector at any point, kind 3 the same vector scaled by the fighter's
// stage level (so it pushes nothing but a fighter standing on raised
// ground). The fixture's winds hold still: their descriptors name no update
// (the sway's update draws from the generators the computer fighters use,
// which would turn the roads' bouts), so each answers the still vector its
// spawn left. Neither ends by itself or draws anything (their draw routines
// are debug views). Fixture values, by the routines' console addresses.
#include "game/records/image_constants.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/wind_fields.h"

namespace fixture {

namespace {

constexpr uint32_t kGetWindForce = 0x8211C948;
constexpr uint32_t kGetFighterWindForce = 0x8211C9A0;

struct WindDescriptor {
    uint32_t address;
    uint32_t forceAtPoint;
};
constexpr WindDescriptor kWindDescriptors[] = {
    {::game::image::kForceFieldKind0Descriptor, kGetWindForce},
    {::game::image::kForceFieldKind3Descriptor, kGetFighterWindForce},
};

}  // namespace

void AddWindFieldDescriptors(FixtureGame& game) {
    for (const WindDescriptor& d : kWindDescriptors) {
        game.Put32(d.address + 0, 0);
        game.Put32(d.address + 4, 0);
        game.Put32(d.address + 8, 0);
        game.Put32(d.address + 12, 0);
        game.Put32(d.address + 20, d.forceAtPoint);
    }
    game.Note(
        "image: the swaying winds' descriptors (kind 0 answers its wind anywhere, kind 3 scaled by a fighter's "
        "stage level; both hold still, with no update, and never end by themselves)");
}

}  // namespace fixture
