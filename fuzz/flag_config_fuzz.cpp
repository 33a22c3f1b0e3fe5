// libFuzzer options: -max_len=65536
// The flag readers over arbitrary text: the configuration file (flags and log levels)
// and the command line (the input split at NUL bytes into arguments).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zuk/cvar.h"
#include "zuk/logging_setup.h"
#include "zuk/runtime_flags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Links the runtime's flags in, so the inputs reach real flags.
    static volatile bool keep = zuk::flags::fullscreen;
    (void)keep;
    if (size > 65536) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zuk::cvar::LoadConfigFromString(text, "fuzz.toml");
    zuk::ParseCategoryLevelsFromText(text);
    std::vector<std::string> args = {"program"};
    std::string current;
    for (char c : text) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    args.push_back(current);
    zuk::cvar::ParseCommandLine(args);
    zuk::cvar::ResetAllToDefaults();
    return 0;
}
