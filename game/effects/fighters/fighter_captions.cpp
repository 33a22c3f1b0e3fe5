// The fighters' voice captions.
#include "game/effects/fighters/fighter_captions.h"

#include "game/effects/effect_image.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/hud_popup.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr int16_t kCaptionlessBody = 24;
constexpr uint8_t kAsideMark = '(';  // a text that begins with it is never shown
// Image constants by role.
constexpr GuestAddress kCommandTimeFactor = image::kAt82000954;
constexpr GuestAddress kDefaultX = image::kAt82003D10;
constexpr GuestAddress kHeightFactor = image::kAt82003F4C;
constexpr GuestAddress kFadeInStep = image::kAt82003FF4;
constexpr GuestAddress kFadeOutStep = image::kAt820079F4;
constexpr GuestAddress kBandLineHeight = image::kAt8200680C;
constexpr GuestAddress kBandDepth = image::kAt8200729C;
constexpr GuestAddress kBandLeft = image::kAt82008A28;
constexpr GuestAddress kScreenRight = image::kAt82003EA4;
constexpr GuestAddress kBandRedGreen = image::kAt82000950;
constexpr GuestAddress kBandBlue = image::kAt82003FB4;
constexpr GuestAddress kTextBlue = image::kAt820042F0;
constexpr GuestAddress kTextDrop = image::kAt82008A18;
constexpr GuestAddress kCaptionFormat = image::kCaptionFormat_8A10;

bool CaptionsBarred(GuestPtr<fight::FighterRecord> fighter) {
    return CallRegistered<&text::CheckGameStateForEffects>() == 0 || fighter->bodyNumber == kCaptionlessBody;
}

GuestAddress CaptionText(GuestPtr<fight::FighterRecord> fighter, int32_t text) {
    return CallRegistered<&text::GetTextKind13>(fighter.Address(), static_cast<uint32_t>(text),
                                                static_cast<int32_t>(flow::GetGameState()->textLanguage));
}

// One band piece from x0 to x1 with the alphas a0 (left) and a1 (right).
void DrawBandPiece(float x0, float x1, float top, float bottom, float a0, float a1) {
    GuestStackFrame frame(8 * sizeof(Float4));
    GuestPtr<Float4> p = frame.Alloc<Float4>(4);
    GuestPtr<Float4> c = frame.Alloc<Float4>(4);
    const float z = LoadFloat(kBandDepth), r = LoadFloat(kBandRedGreen), b = LoadFloat(kBandBlue);
    p[0] = Float4{x0, top, z, 1.0f}, p[1] = Float4{x0, bottom, z, 1.0f};
    p[2] = Float4{x1, top, z, 1.0f}, p[3] = Float4{x1, bottom, z, 1.0f};
    c[0] = Float4{r, r, b, a0}, c[1] = Float4{r, r, b, a0};
    c[2] = Float4{r, r, b, a1}, c[3] = Float4{r, r, b, a1};
    CallRegistered<&render::DrawPolygonFloatColours>(int32_t{4}, p, c, uint32_t{1}, 1.0f);
}

}  // namespace

void ShowFighterCaption(GuestPtr<fight::FighterRecord> fighter, int32_t text, int32_t frames, int32_t spare,
                        int32_t height) {
    (void)spare;
    if (CaptionsBarred(fighter) || text < 1) return;
    GuestPtr<flow::GameState> g = flow::GetGameState();
    if (g->sceneState == flow::kSceneStateFighterChange && CallRegistered<&text::GetCurrentHudObjectState>() != 0)
        return;
    const GuestAddress caption = CaptionText(fighter, text);
    if (Load8(caption) == kAsideMark) return;
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, image::kCaptionLabel, 0, 0, 0);
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kCaptionTaskDescriptor);
    node->word44 = 0;
    GuestPtr<CaptionWork> w = CaptionOf(node);
    w->phase = 0;
    if (height == -1) {
        w->x = LoadFloat(kDefaultX);
        w->y = LoadFloat(image::kDefaultY);
    } else {
        w->x = LoadFloat(image::kPlacedX);
        w->y = static_cast<float>(ConvertToS32Saturating(static_cast<float>(height) * LoadFloat(kHeightFactor)));
    }
    w->fighter = fighter;
    w->text = caption;
    w->duration = frames;
    w->sceneState = g->sceneState;
}
GUEST_ROUTINE_AT(0x82121D38, ShowFighterCaption);

void ShowCaptionCommand(GuestPtr<fight::FighterRecord> fighter, int32_t textIndex, int32_t time, int32_t spare,
                        int32_t height) {
    if (CaptionsBarred(fighter)) return;
    const int32_t text = textIndex + 1;
    if (text < 1) return;
    if (Load8(CaptionText(fighter, text)) == kAsideMark) return;
    const float f = static_cast<float>(time) * LoadFloat(kCommandTimeFactor) / input::PadTime()->frameStep;
    CallRegistered<&ShowFighterCaption>(fighter, text, ConvertToS32Saturating(f), spare, height);
}
GUEST_ROUTINE_AT(0x82121EB0, ShowCaptionCommand);

void UpdateFighterCaption(GuestPtr<TaskNode> node) {
    GuestPtr<CaptionWork> w = CaptionOf(node);
    const int32_t counter = CaptionCounter(node);
    const int32_t duration = w->duration;
    if (counter < duration) {
        float alpha = 1.0f;
        switch (static_cast<int32_t>(w->phase)) {
            case 0:
                alpha = static_cast<float>(counter) * LoadFloat(kFadeInStep);
                if (counter >= kCaptionFadeInFrames) w->phase = 1;
                break;
            case 1:
                if (counter >= duration - kCaptionFadeOutFrames) w->phase = 2;
                break;
            case 2:
                alpha = static_cast<float>(duration - counter) * LoadFloat(kFadeOutStep);
                break;
            default:
                break;
        }
        const int32_t lines =
            CallRegistered<&text::SplitTextLines>(GuestAddress{w->text}, GuestAddress{0}, uint32_t{0});
        const float h = CallRegistered<&text::GetTextLineHeight>();
        const float y = w->y;
        const float lift = static_cast<float>(lines - 1) * h * 0.5f - y;
        const float top = -lift;
        const float bottom = static_cast<float>(lines) * LoadFloat(kBandLineHeight) - lift;
        const float a = alpha * LoadFloat(image::kBandAlpha);
        DrawBandPiece(LoadFloat(kBandLeft), LoadFloat(image::kBandRight), top, bottom, a, a);
        DrawBandPiece(0.0f, LoadFloat(kBandLeft), top, bottom, 0.0f, a);
        DrawBandPiece(LoadFloat(image::kBandRight), LoadFloat(kScreenRight), top, bottom, a, 0.0f);
        CallRegistered<&render::ResetDebugText>(int32_t{0});
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kStyleFormat, int32_t{1});
        {
            GuestStackFrame frame(sizeof(Float4));
            GuestPtr<Float4> colour = frame.Alloc<Float4>();
            *colour = Float4{1.0f, 1.0f, LoadFloat(kTextBlue), alpha};
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), float{w->x}, y + LoadFloat(kTextDrop),
                            kCaptionFormat, int32_t{8}, colour.Address(), GuestAddress{w->text});
        }
        node->word44 = static_cast<uint32_t>(counter + 1);
    } else {
        EndRunningTask();
    }
    if ((CallRegistered<&text::CheckGameStateForEffects>() == 0 || flow::GetGameState()->sceneState != w->sceneState) &&
        w->phase != 2) {
        w->phase = 2;
        node->word44 = static_cast<uint32_t>(duration - kCaptionFadeOutFrames);
    }
}
GUEST_ROUTINE_AT(0x821236C0, UpdateFighterCaption);

}  // namespace game::effects
