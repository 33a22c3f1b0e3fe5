// Text placement and the recorded state entries.
#include "game/render/draw/text_placement.h"

#include <cmath>
#include <cstdlib>

#include "game/render/draw/text_layout.h"

namespace game::render {

float ParseTextNumber(GuestAddress parser) {
    const GuestAddress cursor = Load32(parser + 32);
    GuestAddress p = Load32(cursor);
    for (uint32_t c = Load8(p); c == ' ' || (c >= '\t' && c <= '\r'); c = Load8(++p)) {}
    const bool negative = Load8(p) == '-';
    const int32_t whole = ParseTextInteger(cursor);
    p = Load32(cursor);
    uint32_t fraction = 0;
    float scale = 1.0f;
    auto digit = [](uint32_t c) { return c >= '0' && c <= '9'; };
    if (Load8(p) == '.' && digit(Load8(p + 1))) {
        ++p;
        const float step = LoadFloat(kTextFractionDigitScaleAddress);
        for (uint32_t n = 0; n < kTextFractionDigits && digit(Load8(p)); ++n, ++p) {
            fraction = fraction * 10 + (Load8(p) - '0');
            scale = scale * step;
        }
    }
    if (Load8(p) == '/') ++p;
    Store32(cursor, p);
    const double magnitude = std::fabs(static_cast<double>(whole));
    const float value =
        static_cast<float>(std::fma(static_cast<double>(fraction), static_cast<double>(scale), magnitude));
    return negative ? -value : value;
}
GUEST_ROUTINE(ParseTextNumber);

}  // namespace game::render
