// The name words of the data files the boot and the settings screens read (two
// words each: the label and the selector handed to the file load).
#pragma once

#include "guest/kit.h"

namespace game::flow {

inline constexpr GuestAddress kBootFileNameWordsAddress = 0x82557AD0;
inline constexpr GuestAddress kLanguageFileNameWordsAddress = 0x82557B70;

}  // namespace game::flow
