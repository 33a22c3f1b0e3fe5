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

// What the road sees of presentation two (the second default mode's
// screen): the first line of each of its texts and its pictures made once it
// shows, the frame its text list began to rise in and the entries it holds.
struct RoadSequence {
    uint32_t frame = 0;
    int pictures = 0;                     // of its two texture sets
    std::vector<std::string> firstLines;  // of each of its four texts
    uint32_t listFrame = 0;               // 0: no text list on the road
    int listEntries = 0;
};

// Follows the presentations' flags (and sequence two's text list) from frame
// to frame.
class PresentationWatch {
public:
    // The character presentation that showed in this frame, or nothing.
    std::optional<RoadPresentation> Shown(uint32_t frame);
    // True in the frame its finished flag rose.
    bool Finished();
    // Presentation two as it shows (its first files in, its timeline
    // started), or nothing.
    std::optional<RoadSequence> SequenceShown(uint32_t frame);
    // The entries of the text list that started rising in this frame (0:
    // none started).
    int ListStarted();

private:
    bool shown_ = false, finished_ = false;
    bool sequenceShown_ = false, listRunning_ = false;
};

// "the character presentation shows character N: ..." and "presentation
// two shows ..." for the road's lines and summary.
std::string DescribePresentation(const RoadPresentation& p);
std::string DescribeSequence(const RoadSequence& s);

}  // namespace matchrun
