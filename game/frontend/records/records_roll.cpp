// The records screen: its task (the roll that introduces a table's rows), the
// layer groups, the header with its slide, the caption windows the row panels
// draw through and the row set-ups that add a time.
#include "game/frontend/records/records_roll.h"

#include <bit>
#include <cstring>

#include "game/flow/match/character_tables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/framework/math/math_vector.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

using framework::Float4;
using framework::TaskNode;
using namespace records_detail;

// The low 8 bits of a float product taken to a 64-bit integer by truncation
// (a NaN gives the smallest integer, so 0; a product too large the largest, so 255).
uint32_t AlphaByte(float product) {
    return static_cast<uint32_t>(static_cast<uint64_t>(ConvertToS64Saturating(product)) & 0xFF);
}

constexpr GuestAddress kTextAlphaScale = image::kAt820007EC;
constexpr GuestAddress kShadowAlphaScale = image::kAt8200A124;

uint32_t TextColour(const CaptionWindow& w) {
    if (w.alpha == 0) return 0xFFFFFFFFu;
    return 0xFFFFFF00u + AlphaByte(LoadFloat(w.alpha) * LoadFloat(kTextAlphaScale));
}
uint32_t ShadowColour(const CaptionWindow& w) {
    if (w.alpha == 0) return 0xC0u;
    return AlphaByte(LoadFloat(w.alpha) * LoadFloat(kShadowAlphaScale));
}

struct Point {
    float x, y, z;
};
Point Anchored(const CaptionWindow& w, GuestAddress ox, GuestAddress oy, GuestAddress oz, float dx = 0.0f) {
    const GuestPtr<Float4> a(w.position);
    return {(LoadFloat(ox) - dx) + a->x, LoadFloat(oy) + a->y, LoadFloat(oz) + a->z};
}

// A copy of a fixed text field ended within it (the window's fields are
// filled by its spawner, and nothing ends them there).
GuestAddress EndedCopy(guest::GuestStackFrame& frame, const char* field, uint32_t size) {
    const GuestAddress copy = frame.Take(size + 1, 8);
    std::memcpy(HostPtr(copy), field, size);
    Store8(copy + size, 0);
    return copy;
}

// Interpolates between two key vectors into `out`.
void LerpKeys(GuestAddress out, const float (&keys)[2][4], float s) {
    guest::GuestStackFrame frame(48);
    GuestPtr<Float4> a = frame.Alloc<Float4>(), b = frame.Alloc<Float4>();
    a->x = keys[0][0];
    a->y = keys[0][1];
    a->z = keys[0][2];
    a->w = keys[0][3];
    b->x = keys[1][0];
    b->y = keys[1][1];
    b->z = keys[1][2];
    b->w = keys[1][3];
    framework::Vec3Lerp(GuestPtr<Float4>(out), a, b, s);
}

// The slide: from a start offset to zero.
void LerpOffset(GuestAddress out, float x, float y, float e) {
    const float keys[2][4] = {{x, y, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    LerpKeys(out, keys, e);
    GuestPtr<Float4>(out)->w = 1.0f;
}

// Title texts of the title table's entries 0..16.
constexpr uint32_t kTitleTexts[kRecordsTitleCount] = {
    0x010000DB, 0x010000DC, 0x010000DC, 0x010000DC, 0x010000DD, 0x010000DE, 0x010000DF, 0x010000E0, 0x010000E0,
    0x010000E0, 0x010000E1, 0x010000E1, 0x010000E1, 0x010000E2, 0x010000E3, 0x010000E4, 0x010000E5};

// The help text of title index k + 1, or 0.
uint32_t HelpTextOf(int32_t title) {
    switch (title - 1) {
        case 0:
        case 6:
            return 0x01000010;
        case 1:
        case 7:
            return 0x01000011;
        case 2:
        case 8:
            return 0x01000012;
        case 9:
            return 0x01000014;
        case 10:
            return 0x01000015;
        case 11:
            return 0x01000016;
        default:
            return 0;
    }
}

int32_t ClampBelow(int32_t v, int32_t limit) { return v >= limit + 1 ? limit : v; }

GuestAddress Slot(GuestPtr<RecordsRoll> roll, int i) {
    return roll.Address() + offsetof(RecordsRoll, slots) + 16 * static_cast<uint32_t>(i);
}

}  // namespace

GuestAddress SpawnRecordsScreen(GuestPtr<RecordsBlock> block, GuestAddress textureSet, GuestAddress secondWord,
                                GuestPtr<TaskNode> parent, int32_t kind) {
    block->status = 0;
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, image::kRecordsScreenTaskName, 0, 0, 0);
    if (!node) return 0;
    return SetUpRecordsScreen(GuestPtr<RecordsRoll>(node.Address()), textureSet, secondWord, kind,
                              block.Address() + offsetof(RecordsBlock, status));
}
GUEST_ROUTINE_AT(0x82174668, SpawnRecordsScreen);

void DrawCaptionWindow(GuestPtr<CaptionWindow> window) {
    const CaptionWindow& w = *window;
    const float d = LoadFloat(image::kAt82003F64);
    const double firstStyle = LoadDouble(image::kAt82009ED0), secondStyle = LoadDouble(image::kAt82006828);
    guest::GuestStackFrame frame(64);
    const GuestAddress caption = EndedCopy(frame, w.caption, sizeof w.caption);
    const GuestAddress label = EndedCopy(frame, w.label, sizeof w.label);

    const Point p = Anchored(w, image::kPanelHeight, image::kAt8200E82C, image::kCaptionWindowZ);
    Print(image::kCaptionStyleFormat, 2, 1, firstStyle, firstStyle);
    if (w.caption[0] == 0) {
        auto name = [&w]() {
            return CallRegistered<&text::GetCharacterTableWord>(
                static_cast<uint32_t>(flow::GetCharacterCode(w.character)));
        };
        Print(image::kCaptionNameFormat, 1, 8, TextColour(w), double(p.x), double(p.y), double(p.z), name());
        Print(image::kCaptionNameShadowFormat, 1, ShadowColour(w), double(p.x + d), double(p.y + d), double(p.z),
              name());
    } else {
        Print(image::kCaptionTextFormat, 1, 8, TextColour(w), double(p.x), double(p.y), double(p.z), caption);
        Print(image::kRecordsShadowedTextFormat, 1, ShadowColour(w), double(p.x + d), double(p.y + d), double(p.z),
              caption);
    }
    Print(image::kAt8200DE8C, 1, 1, secondStyle, secondStyle, TextColour(w));
    const float width = Measure(image::kAt8200552C, label).w;
    const Point q = Anchored(w, image::kAt8200A3DC, image::kAt82003F48, image::kCaptionWindowZ, width);
    Print(image::kRecordsShadowedTextFormat, 1, TextColour(w), double(q.x), double(q.y), double(q.z), label);
    Print(image::kRecordsShadowedTextFormat, 1, ShadowColour(w), double(q.x + d), double(q.y + d), double(q.z), label);
}
GUEST_ROUTINE_AT(0x82174F40, DrawCaptionWindow);

void DrawCaptionWindowWithCounts(GuestPtr<CaptionWindow> window) {
    DrawCaptionWindow(window);
    const CaptionWindow& w = *window;
    const Point r = Anchored(w, image::kAt8200A3CC, image::kAt8200680C, image::kCaptionWindowZ);
    const double style = LoadDouble(image::kAt82006830);
    Print(image::kCaptionValueStyleFormat, 1, TextColour(w), 1, 1, style, style);
    const GuestAddress t = CallRegistered<&text::LookupText>(0x0700000C, Language());
    Print(image::kCaptionCountsFormat, double(r.x), double(r.y), double(r.z), t, int32_t(w.values[0]),
          int32_t(w.values[1]), int32_t(w.values[2]));
}
GUEST_ROUTINE_AT(0x82175380, DrawCaptionWindowWithCounts);

void DrawCaptionWindowWithValues(GuestPtr<CaptionWindow> window) {
    DrawCaptionWindow(window);
    const CaptionWindow& w = *window;
    const Point r = Anchored(w, image::kAt8200A3CC, image::kAt8200680C, image::kCaptionWindowZ);
    const double style = LoadDouble(image::kAt82006830);
    Print(image::kCaptionValueStyleFormat, 1, TextColour(w), 1, 1, style, style);
    Print(image::kCaptionValuesFormat, double(r.x), double(r.y), double(r.z));
    const GuestAddress t1 = CallRegistered<&text::LookupText>(0x07000083, Language());
    const GuestAddress t2 = CallRegistered<&text::LookupText>(0x05000093, Language());
    guest::GuestStackFrame frame(256 + 16);
    const GuestAddress line = frame.Take(256, 8);
    const float value = std::bit_cast<float>(static_cast<uint32_t>(w.values[0]));
    crt::sprintf(line, 256, image::kCaptionValuesLineFormat, t2, double(value), t1, int32_t(w.values[1]));
    CallRegistered<&render::DebugPrintText>(line);  // plain text: a '%' in it is a character
}
GUEST_ROUTINE_AT(0x82175710, DrawCaptionWindowWithValues);

void UpdateScreenHeaderSlide(GuestPtr<ScreenHeader> header) {
    if (flow::GetGameState()->sceneHold != 0) return;
    ScreenHeader& h = *header;
    const GuestAddress request = h.request;
    if (h.slideState == 0 && request != 0) {
        const uint8_t b = Load8(request);
        if (b & 1) {
            h.counter = 0;
            h.slideState = 1;
        }
        if (b & 2) {
            h.counter = 0;
            h.slideState = 2;
        }
    }
    const uint32_t state = h.slideState;
    if (state == 1 || state == 2) {
        float t = static_cast<float>(uint32_t(h.counter)) /
                  (LoadFloat(image::kAt820040F4) * static_cast<float>(input::PadTime()->framesPerSecond));
        if (t > 1.0f) {
            t = 1.0f;
            if (request != 0) Store8(request, Load8(request) & ~(state == 1 ? 1u : 2u));
            h.slideState = 0;
        }
        const float q = LoadFloat(image::kAt820007DC);
        const float angle = state == 1 ? t * q : framework::native::Fmadd(t, q, q);
        const float e = framework::native::AngleSin(angle);
        const GuestAddress node = header.Address();
        LerpOffset(node + offsetof(ScreenHeader, titleOffset), 0.0f, LoadFloat(image::kScreenTitleSlideY), e);
        LerpOffset(node + offsetof(ScreenHeader, secondOffset), LoadFloat(image::kHeaderSecondSlide), 0.0f, e);
        LerpOffset(node + offsetof(ScreenHeader, thirdOffset), LoadFloat(image::kAt8200CE1C), 0.0f, e);
        LerpOffset(node + offsetof(ScreenHeader, helpOffset), LoadFloat(image::kAt8200CE1C), 0.0f, e);
    }
    h.counter = h.counter + 1;
}
GUEST_ROUTINE_AT(0x82175AD8, UpdateScreenHeaderSlide);

void DrawScreenHeader(GuestPtr<ScreenHeader> header) {
    const ScreenHeader& h = *header;
    const int32_t language = Language();
    GuestAddress help[12] = {};
    for (uint32_t id : {0x01000010u, 0x01000011u, 0x01000012u, 0x01000014u, 0x01000015u, 0x01000016u})
        help[id & 0x0F] = CallRegistered<&text::LookupText>(id, language);
    const double style = LoadDouble(image::kAt82006828);
    const float px = LoadFloat(image::kAt82003D10) + h.titleOffset[0],
                py = LoadFloat(image::kAt8200B768) + h.titleOffset[1], pz = 1.0f + h.titleOffset[2];
    Print(image::kAt8200DE8C, 1, 1, style, style, 0xFFFFFFFFu);
    const int32_t title = static_cast<int32_t>(Load32(kRecordsTitleIndexAddress));
    // Departure: a title index outside the table shows no title (the console read past it).
    const GuestAddress text = title >= 0 && title < kRecordsTitleCount
                                  ? Load32(kRecordsTitleTableAddress + 8 * static_cast<uint32_t>(title))
                                  : 0;
    if (text != 0) {
        const float w = Measure(image::kAt8200552C, text).w;
        float s = 0.0f;
        if (w != 0.0f) {
            s = LoadFloat(image::kLeaveBoxX) / w;
            if (s > 1.0f) s = 1.0f;
        }
        Print(image::kAt8200DE8C, 1, 1, double(s), style, 0xFFFFFFFFu);
        PrintAt(px, py, image::kHeaderPageFormat, 0, double(pz), text);
    }
    Print(image::kAt8200A070, style, style);
    const uint32_t id = HelpTextOf(title);
    const GuestAddress helpText = id != 0 ? help[id & 0x0F] : 0;
    if (helpText == 0) return;
    const float hx = LoadFloat(image::kAt820068D0) + h.helpOffset[0],
                hy = LoadFloat(image::kAt8200B544) + h.helpOffset[1], hz = LoadFloat(image::kTwo) + h.helpOffset[2];
    const float d = LoadFloat(image::kAt82003F64);
    Print(image::kHeaderHelpFormat, 0, 8, double(hx), double(hy), double(hz), helpText);
    Print(image::kRecordsShadowedTextFormat, 1, 192, double(hx + d), double(hy + d), double(hz), helpText);
}
GUEST_ROUTINE_AT(0x82175D38, DrawScreenHeader);

GuestAddress SpawnLayerGroupTask(GuestPtr<TaskNode> parent, int32_t priority, uint32_t word, int32_t depth,
                                 GuestAddress tag) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 13, priority, tag, 0, 0, 0);
    if (!node) return 0;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    Store32(node.Address() + 100, word);
    Store64(node.Address() + 80, static_cast<uint64_t>(static_cast<int64_t>(depth)));
    StoreFloat(node.Address() + 92, static_cast<float>(depth) * LoadFloat(text::kScreenObjectDepthScaleAddress) +
                                        LoadFloat(text::kScreenObjectDepthOffsetAddress));
    return node.Address();
}
GUEST_ROUTINE_AT(0x82176250, SpawnLayerGroupTask);

GuestAddress InitRecordRowPanel(GuestAddress node, int32_t rank, int32_t character, int32_t variant, GuestAddress name,
                                GuestAddress position, GuestAddress fade, GuestAddress slotFlag) {
    const RecordRowPanelImageData& d = g_recordRowPanelImageData;
    GuestPtr<CaptionWindow> w(node);
    w->position = position;
    w->alpha = fade;
    w->slotFlag = slotFlag;
    Store32(node, d.baseClass);
    if (slotFlag != 0) Store8(slotFlag, Load8(slotFlag) | 0x02);
    w->character = character;
    Store8(node + 61, 1);
    // The frame, the band and the portrait follow the panel's position and fade.
    const GuestAddress sprites = flow::GetGameState()->frontEndSpriteSet.get();
    const GuestAddress characterSet = Load32(kRecordsTextureSetAddress);
    guest::GuestStackFrame frame(64);
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    GuestPtr<Float4> size = frame.Alloc<Float4>();
    const GuestPtr<Float4> p(position);
    auto spawn = [&](GuestAddress tag, GuestAddress holder, uint32_t element, const float(&wh)[2],
                     GuestAddress parameters) {
        at->x = p ? float(p->x) : 0.0f;
        at->y = p ? float(p->y) : 0.0f;
        at->z = p ? float(p->z) : 0.0f;
        at->w = 1.0f;
        size->x = wh[0];
        size->y = wh[1];
        return CallRegistered<&text::SpawnScreenObject>(node, tag, 0, holder, element, at.Address(), size.Address(),
                                                        position, fade, parameters);
    };
    spawn(d.frameTag, sprites, d.frameElement, d.frameSize, d.frameParameters);
    spawn(d.bandTag, sprites, d.bandElement, d.bandSize, d.bandParameters);
    const int32_t portrait = CallRegistered<&GetIdListEntry>(flow::GetCharacterCode(character), variant);
    w->portrait =
        spawn(d.portraitTag, characterSet, static_cast<uint32_t>(portrait), d.portraitSize, d.portraitParameters);
    w->anchor[0] = (p ? float(p->x) : 0.0f) + d.anchorOffset[0];
    w->anchor[1] = (p ? float(p->y) : 0.0f) + d.anchorOffset[1];
    w->anchor[2] = (p ? float(p->z) : 0.0f) + d.anchorOffset[2];
    w->anchor[3] = 1.0f;
    // Two text labels at the anchor. A full task pool leaves a panel
    // without its labels; the panel itself still works.
    const uint8_t labelAlpha =
        fade == 0 ? uint8_t(192) : static_cast<uint8_t>(AlphaByte(LoadFloat(fade) * d.labelAlphaScale));
    for (uint8_t line = 0; line < 2; ++line) {
        GuestPtr<TaskNode> child = framework::SpawnTask(GuestPtr<TaskNode>(node), 0, 0, d.labelTag, 0, 0, 0);
        if (!child) break;
        // The class word is written even when it is not known (0: a label with
        // no routines): the spawn leaves the freed node's last class word in
        // place, and a label must never run the routines of whatever task held
        // the node before (a burst's update would walk the label's anchor as
        // list links).
        Store32(child.Address(), d.labelClass);
        GuestPtr<RecordRowLabel> label(child.Address());
        for (int i = 0; i < 4; ++i) label->anchor[i] = float(w->anchor[i]);
        label->alpha = labelAlpha;
        label->line = line;
    }
    // Departure: the name into its 16 bytes and the rank text into its 8, both ended
    // there (the console copied and formatted them unbounded).
    std::memset(w->caption, 0, sizeof w->caption);
    if (name != 0)
        for (uint32_t i = 0; i + 1 < sizeof w->caption && Load8(name + i) != 0; ++i)
            w->caption[i] = static_cast<char>(Load8(name + i));
    std::memset(w->label, 0, sizeof w->label);
    const GuestAddress rankText =
        CallRegistered<&text::LookupText>(0x0700003Du + static_cast<uint32_t>(rank), Language());
    if (d.rankFormat != 0) crt::sprintf(node + offsetof(CaptionWindow, label), sizeof w->label, d.rankFormat, rankText);
    return node;
}
GUEST_ROUTINE_AT(0x82176320, InitRecordRowPanel);

GuestAddress SetUpRecordTimeRow(GuestAddress node, int32_t rank, int32_t character, int32_t variant, GuestAddress name,
                                int32_t minutes, int32_t seconds, int32_t hundredths, GuestAddress position,
                                GuestAddress fade, GuestAddress slotFlag) {
    CallRegistered<&InitRecordRowPanel>(node, rank, character, variant, name, position, fade, slotFlag);
    GuestPtr<CaptionWindow> w(node);
    Store32(node, image::kTimeRowDescriptor);
    w->values[0] = ClampBelow(minutes, 99);
    w->values[1] = ClampBelow(seconds, 59);
    w->values[2] = ClampBelow(hundredths, 99);
    return node;
}
GUEST_ROUTINE_AT(0x82176778, SetUpRecordTimeRow);

GuestAddress SetUpRecordTimeRowWithNumber(GuestAddress node, int32_t number, int32_t rank, int32_t character,
                                          int32_t variant, GuestAddress name, int32_t minutes, int32_t seconds,
                                          int32_t hundredths, int32_t word, GuestAddress position, GuestAddress fade,
                                          GuestAddress slotFlag) {
    CallRegistered<&InitRecordRowPanel>(node, rank, character, variant, name, position, fade, slotFlag);
    GuestPtr<CaptionWindow> w(node);
    Store32(node, image::kNumberedTimeRowDescriptor);
    w->values[0] = number;
    w->values[1] = ClampBelow(minutes, 99);
    w->values[2] = ClampBelow(seconds, 59);
    w->values[3] = ClampBelow(hundredths, 99);
    w->values[4] = word;
    return node;
}
GUEST_ROUTINE_AT(0x82176800, SetUpRecordTimeRowWithNumber);

GuestAddress SetUpScreenHeader(GuestPtr<ScreenHeader> header, int32_t title, GuestAddress request) {
    const GuestAddress node = header.Address();
    Store32(node, image::kScreenHeaderDescriptor);
    Store8(node + 61, 1);
    Store32(kRecordsTitleIndexAddress, static_cast<uint32_t>(title));
    header->request = request;
    for (be<float>* v : {header->titleOffset, header->secondOffset, header->thirdOffset, header->helpOffset}) {
        v[0] = 0.0f;
        v[1] = 0.0f;
        v[2] = 0.0f;
        v[3] = 1.0f;
    }
    // Departure: a title index outside the table shows element 0 (the console read past it).
    const uint32_t element = title >= 0 && title < kRecordsTitleCount
                                 ? Load32(kRecordsTitleTableAddress + 8 * static_cast<uint32_t>(title) + 4)
                                 : 0;
    struct Piece {
        GuestAddress tag;
        uint32_t element;
        GuestAddress x, y, z, w, h;
        uint32_t follow;
        GuestAddress parameters;
    };
    const Piece pieces[] = {
        {image::kHeaderTitlePieceTag, element, 0, 0, image::kAt82003F3C, image::kAt82003EA4, image::kAt8200B544,
         offsetof(ScreenHeader, titleOffset), image::kHeaderTitlePieceParameters},
        {image::kHeaderLeftPieceTag, 10, 0, 0, image::kAt82003F64, image::kAt82003D10, image::kHeaderSidePieceHeight,
         offsetof(ScreenHeader, titleOffset), image::kHeaderSidePieceParameters},
        {image::kHeaderRightPieceTag, 10, image::kAt82003D10, 0, image::kAt82003F64, image::kAt82003D10,
         image::kHeaderSidePieceHeight, offsetof(ScreenHeader, titleOffset), image::kHeaderSidePieceParameters},
        {image::kHeaderSecondPieceTag, 0, image::kHeaderSecondPieceX, image::kAt82005004, image::kAt82003F2C,
         image::kAt82006E50, image::kAt820068D0, offsetof(ScreenHeader, secondOffset),
         image::kHeaderSecondPieceParameters},
    };
    const GuestAddress holder = Load32(kRecordsTextureSetAddress);
    for (const Piece& p : pieces) {
        guest::GuestStackFrame frame(48);
        GuestPtr<Float4> position = frame.Alloc<Float4>();
        GuestPtr<Float4> size = frame.Alloc<Float4>();
        position->x = p.x ? LoadFloat(p.x) : 0.0f;
        position->y = p.y ? LoadFloat(p.y) : 0.0f;
        position->z = LoadFloat(p.z);
        position->w = 1.0f;
        size->x = LoadFloat(p.w);
        size->y = LoadFloat(p.h);
        const GuestAddress object =
            CallRegistered<&text::SpawnScreenObject>(node, p.tag, 5, holder, p.element, position.Address(),
                                                     size.Address(), node + p.follow, GuestAddress(0), p.parameters);
        if (p.tag == image::kHeaderRightPieceTag && object != 0) Store8(object + 189, 1);
    }
    const int32_t language = Language();
    for (int i = 0; i < kRecordsTitleCount; ++i)
        Store32(kRecordsTitleTableAddress + 8 * static_cast<uint32_t>(i),
                CallRegistered<&text::LookupText>(kTitleTexts[i], language));
    return node;
}
GUEST_ROUTINE_AT(0x82176938, SetUpScreenHeader);

GuestAddress SetUpRecordsScreen(GuestPtr<RecordsRoll> node, GuestAddress textureSet, GuestAddress secondWord,
                                int32_t kind, GuestAddress status) {
    RecordsRoll& r = *node;
    r.status = status;
    r.kind = static_cast<uint8_t>(kind);
    Store32(kRecordsSecondWordAddress, secondWord);
    r.frameCounter = 0;
    Store32(kRecordsTextureSetAddress, textureSet);
    r.timer = 0.0f;
    Store32(node.Address(), image::kRecordsScreenDescriptor);
    r.occupied = 0;
    const GuestPtr<TaskNode> task(node.Address());
    SpawnLayerGroupTask(task, 0, secondWord, 15, image::kRecordsLayerGroup15Name);
    SpawnLayerGroupTask(task, 0, flow::GetGameState()->frontEndSpriteSet.get(), 12, image::kRecordsLayerGroup12Name);
    SpawnLayerGroupTask(task, 0, Load32(kRecordsTextureSetAddress), 8, image::kRecordsLayerGroup8Name);
    r.rowCount = 0;
    if (IsTeamRecordKind(kind)) {
        guest::GuestStackFrame frame(sizeof(RecordEntry) + 8);
        GuestPtr<RecordEntry> entry = frame.Alloc<RecordEntry>();
        for (int32_t i = 0; i < kRecordEntryCount; ++i) {
            CopyRecordEntry(Records(), entry.Address(), kind, i);
            if (entry->members[0] != 0xFF) r.rowCount = static_cast<uint8_t>(r.rowCount + 1);
        }
    } else {
        for (int32_t id = 0; id < 21; ++id)
            if (CallRegistered<&progress::GetCharacterUnlockStatus>(flow::GetCharacterCode(id)) >= 2)
                r.rowCount = static_cast<uint8_t>(r.rowCount + 1);
    }
    GuestPtr<TaskNode> header = framework::SpawnTask(task, 0, 0, image::kRecordsHeaderTaskName, 0, 0, 0);
    if (header)
        SetUpScreenHeader(GuestPtr<ScreenHeader>(header.Address()), kind,
                          node.Address() + offsetof(RecordsRoll, flags));
    return node.Address();
}
GUEST_ROUTINE_AT(0x82176D08, SetUpRecordsScreen);

GuestAddress InitTeamRecordRowPanel(GuestAddress node, int32_t rank, GuestAddress members, GuestAddress bytes,
                                    GuestAddress name, int32_t minutes, int32_t seconds, int32_t hundredths,
                                    GuestAddress position, GuestAddress fade, GuestAddress slotFlag) {
    CallRegistered<&InitRecordRowPanel>(node, rank, 0, 0, name, position, fade, slotFlag);
    GuestPtr<CaptionWindow> w(node);
    Store32(node, g_recordRowPanelImageData.teamClass);
    w->values[0] = ClampBelow(minutes, 99);
    w->values[1] = ClampBelow(seconds, 59);
    w->values[2] = ClampBelow(hundredths, 99);
    for (uint32_t i = 0; i < 3; ++i) {
        w->values[3 + i] = Load8(members + i);
        w->values[6 + i] = Load8(bytes + i);
    }
    return node;
}
GUEST_ROUTINE(InitTeamRecordRowPanel);

void SpawnRecordRowPanel(GuestPtr<RecordsRoll> owner, int32_t index, GuestAddress position, GuestAddress slotFlag) {
    const RecordRowPanelImageData& d = g_recordRowPanelImageData;
    const int32_t kind = owner->kind;
    if (kind < 0 || kind >= kRecordKindCount) return;
    guest::GuestStackFrame frame(sizeof(RecordRow) + 8);
    const GuestAddress rowAddress = frame.Take(sizeof(RecordRow), 8);
    FillRecordRow(Records(), rowAddress, kind, index);
    const RecordRow& row = *GuestPtr<RecordRow>(rowAddress);
    GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(owner.Address()), 0, 0, d.panelTag, 0, 0, 0);
    if (!node) return;
    const GuestAddress n = node.Address();
    const GuestAddress name = rowAddress + offsetof(RecordRow, name);
    const GuestAddress fade = position + 12;
    if (IsTimeRecordKind(kind)) {
        SetUpRecordTimeRow(n, index, row.character, row.variant, name, row.minutes, row.seconds, row.hundredths,
                           position, fade, slotFlag);
    } else if (IsScoreRecordKind(kind)) {
        SetUpRecordTimeRowWithNumber(n, kind == 4 ? 0 : 1, index, row.character, row.variant, name, row.minutes,
                                     row.seconds, row.hundredths, static_cast<int32_t>(uint32_t(row.score)), position,
                                     fade, slotFlag);
    } else if (IsTeamRecordKind(kind)) {
        InitTeamRecordRowPanel(n, index, rowAddress + offsetof(RecordRow, members),
                               rowAddress + offsetof(RecordRow, memberBytes), name, row.minutes, row.seconds,
                               row.hundredths, position, fade, slotFlag);
    } else {
        CallRegistered<&InitRecordRowPanel>(n, index, int32_t(row.character), 0, name, position, fade, slotFlag);
        GuestPtr<CaptionWindow> w(n);
        if (kind == kRecordKindUsage) {
            Store32(n, d.usageClass);
            w->values[0] = static_cast<int32_t>(std::bit_cast<uint32_t>(float(row.value24)));
            w->values[1] = static_cast<int32_t>(uint32_t(row.word20));
            w->values[2] = static_cast<int32_t>(uint32_t(row.word1C));
        } else {
            Store32(n, d.winRateClass);
            w->values[0] = static_cast<int32_t>(uint32_t(row.score));
            w->values[1] = static_cast<int32_t>(uint32_t(row.word14));
        }
    }
}
GUEST_ROUTINE(SpawnRecordRowPanel);

namespace {

uint32_t LineAlpha(const CaptionWindow& w) {
    if (w.alpha == 0) return 255;
    return AlphaByte(LoadFloat(w.alpha) * g_recordRowPanelImageData.alphaScale);
}

}  // namespace

void DrawScoreRowText(GuestPtr<CaptionWindow> panel) {
    const RecordRowPanelImageData& d = g_recordRowPanelImageData;
    DrawCaptionWindow(panel);
    const CaptionWindow& w = *panel;
    const int32_t language = Language();
    const int32_t score = w.values[4];
    const GuestAddress suffix = w.values[0] == 0 && score >= 50 && d.scoreSuffix != 0 ? d.scoreSuffix : 0;
    guest::GuestStackFrame frame(8);
    const GuestAddress none = frame.Take(8, 8);  // an empty text
    if (d.lineStyle != 0) Print(d.lineStyle, LineAlpha(w));
    const GuestAddress first = CallRegistered<&text::LookupText>(0x0700000Au, language);
    if (first != 0)
        PrintAt(w.anchor[0] + d.lineOffsets[0][0], w.anchor[1] + d.lineOffsets[0][1], first, score,
                suffix != 0 ? suffix : none);
    if (d.lineStyle != 0) Print(d.lineStyle, LineAlpha(w));
    const GuestAddress second = CallRegistered<&text::LookupText>(0x0700000Bu, language);
    if (second != 0)
        PrintAt(w.anchor[0] + d.lineOffsets[1][0], w.anchor[1] + d.lineOffsets[1][1], second, int32_t(w.values[1]),
                int32_t(w.values[2]), int32_t(w.values[3]));
}
GUEST_ROUTINE(DrawScoreRowText);

void DrawStatRowText(GuestPtr<CaptionWindow> panel) {
    const RecordRowPanelImageData& d = g_recordRowPanelImageData;
    DrawCaptionWindow(panel);
    const CaptionWindow& w = *panel;
    if (d.lineStyle != 0) Print(d.lineStyle, LineAlpha(w));
    const GuestAddress t = CallRegistered<&text::LookupText>(0x05000098u, Language());
    if (d.statFormat != 0)
        Print(d.statFormat, double(w.anchor[0] + d.lineOffsets[0][0]), double(w.anchor[1] + d.lineOffsets[0][1]), t,
              int32_t(w.values[0]));
}
GUEST_ROUTINE(DrawStatRowText);

void UpdateRecordsRoll(GuestPtr<RecordsRoll> roll) {
    if (flow::GetGameState()->sceneHold != 0) return;
    const RecordsRollImageData& d = g_recordsRollImageData;
    RecordsRoll& r = *roll;
    const float step = input::PadTime()->frameStep;
    const float fps = static_cast<float>(input::PadTime()->framesPerSecond);
    // The status word's address was given at set-up; without one nothing is reported.
    const GuestAddress status = r.status;
    auto setStatus = [status](uint32_t bits) {
        if (status != 0) Store32(status, Load32(status) | bits);
    };
    auto statusBits = [status]() { return status != 0 ? Load32(status) : 0u; };
    r.frameCounter = r.frameCounter + 1;
    for (bool again = true; again;) {
        again = false;
        switch (r.state) {
            case 0:
                r.flags |= 0x01;
                r.state = 1;
                break;
            case 1:
                if ((r.flags & 0x01) == 0) {
                    r.state = 2;
                    again = true;
                }
                break;
            case 2: {
                if (r.shown >= r.rowCount) {
                    // Departure: no row left to introduce (a table without rows): nothing is
                    // shown and the roll goes on to its hold (the console would
                    // have introduced row -1).
                    setStatus(kRecordsStatusBestRows);
                    r.state = 5;
                    again = true;
                    break;
                }
                r.introA[3] = d.introFade;
                r.introB[3] = d.introFade;
                r.introFlags[0] = r.introFlags[1] = 0;
                const int32_t row = r.rowCount - r.shown - 1;
                CallRegistered<&SpawnRecordRowPanel>(roll, row, roll.Address() + offsetof(RecordsRoll, introA),
                                                     roll.Address() + offsetof(RecordsRoll, introFlags));
                CallRegistered<&SpawnRecordRowPanel>(roll, row, roll.Address() + offsetof(RecordsRoll, introB),
                                                     roll.Address() + offsetof(RecordsRoll, introFlags) + 1);
                r.timer = 0.0f;
                r.state = 3;
                again = true;
                break;
            }
            case 3: {
                const float t = r.timer * d.sweepRate;
                if (t <= 1.0f) {
                    const float s = framework::native::AngleSin(t * d.sineFactor);
                    LerpKeys(roll.Address() + offsetof(RecordsRoll, introA), d.introKeysA, s);
                    LerpKeys(roll.Address() + offsetof(RecordsRoll, introB), d.introKeysB, s);
                    r.introA[3] = d.introFade;
                    r.introB[3] = d.introFade;
                    r.timer = r.timer + step;
                    break;
                }
                r.introFlags[0] = r.introFlags[1] = 1;
                const int slot = r.nextSlot % 5;
                r.slots[slot][0] = 0.0f;
                r.slots[slot][1] = d.spawnLine;
                r.slots[slot][2] = 0.0f;
                r.slots[slot][3] = d.initialFade;
                r.slotFlags[slot] = 0;
                r.showOrder[slot] = r.shown;
                CallRegistered<&SpawnRecordRowPanel>(
                    roll, r.rowCount - r.shown - 1, Slot(roll, slot),
                    roll.Address() + offsetof(RecordsRoll, slotFlags) + static_cast<uint32_t>(slot));
                r.occupied = static_cast<uint8_t>(r.occupied + 1);
                r.nextSlot = static_cast<uint8_t>((slot + 1) % 5);
                r.shown = static_cast<uint8_t>(r.shown + 1);
                r.timer = 0.0f;
                r.state = r.shown < r.rowCount ? 4 : 5;
                break;
            }
            case 4:
                r.timer = r.timer + step;
                if (r.slots[(r.nextSlot + 4) % 5][1] >= d.spacingLine) r.state = 2;
                break;
            case 5:
                if ((statusBits() & kRecordsStatusBestRows) == kRecordsStatusBestRows) {
                    r.timer = 0.0f;
                    r.state = 6;
                }
                break;
            case 6:
                r.timer = r.timer + 1.0f;
                if (r.timer >= fps * 4.0f - 10.0f) {
                    r.state = 7;
                    again = true;
                }
                break;
            case 7:
                r.flags |= 0x02;
                r.state = 8;
                again = true;
                break;
            case 8:
                if ((r.flags & 0x02) == 0) {
                    r.state = 9;
                    again = true;
                }
                break;
            case 9:
                setStatus(kRecordsStatusFinishRequest);
                break;
            default:
                break;
        }
    }
    const int32_t count = r.rowCount;
    for (int i = 0; i < 5; ++i) {
        if ((r.slotFlags[i] & 0x02) == 0) continue;
        be<float>* v = r.slots[i];
        if (r.state < 7) {
            if (v[3] < 1.0f) {
                const float f = v[3] + d.fadeInStep / (fps * d.introFade);
                v[3] = f > 1.0f ? 1.0f : f;
            }
        } else if (r.state == 8) {
            if (v[3] > 0.0f) {
                const float f = v[3] - 1.0f / (fps * d.fadeOutLength);
                v[3] = f < 0.0f ? 0.0f : f;
            }
        }
        v[1] = v[1] + step * d.scrollSpeed;
        auto hold = [v](float line) {
            if (v[1] > line) v[1] = line;
        };
        const int32_t fromBest = count - 1 - r.showOrder[i];  // 0: the best row
        if (count == 1) {
            hold(d.stopLine3);
            setStatus(0x02 | 0x04 | 0x08);
        } else if (count == 2) {
            if (fromBest == 0) {
                hold(d.stopLine2);
                setStatus(0x02);
            } else {
                hold(d.secondRowLine);
                setStatus(0x04 | 0x08);
            }
        } else if (fromBest == 0) {
            hold(d.spawnLine);
            setStatus(0x02);
        } else if (fromBest == 1) {
            hold(d.stopLine3);
            setStatus(0x04);
        } else if (fromBest == 2) {
            hold(d.stopLine4);
            setStatus(0x08);
        }
        if (v[1] > d.exitLine) {
            r.slotFlags[i] = 1;
            r.occupied = static_cast<uint8_t>(r.occupied - 1);
        }
    }
    if (statusBits() & kRecordsStatusFinishRequest) {
        Store32(status, (Load32(status) & ~kRecordsStatusFinishRequest) | kRecordsStatusDone);
        roll->header.state = 12;
    }
}
GUEST_ROUTINE(UpdateRecordsRoll);

}  // namespace game::frontend
