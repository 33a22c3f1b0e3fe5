// A picture of where two runs agree: frames along the top, the hashed regions
// down the side, one cell a frame and region (agree, differ, or the region in
// one run only), as SVG.
#pragma once

#include <string>
#include <vector>

#include "programs/matchrun/state_hash.h"

namespace matchrun {

// Draws the frames both trails hold. Every fixed region gets a row, and so
// does every heap block that differs or is missing in one run somewhere; the
// heap blocks equal on every frame shown share one row. False when the file
// cannot be written (or the trails share no frame).
bool WriteAgreementPicture(const std::string& path, const std::vector<FrameRegions>& a,
                           const std::vector<FrameRegions>& b);

}  // namespace matchrun
