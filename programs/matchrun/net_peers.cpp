#include "programs/matchrun/net_peers.h"

#include <cstdio>

namespace matchrun {

int RunPeers(const RunOptions&) {
    std::fprintf(stderr, "matchrun: --peers is not built yet\n");
    return 2;
}

}  // namespace matchrun
