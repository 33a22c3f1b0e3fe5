// The trails' style and colours: chosen when a trail is armed and, for a
// trail that follows its fighter, again whenever the fighter's trail state
// changes.
#include "game/effects/trails/trail_style.h"

#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_spawns.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"
#include "game/sound/stage_ambience.h"

namespace game::effects {

namespace {

inline constexpr uint32_t kHeldObjectFlags = 0x00100100;
inline constexpr int32_t kTrailSoundSpecial = 112;
inline constexpr int32_t kSpecialFactorIndex = 10;
inline constexpr int32_t kTrailStyleCount = 5;

float TableFloat(GuestAddress table, int32_t index) { return table == 0 ? 1.0f : LoadFloat(table + 4u * index); }

void ReleaseHeld(GuestPtr<TrailObject> t) {
    if (t->heldObjectA) fight::ClearObjectLinkFlags(t->heldObjectA.Address());
    if (t->heldObjectB) fight::ClearObjectLinkFlags(t->heldObjectB.Address());
    t->heldObjectA = GuestPtr<framework::TaskNode>();
    t->heldObjectB = GuestPtr<framework::TaskNode>();
}

}  // namespace

int32_t TrailTimedType(GuestPtr<fight::FighterRecord> fighter, int32_t slot) {
    const TrailImageData& d = g_trailImageData;
    const int32_t colour = fighter->colourB;
    const GuestAddress table = colour == 27 ? d.timedTypesColour27 : d.timedTypes;
    if (table == 0 || slot < 0 || slot >= fight::kTrailSlotCount) return 0;
    int32_t code = static_cast<int32_t>(Load32(table + 4u * static_cast<uint32_t>(slot)));
    if (code == 21 && colour == 11) code = 29;
    return code;
}

void RefreshTrailStyle(GuestPtr<TrailObject> t, GuestPtr<fight::FighterRecord> fighter, uint32_t flags, int32_t init,
                       int32_t style, int32_t hueCode) {
    const TrailImageData& d = g_trailImageData;
    int32_t styleNumber = 0, hue = 0;
    float saturationFactor = 1.0f, alphaFactor = 1.0f;
    const uint16_t s = fighter->trailState;
    if ((flags & kTrailFollowsState) != 0 && t->life > 0.0f && (init == 1 || s != t->lastTrailState)) {
        ReleaseHeld(t);
        t->lastTrailState = s;
        const bool special = s != 0xFFFF && (s & 0x8000) != 0;
        int32_t v = s == 0xFFFF ? 0 : (s & 0x7FFF);
        int32_t index;
        if (special && fighter->shortVariables[19] == 4) {
            t->alphaScale = 1.0f;
            const int32_t code = TrailTimedType(fighter, t->slot);
            t->heldObjectA = fight::SpawnTimedObject(fighter, code, 2, 0, 193, d.burstScale, kHeldObjectFlags);
            t->heldObjectB = fight::SpawnSelectedObjectA(fighter, code, 2, 0, 193, kHeldObjectFlags);
            sound::PlayPositionalSound(fighter.Address(), kTrailSoundSpecial, 0, 0, 1.0f);
            styleNumber = 3, hue = 193, index = kSpecialFactorIndex;
        } else {
            t->alphaScale = t->spawnScale;
            if (v > 8) v -= 9;
            if (v > 8) {
                // Departure: a state past 17 would index past the factor tables: state 0
                // (the console read past them).
                static bool warned = false;
                if (!warned) {
                    warned = true;  // host logging only: no simulation state
                    ZUK_LOG_WARN("game", "trail state {} is outside 0..17: taken as 0", s & 0x7FFF);
                }
                v = 0;
            }
            styleNumber = v < 4 ? ((flags & kTrailSecondStyle) ? 1 : 0) : v < 6 ? 2 : 4;
            if (v >= 8)
                t->heldObjectA = fight::SpawnTimedObject(fighter, TrailTimedType(fighter, t->slot), 2, 10, 255, 1.0f,
                                                         kHeldObjectFlags);
            hue = 255, index = v + 1;
        }
        saturationFactor = TableFloat(d.saturationFactors, index);
        alphaFactor = TableFloat((flags & kTrailSecondStyle) ? d.alphaFactorsAlt : d.alphaFactors, index);
    } else {
        if (init == 0) return;
        styleNumber = static_cast<int16_t>(style), hue = static_cast<int16_t>(hueCode);
    }
    if (styleNumber < 0 || styleNumber >= kTrailStyleCount || d.styleRecords == 0) {
        ZUK_LOG_WARN("game", "trail style {} does not exist", styleNumber);
        return;
    }
    t->style = d.styleRecords + 16u * static_cast<uint32_t>(styleNumber);
    ComputeTrailColours(t, fighter, styleNumber, hue, saturationFactor, alphaFactor);
}
GUEST_ROUTINE(RefreshTrailStyle);

void ComputeTrailColours(GuestPtr<TrailObject> t, GuestPtr<fight::FighterRecord> fighter, int32_t styleNumber,
                         int32_t hueCode, float saturationFactor, float alphaFactor) {
    const TrailImageData& d = g_trailImageData;
    const SpawnedImageData& sd = g_spawnedImageData;
    if (styleNumber < 0 || styleNumber >= kTrailStyleCount || d.colourSets == 0) return;
    const GuestAddress set = Load32(d.colourSets + 4u * static_cast<uint32_t>(styleNumber));
    if (set == 0) return;
    float hue = d.noHueMarker;
    if (hueCode == 255) {
        const int32_t character = fighter->characterId;
        // Departure: a character id past the hue table takes no hue (the console read past it).
        hue = static_cast<uint32_t>(character) < sd.characterHueCount && sd.characterHueTable != 0
                  ? LoadFloat(sd.characterHueTable + 4u * static_cast<uint32_t>(character))
                  : d.noHueMarker;
    } else if (hueCode < 192) {
        hue = static_cast<float>(hueCode) * sd.hueStep;
    }
    const bool grey = hueCode == 192 || hueCode == 193;
    for (uint32_t k = 0; k < 4; ++k) {
        const framework::Float4 e = *GuestPtr<framework::Float4>(set + 16u * k);
        const float h = hue < 0.0f ? static_cast<float>(e.x) : hue;
        const float s = grey ? 0.0f : e.y * saturationFactor;
        framework::HsvToRgbaOverbright(
            GuestPtr<framework::Float4>(t.Address() + offsetof(TrailObject, colours) + 16u * k), h, s, e.z,
            e.w * alphaFactor);
    }
}
GUEST_ROUTINE(ComputeTrailColours);

}  // namespace game::effects
