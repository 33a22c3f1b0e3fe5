#include "standins/xapi/multibyte.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "guest/kit.h"

namespace xapi {

using namespace ::guest;

namespace {

std::mutex g_codePageLock;
std::string g_defaultCodePage = "CP1252";

std::string IconvName(uint32_t codePage) {
    switch (codePage) {
        case 0:
            return DefaultCodePage();
        case 1252:
            return "CP1252";
        case 65001:
            return "UTF-8";
        case 20127:
            return "ASCII";
        default:
            return {};
    }
}

}  // namespace

void SetDefaultCodePage(std::string iconvName) {
    std::lock_guard<std::mutex> lock(g_codePageLock);
    g_defaultCodePage = std::move(iconvName);
}

std::string DefaultCodePage() {
    std::lock_guard<std::mutex> lock(g_codePageLock);
    return g_defaultCodePage;
}

int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, GuestAddress source, int32_t sourceLength,
                            GuestAddress destination, int32_t destinationUnits) {
    (void)flags;
    std::string name = IconvName(codePage);
    if (name.empty() || source == 0 || destination == 0 || destinationUnits <= 0) return 0;
    // The input: its bytes up to the terminator (or the given count).
    std::vector<char> input;
    if (sourceLength < 0) {
        for (GuestAddress at = source;; ++at) {
            char c = static_cast<char>(Load8(at));
            if (c == 0) break;
            input.push_back(c);
        }
    } else {
        input.resize(static_cast<size_t>(sourceLength));
        for (int32_t i = 0; i < sourceLength; ++i) input[static_cast<size_t>(i)] = static_cast<char>(Load8(source + i));
    }
    iconv_t cd = iconv_open("UTF-16BE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    const uint32_t room = static_cast<uint32_t>(destinationUnits) - 1;  // one unit for the terminator
    uint32_t written = 0;
    char* in = input.data();
    size_t inLeft = input.size();
    while (inLeft > 0 && written < room) {
        // One character at a time keeps the cut at a whole character.
        char out[8];
        char* outPtr = out;
        size_t outLeft = sizeof out;
        size_t one = 1;
        size_t result = static_cast<size_t>(-1);
        // A character of a multibyte code page may take up to four bytes.
        for (; one <= inLeft && one <= 4; ++one) {
            char* probe = in;
            size_t probeLeft = one;
            outPtr = out;
            outLeft = sizeof out;
            result = iconv(cd, &probe, &probeLeft, &outPtr, &outLeft);
            if (result != static_cast<size_t>(-1) || errno != EINVAL) break;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        size_t consumed = one > inLeft ? inLeft : one;
        if (result == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out[0] = static_cast<char>(0xFF);
            out[1] = static_cast<char>(0xFD);
            outPtr = out + 2;
            consumed = 1;
        }
        uint32_t units = static_cast<uint32_t>(outPtr - out) / 2;
        if (written + units > room) break;
        for (uint32_t u = 0; u < units; ++u) {
            Store8(destination + 2 * (written + u), static_cast<uint8_t>(out[2 * u]));
            Store8(destination + 2 * (written + u) + 1, static_cast<uint8_t>(out[2 * u + 1]));
        }
        written += units;
        in += consumed;
        inLeft -= consumed;
    }
    iconv_close(cd);
    Store16(destination + 2 * written, 0);
    return static_cast<int32_t>(written + 1);
}
GUEST_ROUTINE_AT(0x82208750, MultiByteToWideChar);

}  // namespace xapi
