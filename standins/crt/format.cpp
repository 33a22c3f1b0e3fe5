#include "standins/crt/format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace crt {

using guest::GuestAddress;

namespace {

// Addresses below this are the inaccessible first page.
constexpr GuestAddress kFirstAccessible = 0x1000;
// Guest addresses from here map 4096 bytes further into the host view.
constexpr GuestAddress kShiftedRange = 0xE0000000;
// Widths and precisions beyond this are taken as this (they only pad).
constexpr uint32_t kMaxFieldDigits = 0x10000000;
// Floating conversions: precisions are cut to this, and widths up to
// kHostFloatWidth are left to the host formatter, so its text always fits.
constexpr int kMaxFloatPrecision = 400;
constexpr int kHostFloatWidth = 256;
constexpr size_t kFloatText = 1024;

// The bounded output: at most size - 1 characters, then the terminator.
class Output {
public:
    Output(GuestAddress buffer, uint32_t size) : buffer_(buffer) {
        // A null buffer stores nothing; a range that would wrap past the top
        // of the address space stops there.
        if (buffer == 0 || size == 0) return;
        uint64_t room = 0x100000000ull - buffer;
        size_ = static_cast<uint32_t>(std::min<uint64_t>(size, room));
        limit_ = size_ - 1;
        uint64_t end = static_cast<uint64_t>(buffer) + limit_;
        contiguous_ = buffer >= kShiftedRange || end < kShiftedRange;
        host_ = guest::HostPtr(buffer);
    }

    bool Full() const { return count_ >= limit_; }
    uint32_t Room() const { return limit_ - count_; }

    void Put(char c) {
        if (count_ < limit_) {
            At(count_) = static_cast<uint8_t>(c);
            ++count_;
        }
    }
    void Put(const char* text, size_t length) {
        size_t n = std::min<size_t>(length, Room());
        if (n == 0) return;
        if (contiguous_) {
            std::memcpy(host_ + count_, text, n);
            count_ += static_cast<uint32_t>(n);
        } else {
            for (size_t i = 0; i < n; ++i) Put(text[i]);
        }
    }
    void Pad(char c, uint64_t length) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, Room()));
        if (contiguous_) {
            std::memset(host_ + count_, c, n);
            count_ += n;
        } else {
            for (uint32_t i = 0; i < n; ++i) Put(c);
        }
    }
    // Copies a guest string of known length.
    void PutGuest(GuestAddress text, uint32_t length) {
        uint32_t n = std::min(length, Room());
        for (uint32_t i = 0; i < n; ++i) Put(static_cast<char>(guest::Load8(text + i)));
    }

    uint32_t Finish() {
        if (size_ != 0) At(count_) = 0;
        return count_;
    }

private:
    uint8_t& At(uint32_t offset) { return contiguous_ ? host_[offset] : *guest::HostPtr(buffer_ + offset); }

    GuestAddress buffer_;
    uint8_t* host_ = nullptr;
    uint32_t size_ = 0;
    uint32_t limit_ = 0;
    uint32_t count_ = 0;
    bool contiguous_ = true;
};

class ArgReader {
public:
    explicit ArgReader(const FormatArgs& args) : args_(args) {}
    uint64_t Next() {
        uint32_t slot = next_++;
        if (args_.hostSlots != nullptr) return slot < args_.hostCount ? args_.hostSlots[slot] : 0;
        return guest::Load64(args_.guestSlots + 8 * slot);
    }

private:
    const FormatArgs& args_;
    uint32_t next_ = 0;
};

struct FieldFormat {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    uint32_t width = 0;
    int64_t precision = -1;  // -1: none given
    enum Length { kInt, kShort, kChar, kLong64 } length = kInt;
};

uint32_t ReadNumber(std::string_view format, size_t& at) {
    uint32_t value = 0;
    while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(format[at] - '0'), kMaxFieldDigits);
        ++at;
    }
    return value;
}

// The field around a converted text: prefix (sign, 0x), zeros, body.
void PutField(Output& out, const FieldFormat& requested, std::string_view prefix, uint64_t zeros, const char* body,
              size_t bodyLength) {
    uint64_t length = prefix.size() + zeros + bodyLength;
    uint64_t pad = requested.width > length ? requested.width - length : 0;
    if (!requested.left && !requested.zero) out.Pad(' ', pad);
    out.Put(prefix.data(), prefix.size());
    if (!requested.left && requested.zero) out.Pad('0', pad);
    out.Pad('0', zeros);
    out.Put(body, bodyLength);
    if (requested.left) out.Pad(' ', pad);
}

void PutInteger(Output& out, FieldFormat requested, char conversion, uint64_t slot) {
    bool isSigned = conversion == 'd' || conversion == 'i';
    bool negative = false;
    uint64_t magnitude;
    switch (requested.length) {
        case FieldFormat::kLong64:
            magnitude = slot;
            break;
        case FieldFormat::kShort:
            magnitude = isSigned ? static_cast<uint64_t>(static_cast<int16_t>(slot)) : static_cast<uint16_t>(slot);
            break;
        case FieldFormat::kChar:
            magnitude = isSigned ? static_cast<uint64_t>(static_cast<int8_t>(slot)) : static_cast<uint8_t>(slot);
            break;
        default:
            magnitude = isSigned ? static_cast<uint64_t>(static_cast<int32_t>(slot)) : static_cast<uint32_t>(slot);
            break;
    }
    if (isSigned && static_cast<int64_t>(magnitude) < 0) {
        negative = true;
        magnitude = 0 - magnitude;
    }

    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* alphabet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (uint64_t v = magnitude; v != 0; v /= base) *--p = alphabet[v % base];
    size_t digitCount = static_cast<size_t>(end - p);

    char prefix[2];
    size_t prefixLength = 0;
    if (negative) prefix[prefixLength++] = '-';
    else if (isSigned && requested.plus) prefix[prefixLength++] = '+';
    else if (isSigned && requested.space) prefix[prefixLength++] = ' ';
    if (requested.alternate && magnitude != 0 && base == 16) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }

    uint64_t minimum = requested.precision >= 0 ? static_cast<uint64_t>(requested.precision) : 1;
    if (requested.precision >= 0) requested.zero = false;
    if (base == 8 && requested.alternate && digitCount >= minimum) minimum = digitCount + 1;  // a leading 0
    uint64_t zeros = minimum > digitCount ? minimum - digitCount : 0;
    PutField(out, requested, std::string_view(prefix, prefixLength), zeros, p, digitCount);
}

void PutFloat(Output& out, FieldFormat requested, char conversion, uint64_t slot) {
    double value;
    std::memcpy(&value, &slot, sizeof value);
    char hostFormat[16];
    size_t at = 0;
    hostFormat[at++] = '%';
    if (requested.left) hostFormat[at++] = '-';
    if (requested.plus) hostFormat[at++] = '+';
    if (requested.space) hostFormat[at++] = ' ';
    if (requested.alternate) hostFormat[at++] = '#';
    if (requested.zero) hostFormat[at++] = '0';
    hostFormat[at++] = '*';
    hostFormat[at++] = '.';
    hostFormat[at++] = '*';
    hostFormat[at++] = conversion;
    hostFormat[at] = 0;
    int precision =
        requested.precision < 0 ? 6 : static_cast<int>(std::min<int64_t>(requested.precision, kMaxFloatPrecision));
    bool hostWidth = requested.width <= static_cast<uint32_t>(kHostFloatWidth);
    char text[kFloatText];
    int length = std::snprintf(text, sizeof text, hostFormat, hostWidth ? static_cast<int>(requested.width) : 0,
                               precision, value);
    size_t n = length < 0 ? 0 : std::min<size_t>(static_cast<size_t>(length), sizeof text - 1);
    if (hostWidth) {
        out.Put(text, n);
        return;
    }
    // A width too wide for the host text: padded here, zeros after the sign.
    size_t signLength = (n > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) ? 1 : 0;
    bool finite = value - value == 0;
    if (!requested.zero || !finite) signLength = 0;
    FieldFormat field = requested;
    field.zero = requested.zero && finite;
    PutField(out, field, std::string_view(text, signLength), 0, text + signLength, n - signLength);
}

void PutString(Output& out, const FieldFormat& requested, uint64_t slot) {
    auto text = static_cast<GuestAddress>(slot);
    FieldFormat field = requested;
    field.zero = false;
    // Unlike the console, an address in the inaccessible first page prints as
    // a null one instead of faulting.
    if (text < kFirstAccessible) {
        static constexpr char kNull[] = "(null)";
        size_t n = sizeof kNull - 1;
        if (requested.precision >= 0) n = std::min<size_t>(n, static_cast<size_t>(requested.precision));
        PutField(out, field, {}, 0, kNull, n);
        return;
    }
    // Only as much of the string is measured as can matter: the precision,
    // or what the width and the room left can show.
    uint64_t cap = requested.precision >= 0 ? static_cast<uint64_t>(requested.precision)
                                            : std::max<uint64_t>(requested.width, out.Room());
    cap = std::min<uint64_t>(cap, 0x100000000ull - text);
    auto length = static_cast<uint32_t>(guest::GuestStrLen(text, static_cast<size_t>(cap)));
    uint64_t pad = requested.width > length ? requested.width - length : 0;
    if (!requested.left) out.Pad(' ', pad);
    out.PutGuest(text, length);
    if (requested.left) out.Pad(' ', pad);
}

}  // namespace

uint32_t FormatToGuest(GuestAddress buffer, uint32_t size, std::string_view format, const FormatArgs& args) {
    Output out(buffer, size);
    ArgReader reader(args);
    size_t at = 0;
    while (at < format.size() && !out.Full()) {
        size_t percent = format.find('%', at);
        if (percent == std::string_view::npos) percent = format.size();
        out.Put(format.data() + at, percent - at);
        at = percent;
        if (at >= format.size()) break;

        size_t start = at++;
        FieldFormat requested;
        for (bool flags = true; flags && at < format.size();) {
            switch (format[at]) {
                case '-':
                    requested.left = true;
                    ++at;
                    break;
                case '+':
                    requested.plus = true;
                    ++at;
                    break;
                case ' ':
                    requested.space = true;
                    ++at;
                    break;
                case '#':
                    requested.alternate = true;
                    ++at;
                    break;
                case '0':
                    requested.zero = true;
                    ++at;
                    break;
                default:
                    flags = false;
                    break;
            }
        }
        if (at < format.size() && format[at] == '*') {
            ++at;
            auto width = static_cast<int32_t>(reader.Next());
            if (width < 0) {
                requested.left = true;
                width = width == INT32_MIN ? INT32_MAX : -width;
            }
            requested.width = std::min<uint32_t>(static_cast<uint32_t>(width), kMaxFieldDigits);
        } else {
            requested.width = ReadNumber(format, at);
        }
        if (at < format.size() && format[at] == '.') {
            ++at;
            if (at < format.size() && format[at] == '*') {
                ++at;
                auto precision = static_cast<int32_t>(reader.Next());
                requested.precision = precision < 0 ? -1 : std::min<int64_t>(precision, kMaxFieldDigits);
            } else {
                requested.precision = ReadNumber(format, at);
            }
        }
        if (at < format.size() && format[at] == 'h') {
            ++at;
            requested.length = FieldFormat::kShort;
            if (at < format.size() && format[at] == 'h') {
                ++at;
                requested.length = FieldFormat::kChar;
            }
        } else if (at < format.size() && format[at] == 'l') {
            ++at;
            if (at < format.size() && format[at] == 'l') {
                ++at;
                requested.length = FieldFormat::kLong64;
            }
        }
        if (requested.left) requested.zero = false;

        char conversion = at < format.size() ? format[at] : 0;
        switch (conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                PutInteger(out, requested, conversion, reader.Next());
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                PutFloat(out, requested, conversion, reader.Next());
                break;
            case 'c': {
                char c = static_cast<char>(reader.Next());
                FieldFormat field = requested;
                field.zero = false;
                PutField(out, field, {}, 0, &c, 1);
                break;
            }
            case 's':
                PutString(out, requested, reader.Next());
                break;
            case 'p': {
                char digits[9];
                std::snprintf(digits, sizeof digits, "%08X", static_cast<uint32_t>(reader.Next()));
                FieldFormat field = requested;
                field.zero = false;
                PutField(out, field, {}, 0, digits, 8);
                break;
            }
            case '%':
                out.Put('%');
                break;
            default:
                // %n and anything unknown stay as they were written (an
                // unfinished directive at the end too).
                at = std::min(at + 1, format.size());
                out.Put(format.data() + start, at - start);
                continue;
        }
        ++at;
    }
    return out.Finish();
}

namespace detail {
std::string_view GuestFormatText(GuestAddress format) {
    if (format < kFirstAccessible) return {};
    size_t cap = std::min<uint64_t>(kMaxGuestFormatLength, 0x100000000ull - format);
    size_t length = guest::GuestStrLen(format, cap);
    if (format < kShiftedRange && format + length > kShiftedRange) length = kShiftedRange - format;
    return std::string_view(reinterpret_cast<const char*>(guest::HostPtr(format)), length);
}
}  // namespace detail

uint32_t vsprintf(GuestAddress buffer, uint32_t size, GuestAddress format, GuestAddress argList) {
    return FormatToGuest(buffer, size, detail::GuestFormatText(format), FormatArgs{argList, nullptr, 0});
}

}  // namespace crt
