#include "standins/xui/xui.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "runtime/vfs.h"
#include "standins/graphics/d3d.h"
#include "zuk/filesystem.h"
#include "zuk/log.h"

namespace xui {

using namespace ::guest;

namespace {

// Where the system's DejaVu Sans is looked for when the game's font file is
// not there.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

struct Font {
    FT_Face face = nullptr;
    float size = 0.0f;
};

struct Context {
    uint32_t font = 0;
    uint32_t colour = 0xFFFFFFFF;
    bool drawing = false;
};

struct State {
    std::recursive_mutex lock;
    std::vector<Call> calls;
    bool fail[5] = {};
    FT_Library library = nullptr;
    std::string fontFile;
    std::map<uint32_t, Font> fonts;
    std::map<uint32_t, Context> contexts;
    uint32_t nextHandle = 1;
};

State& S() {
    static State state;
    return state;
}

uint64_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void Record(const char* name, std::initializer_list<uint64_t> args) { S().calls.push_back({name, args}); }

bool Failing(Step step) {
    bool& f = S().fail[static_cast<int>(step)];
    bool out = f;
    f = false;
    return out;
}

// A big-endian UTF-16 text (with `length` units, or up to its terminator),
// as code points; surrogate pairs joined.
std::u32string WideText(GuestAddress text, int32_t length) {
    std::u16string units;
    if (text == 0) return {};
    // A terminator is looked for within a bound, so a text without one ends.
    const int32_t limit = length < 0 ? 0x10000 : length;
    for (int32_t i = 0; i < limit; ++i) {
        const char16_t unit = Load16(text + 2 * static_cast<uint32_t>(i));
        if (length < 0 && unit == 0) break;
        units.push_back(unit);
    }
    return zuk::string::utf16_code_points(units);
}

Font* FontOf(uint32_t handle) {
    auto it = S().fonts.find(handle);
    return it == S().fonts.end() ? nullptr : &it->second;
}

// Pen advance and line height of `text` in `font`, in whole pixels.
void Extent(const Font& font, const std::u32string& text, int64_t& width, int64_t& height) {
    FT_Face face = font.face;
    int64_t advance = 0;
    for (char32_t c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
    }
    width = advance >> 6;
    height = face->size->metrics.height >> 6;
}

}  // namespace

int32_t StartRenderer(GuestAddress device, GuestAddress presentParameters, GuestAddress callback) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("StartRenderer", {device, presentParameters, callback});
    if (Failing(Step::StartRenderer)) return kFail;
    if (S().library == nullptr && FT_Init_FreeType(&S().library) != 0) return kFail;
    return kOk;
}

int32_t CreateDrawingContext(GuestAddress contextOut) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("CreateDrawingContext", {contextOut});
    if (Failing(Step::CreateContext) || contextOut == 0) return kFail;
    uint32_t handle = S().nextHandle++;
    S().contexts[handle] = Context{};
    Store32(contextOut, handle);
    return kOk;
}

int32_t Initialise(GuestAddress parameters) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("Initialise", {parameters == 0 ? 0u : Load32(parameters)});
    if (Failing(Step::Initialise) || parameters == 0 || Load32(parameters) != 12) return kFail;
    return kOk;
}

int32_t RegisterTypeface(GuestAddress record, uint32_t flag) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("RegisterTypeface", {record, flag});
    if (Failing(Step::RegisterTypeface) || record == 0) return kFail;
    std::string location = zuk::string::utf8_from_code_points(WideText(Load32(record + 4), -1));
    std::string file;
    if (!location.empty()) {
        if (auto resolved = zuk::vfs::Resolve(location); resolved && resolved->exists) file = resolved->path.string();
    }
    if (file.empty()) {
        for (const char* candidate : kFallbackFonts) {
            std::error_code ec;
            if (std::filesystem::exists(candidate, ec)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.empty()) {
        ZUK_LOG_WARN("io", "no font file for the typeface at \"{}\" and no fallback font", location);
        return kFail;
    }
    S().fontFile = file;
    return kOk;
}

int32_t CreateFont(GuestAddress name, float size, uint32_t style, uint32_t flags, GuestAddress fontOut) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("CreateFont", {name, Bits(size), style, flags, fontOut});
    if (Failing(Step::CreateFont) || fontOut == 0 || S().library == nullptr || S().fontFile.empty()) return kFail;
    if (!(size > 0.0f) || size > 4096.0f) return kFail;
    Font font;
    if (FT_New_Face(S().library, S().fontFile.c_str(), 0, &font.face) != 0) return kFail;
    if (FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(std::lround(size))) != 0) {
        FT_Done_Face(font.face);
        return kFail;
    }
    font.size = size;
    uint32_t handle = S().nextHandle++;
    S().fonts[handle] = font;
    Store32(fontOut, handle);
    return kOk;
}

void ReleaseFont(uint32_t font) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("ReleaseFont", {font});
    if (Font* f = FontOf(font)) {
        FT_Done_Face(f->face);
        S().fonts.erase(font);
    }
}

void DestroyDrawingContext(uint32_t context) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("DestroyDrawingContext", {context});
    S().contexts.erase(context);
}

void ShutDownRenderer() {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("ShutDownRenderer", {});
}

void ShutDown() {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("ShutDown", {});
}

int32_t MeasureText(uint32_t font, GuestAddress text, int32_t length, uint32_t flags, uint32_t reserved,
                    GuestAddress rect) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("MeasureText", {font, text, static_cast<uint64_t>(static_cast<int64_t>(length)), flags, reserved, rect});
    Font* f = FontOf(font);
    if (f == nullptr || rect == 0) return kFail;
    int64_t width = 0, height = 0;
    Extent(*f, WideText(text, length), width, height);
    float left = LoadFloat(rect), top = LoadFloat(rect + 4);
    float right = LoadFloat(rect + 8), bottom = LoadFloat(rect + 12);
    StoreFloat(rect + 8, std::min(right, left + static_cast<float>(width)));
    StoreFloat(rect + 12, std::min(bottom, top + static_cast<float>(height)));
    return kOk;
}

int32_t BeginDrawing(uint32_t context, uint32_t clearColour) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("BeginDrawing", {context, clearColour});
    auto it = S().contexts.find(context);
    if (it == S().contexts.end()) return kFail;
    it->second.drawing = true;
    return kOk;
}

int32_t SetTransform(uint32_t context, GuestAddress matrix) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("SetTransform", {context, matrix});
    return S().contexts.count(context) ? kOk : kFail;
}

int32_t SelectFont(uint32_t context, uint32_t font) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("SelectFont", {context, font});
    auto it = S().contexts.find(context);
    if (it == S().contexts.end() || FontOf(font) == nullptr) return kFail;
    it->second.font = font;
    return kOk;
}

int32_t SetColour(uint32_t context, uint32_t colour) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("SetColour", {context, colour});
    auto it = S().contexts.find(context);
    if (it == S().contexts.end()) return kFail;
    it->second.colour = colour;
    return kOk;
}

int32_t DrawText(uint32_t context, GuestAddress text, uint32_t flags, uint32_t reserved, GuestAddress rect) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("DrawText", {context, text, flags, reserved, rect});
    auto it = S().contexts.find(context);
    if (it == S().contexts.end() || !it->second.drawing || rect == 0) return kFail;
    Font* font = FontOf(it->second.font);
    d3d::PixelStore* store = d3d::TargetPixels();
    if (font == nullptr || store == nullptr) return kFail;
    const uint32_t colour = it->second.colour;
    const float left = LoadFloat(rect), top = LoadFloat(rect + 4);
    const float right = LoadFloat(rect + 8), bottom = LoadFloat(rect + 12);
    FT_Face face = font->face;
    int64_t penX = static_cast<int64_t>(std::floor(left)) * 64;
    const int64_t baseline = static_cast<int64_t>(std::floor(top)) + (face->size->metrics.ascender >> 6);
    auto blend = [colour](uint32_t under, uint32_t coverage) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t a = (under >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
            uint32_t mixed = (a * (255 - coverage) + b * coverage + 127) / 255;
            out |= mixed << shift;
        }
        return out;
    };
    for (char32_t c : WideText(text, -1)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bitmap = g->bitmap;
        int64_t x0 = (penX >> 6) + g->bitmap_left;
        int64_t y0 = baseline - g->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                int64_t x = x0 + col, y = y0 + row;
                if (x < 0 || y < 0 || x >= store->width || y >= store->height) continue;
                if (x < left || y < top || x >= right || y >= bottom) continue;
                uint32_t coverage = bitmap.buffer[static_cast<int64_t>(row) * bitmap.pitch + col];
                if (coverage == 0) continue;
                uint32_t& pixel = store->At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                pixel = blend(pixel, coverage);
            }
        }
        penX += g->advance.x;
    }
    return kOk;
}

int32_t EndDrawing(uint32_t context) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("EndDrawing", {context});
    auto it = S().contexts.find(context);
    if (it == S().contexts.end()) return kFail;
    it->second.drawing = false;
    return kOk;
}

int32_t Present(uint32_t context, uint32_t a, uint32_t b, uint32_t c) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    Record("Present", {context, a, b, c});
    return kOk;
}

const std::vector<Call>& Calls() { return S().calls; }

std::vector<std::string> CallNames() {
    std::vector<std::string> out;
    for (const Call& c : S().calls) out.push_back(c.name);
    return out;
}

void FailNext(Step step) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    S().fail[static_cast<int>(step)] = true;
}

std::string FontFile() {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    return S().fontFile;
}

void Reset() {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    State& s = S();
    s.calls.clear();
    for (bool& f : s.fail) f = false;
    for (auto& [handle, font] : s.fonts) FT_Done_Face(font.face);
    s.fonts.clear();
    s.contexts.clear();
    s.fontFile.clear();
    s.nextHandle = 1;
}

}  // namespace xui
