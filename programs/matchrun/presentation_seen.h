// What the road sees of the character presentation (the screen that
// presents the player's character after a won course's finale): the
// character, the first line of each of its texts and whether its picture and
// timeline were made once it shows, and the frame it finished in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace matchrun {

struct RoadPresentation {
    uint32_t frame = 0;  // the frame it showed in (its files in, its timeline started)
    int32_t character = -1;
    bool picture = false, timeline = false;
    std::vector<std::string> firstLines;  // of each of its texts, empty for none
    uint32_t finishedFrame = 0;           // 0: not finished on the road
};

// Follows the presentation's flags from frame to frame.
class PresentationWatch {
public:
    // The character presentation that showed in this frame, or nothing.
    std::optional<RoadPresentation> Shown(uint32_t frame);
    // True in the frame its finished flag rose.
    bool Finished();

private:
    bool shown_ = false, finished_ = false;
};

// "the character presentation shows character N: ..." for the road's lines
// and summary.
std::string DescribePresentation(const RoadPresentation& p);

}  // namespace matchrun
