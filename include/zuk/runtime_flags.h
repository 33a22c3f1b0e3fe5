// The runtime's own flags (defined in runtime/runtime_flags.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "zuk/cvar.h"

ZUK_DECLARE_path(game_data_root) ZUK_DECLARE_path(user_data_root) ZUK_DECLARE_path(update_data_root)
    ZUK_DECLARE_path(cache_root) ZUK_DECLARE_path(metadata_root) ZUK_DECLARE_string(log_file)
        ZUK_DECLARE_string(log_level) ZUK_DECLARE_bool(log_verbose) ZUK_DECLARE_bool(fullscreen)
            ZUK_DECLARE_bool(show_debug_overlay) ZUK_DECLARE_uint32(zukcrt_heap_size_mb)
                ZUK_DECLARE_bool(show_message_boxes)
