#include "programs/matchrun/agreement_picture.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <fmt/format.h>

namespace matchrun {

namespace {

enum class Cell { kAgree, kDiffer, kOnlyA, kOnlyB };

const char* Colour(Cell c) {
    switch (c) {
        case Cell::kAgree:
            return "#4a9a4a";
        case Cell::kDiffer:
            return "#c84040";
        case Cell::kOnlyA:
            return "#e0a030";
        case Cell::kOnlyB:
            return "#3070c0";
    }
    return "#999";
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '<') out += "&lt;";
        else if (ch == '>') out += "&gt;";
        else if (ch == '&') out += "&amp;";
        else if (ch == '"') out += "&quot;";
        else out += ch;
    }
    return out;
}

bool IsHeapRegion(const std::string& region) {
    return region.rfind("heap block ", 0) == 0 || region.rfind("task pool ", 0) == 0;
}

}  // namespace

bool WriteAgreementPicture(const std::string& path, const std::vector<FrameRegions>& a,
                           const std::vector<FrameRegions>& b) {
    // The frames both hold, in order.
    std::vector<std::pair<const FrameRegions*, const FrameRegions*>> frames;
    for (const FrameRegions& fa : a)
        for (const FrameRegions& fb : b)
            if (fa.frame == fb.frame) frames.push_back({&fa, &fb});
    if (frames.empty()) return false;

    // Each region's cell per frame; regions in the order first met.
    std::vector<std::string> order;
    std::map<std::string, std::vector<Cell>> cells;
    for (size_t col = 0; col < frames.size(); ++col) {
        std::map<std::string, uint64_t> inA, inB;
        for (const RegionHash& r : frames[col].first->regions) inA[r.region] = r.hash;
        for (const RegionHash& r : frames[col].second->regions) inB[r.region] = r.hash;
        auto place = [&](const std::string& region) -> std::vector<Cell>& {
            auto [it, made] = cells.try_emplace(region, frames.size(), Cell::kAgree);
            if (made) order.push_back(region);
            return it->second;
        };
        for (const RegionHash& r : frames[col].first->regions) {
            const auto other = inB.find(r.region);
            place(r.region)[col] =
                other == inB.end() ? Cell::kOnlyA : (other->second == r.hash ? Cell::kAgree : Cell::kDiffer);
        }
        for (const RegionHash& r : frames[col].second->regions)
            if (!inA.count(r.region)) place(r.region)[col] = Cell::kOnlyB;
    }
    // A region missing from a frame of both trails (a block freed, then made
    // again) counts as agreeing there: neither run has it.
    std::vector<std::string> rows;
    size_t quiet = 0;
    for (const std::string& region : order) {
        const std::vector<Cell>& row = cells[region];
        const bool allAgree = std::all_of(row.begin(), row.end(), [](Cell c) { return c == Cell::kAgree; });
        if (IsHeapRegion(region) && allAgree) ++quiet;
        else rows.push_back(region);
    }

    constexpr int kLeft = 260, kTop = 60, kCell = 12, kRow = 14;
    const int width = std::max(kLeft + kCell * static_cast<int>(frames.size()) + 20, 700);  // the legend fits
    const int height = kTop + kRow * static_cast<int>(rows.size() + (quiet ? 1 : 0)) + 50;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" font-family=\"sans-serif\" "
        "font-size=\"11\">\n<rect width=\"{}\" height=\"{}\" fill=\"white\"/>\n"
        "<text x=\"10\" y=\"18\" font-size=\"14\">Where the two runs agree, frame by frame and region by "
        "region</text>\n",
        width, height, width, height);
    for (size_t col = 0; col < frames.size(); ++col) {
        const uint32_t frame = frames[col].first->frame;
        if (col % 10 == 0 || col + 1 == frames.size())
            svg += fmt::format("<text x=\"{}\" y=\"{}\" transform=\"rotate(-60 {} {})\">{}</text>\n",
                               kLeft + kCell * static_cast<int>(col) + 4, kTop - 4,
                               kLeft + kCell * static_cast<int>(col) + 4, kTop - 4, frame);
    }
    auto drawRow = [&](size_t at, const std::string& label, const std::vector<Cell>* row) {
        const int y = kTop + kRow * static_cast<int>(at);
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", kLeft - 6, y + 10, Escape(label));
        for (size_t col = 0; col < frames.size(); ++col) {
            const Cell c = row ? (*row)[col] : Cell::kAgree;
            svg += fmt::format(
                "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>frame {}: {}"
                "</title></rect>\n",
                kLeft + kCell * static_cast<int>(col), y + 1, kCell - 1, kRow - 2, Colour(c), frames[col].first->frame,
                Escape(label));
        }
    };
    for (size_t r = 0; r < rows.size(); ++r) drawRow(r, rows[r], &cells[rows[r]]);
    if (quiet) drawRow(rows.size(), fmt::format("{} other heap blocks", quiet), nullptr);
    const int legend = height - 20;
    const std::pair<const char*, Cell> keys[] = {{"agree", Cell::kAgree},
                                                 {"differ", Cell::kDiffer},
                                                 {"in the first run only", Cell::kOnlyA},
                                                 {"in the second run only", Cell::kOnlyB}};
    int x = 10;
    for (const auto& [name, cell] : keys) {
        svg += fmt::format(
            "<rect x=\"{}\" y=\"{}\" width=\"10\" height=\"10\" fill=\"{}\"/><text x=\"{}\" y=\"{}\">{}"
            "</text>\n",
            x, legend - 9, Colour(cell), x + 14, legend, name);
        x += 165;
    }
    svg += "</svg>\n";

    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool wrote = std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    return (std::fclose(f) == 0) && wrote;
}

}  // namespace matchrun
