// Shared fixture of the debug text tests: a font of 8 x 16 cells whose grid
// holds the printable characters, defaults at scale 1, the command list set
// up, and helpers that read the recorded kind-16 and kind-18 commands back.
#pragma once

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "game/render/debugtext/debug_format.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/render_fixture.h"

namespace game::render::testing {

// An argument slot: an integer (or address) or a double.
using Arg = std::variant<int32_t, uint32_t, double>;

inline constexpr float kTexel = 1.0f / 256.0f;
inline constexpr float kDefaultDepth = 10.0f;
inline constexpr float kIconSize = 16.0f;
inline constexpr float kIconAdvance = 2.0f;
inline constexpr float kIconFactor = 16.0f;

class DebugTextTest : public render::testing::RenderTest {
protected:
    DebugTextTest() {
        DebugTextImageData& image = g_debugTextImageData;
        image = DebugTextImageData{};
        image.texelScaleX = kTexel;
        image.texelScaleY = kTexel;
        image.iconSize = kIconSize;
        image.iconAdvance = kIconAdvance;
        image.iconColourScale = 1.0f;
        image.defaultDepth = kDefaultDepth;
        image.decimalStep = 0.1f;
        image.measureStart = 0.0f;
        image.metricsFactor = 1.0f;
        image.colourUnit = 1.0f / 255.0f;
        image.iconSizeFactor = kIconFactor;
        image.iconSortDepth = 5.0f;
        image.iconTexelU = kTexel;
        image.iconTexelV = kTexel;
        image.palette = Alloc(21 * 16);
        for (uint32_t n = 0; n < 21; ++n)
            for (uint32_t c = 0; c < 4; ++c) StoreFloat(image.palette + 16 * n + 4 * c, n * 0.01f + c * 0.1f);
        image.iconStyles = Alloc(6 * 8);
        for (uint32_t n = 0; n < 6; ++n) Store32(image.iconStyles + 8 * n + 4, 0x100 + n);
        image.shiftedCharList = PlaceString("gj");
        std::string printable;
        for (int c = 33; c < 127; ++c) printable.push_back(static_cast<char>(c));
        layout_ = PlaceString(printable);
        for (uint32_t j = 0; j < kDebugFontSlotCount; ++j) {
            DebugFontSlot& slot = DebugFontSlots()[j];
            std::memset(&slot, 0, sizeof slot);
            slot.layout = layout_;
            slot.cellWidth = 8;
            slot.cellHeight = 16;
            slot.cellsPerRow = 16;
            slot.lowerCase = 1;
            slot.shift = j == 3 ? 3.0f : 0.0f;
        }
        GuestAddress defaults = Alloc(sizeof(DebugTextSettings));
        image.defaults = defaults;
        DebugTextSettings& d = *reinterpret_cast<DebugTextSettings*>(HostPtr(defaults));
        std::memset(&d, 0, sizeof d);
        d.bucket = 2;
        d.enabled = 1;
        d.mode = 1;
        d.scaleX = 1.0f;
        d.scaleY = 1.0f;
        d.depth = kDefaultDepth;
        d.colour.x = 1.0f;
        d.colour.y = 1.0f;
        d.colour.z = 1.0f;
        d.colour.w = 1.0f;
        d.glyphWidth = 8.0f;
        d.columnWidth = 8.0f;
        d.glyphHeight = 16.0f;
        d.lineHeight = 16.0f;
        d.quadWidth = 9.0f;
        d.quadHeight = 17.0f;
        d.packedColour = 0xFFFFFFFFu;
        InitDebugText();
    }
    ~DebugTextTest() override { g_debugTextImageData = DebugTextImageData{}; }

    GuestAddress Slots(const std::vector<Arg>& args) {
        GuestAddress slots = Alloc(8 * static_cast<uint32_t>(args.size() + 1), 8);
        for (size_t i = 0; i < args.size(); ++i) {
            GuestAddress at = slots + 8 * static_cast<uint32_t>(i);
            if (const double* d = std::get_if<double>(&args[i])) StoreDouble(at, *d);
            else if (const int32_t* v = std::get_if<int32_t>(&args[i]))
                Store64(at, static_cast<uint64_t>(static_cast<int64_t>(*v)));
            else Store64(at, std::get<uint32_t>(args[i]));
        }
        return slots;
    }
    void Format(int32_t mode, const std::string& format, const std::vector<Arg>& args = {}) {
        FormatDebugText(mode, PlaceString(format), Slots(args));
    }

    static GuestPtr<DebugTextSettings> S() { return DebugSettings(); }
    static GuestAddress Table(uint32_t slot) { return Load32(kDebugGlyphTablesAddress + 4 * slot); }

    std::vector<GuestAddress> Commands(uint32_t kind) const {
        std::vector<GuestAddress> out;
        for (const render::testing::Filed& f : Committed())
            if (KindOf(f.header) == kind) out.push_back(PayloadOf(f.header));
        return out;
    }
    // The drawn characters of every kind-16 command on one line, placed by
    // their left edges in 8-pixel columns from x = 0 (pen left is the cursor
    // less 0.5 at scale 1).
    std::string Line() const {
        std::string line;
        for (GuestAddress payload : Commands(16)) {
            uint32_t count = Load32(payload + 4);
            for (uint32_t i = 0; i < count; ++i) {
                GuestAddress r = payload + 48 + 20 * i;
                int col = static_cast<int>((LoadFloat(r) + 0.5f) / 8.0f);
                char c = static_cast<char>((Load32(r + 16) - Table(S()->fontSlot)) / 16);
                if (col < 0) continue;
                if (line.size() <= static_cast<size_t>(col)) line.resize(col + 1, ' ');
                line[col] = c;
            }
        }
        return line;
    }

    GuestAddress layout_ = 0;
};

}  // namespace game::render::testing
