// libFuzzer options: -max_len=4096
// Guest paths built from game data resolve onto the game data folder: any
// byte string must either fail or name something inside the folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/vfs.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
    static const fs::path root = [] {
        fs::path top = fs::temp_directory_path() / ("vfs_path_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(top / "root" / "Data" / "Sub");
        std::error_code ec;
        fs::create_symlink(top, top / "root" / "Data" / "up", ec);
        zuk::vfs::SetDeviceRoot("game", top / "root");
        return fs::canonical(top / "root");
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const fs::path& root = Root();
    std::string_view path(reinterpret_cast<const char*>(data), size);
    auto resolved = zuk::vfs::Resolve(path);
    if (resolved) {
        std::string r = resolved->path.string();
        std::string base = root.string();
        if (r.compare(0, base.size(), base) != 0 || (r.size() > base.size() && r[base.size()] != '/')) std::abort();
    }
    return 0;
}
