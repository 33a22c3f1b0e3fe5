// Builds model-data files (PMD) for tests: sections in order, records whose
// fields are written with their widths, either byte order. A field written
// with Word/Half/Double is stored in the file's byte order; Bytes and Name are
// stored as they are. Building the same file in both orders gives the block a
// correct conversion must turn the one into the other.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guest::testing {

class PmdRecord {
public:
    explicit PmdRecord(uint32_t size = 0) : bytes_(size, 0) {}

    PmdRecord& Word(uint32_t offset, uint32_t value) { return Put(offset, value, 4); }
    PmdRecord& Float(uint32_t offset, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Put(offset, bits, 4);
    }
    PmdRecord& Half(uint32_t offset, uint16_t value) { return Put(offset, value, 2); }
    PmdRecord& Double(uint32_t offset, uint64_t value) { return Put(offset, value, 8); }
    PmdRecord& Bytes(uint32_t offset, const void* data, uint32_t size) {
        Grow(offset + size);
        std::memcpy(bytes_.data() + offset, data, size);
        return *this;
    }
    PmdRecord& Name(uint32_t offset, std::string_view name) {
        Grow(offset + 32);
        if (!name.empty()) std::memcpy(bytes_.data() + offset, name.data(), name.size() < 32 ? name.size() : 32);
        return *this;
    }
    // The record head's three words and its name.
    PmdRecord& Head(uint32_t dataOffset, uint32_t kind = 0, std::string_view name = {}, uint32_t first = 0) {
        Word(0, first).Word(4, dataOffset).Word(8, kind);
        return Name(12, name);
    }

    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    // Bytes in the given order.
    std::vector<uint8_t> Emit(bool littleEndian) const {
        std::vector<uint8_t> out = bytes_;
        if (littleEndian)
            for (auto [offset, width] : fields_)
                for (uint32_t lo = offset, hi = offset + width - 1; lo < hi; ++lo, --hi) std::swap(out[lo], out[hi]);
        return out;
    }

private:
    void Grow(uint32_t end) {
        if (bytes_.size() < end) bytes_.resize(end, 0);
    }
    PmdRecord& Put(uint32_t offset, uint64_t value, uint32_t width) {
        Grow(offset + width);
        for (uint32_t i = 0; i < width; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
        fields_[offset] = width;
        return *this;
    }

    std::vector<uint8_t> bytes_;
    std::map<uint32_t, uint32_t> fields_;  // offset -> width
};

struct PmdSectionPlan {
    std::string tag;  // three letters
    int8_t version[3] = {0, 0, 0};
    std::vector<PmdRecord> records;  // laid out one after another, 16-byte aligned
    uint32_t tableOffset = 20;       // word +8
    uint32_t extraData = 0;          // bytes after the last record
    bool keepMark = false;           // written in host order even in a little-endian file
};

class PmdFile {
public:
    PmdFile(int8_t major, int8_t minor, int8_t revision) : version_{major, minor, revision} {}

    PmdSectionPlan& Add(std::string tag, int8_t major, int8_t minor = 0, int8_t revision = 0) {
        PmdSectionPlan section;
        section.tag = std::move(tag);
        section.version[0] = major;
        section.version[1] = minor;
        section.version[2] = revision;
        sections_.push_back(std::move(section));
        return sections_.back();
    }
    // The sections a file of this version needs, each of the given version
    // and without records (PBT after PCM only from 3.0.12).
    PmdFile& AddRequired(int8_t major = 3, int8_t minor = 0, int8_t revision = 0) {
        for (const char* tag : {"PTR", "PME", "PMA", "PTE", "PBL", "PLO", "PMU"}) Add(tag, major, minor, revision);
        if (AtLeast(2, 2, 0)) Add("PCO", major, minor, revision);
        if (AtLeast(3, 0, 7)) Add("PCM", major, minor, revision);
        else if (AtLeast(3, 0, 4)) Add("PBT", major, minor, revision);
        if (AtLeast(3, 0, 12)) Add("PBT", major, minor, revision);
        if (AtLeast(3, 3, 0)) Add("PIK", major, minor, revision);
        return *this;
    }
    PmdSectionPlan& Section(std::string_view tag) {
        for (auto& s : sections_)
            if (s.tag == tag) return s;
        return sections_.front();
    }
    std::vector<PmdSectionPlan>& sections() { return sections_; }

    // Offset of the first section from the file start (header word +8).
    static constexpr uint32_t kFirstSection = 16;

    std::vector<uint8_t> Build(bool littleEndian) const {
        std::vector<uint8_t> out(kFirstSection, 0);
        out[0] = 'P';
        out[1] = 'M';
        out[2] = 'D';
        out[3] = littleEndian ? 0 : 1;
        for (int i = 0; i < 3; ++i) out[4 + i] = static_cast<uint8_t>(version_[i]);
        PutWord(out, 8, kFirstSection, littleEndian);
        for (const auto& s : sections_) {
            const bool little = littleEndian && !s.keepMark;
            const uint32_t start = static_cast<uint32_t>(out.size());
            const uint32_t n = static_cast<uint32_t>(s.records.size());
            std::vector<uint32_t> offsets;
            std::vector<uint8_t> data;
            for (const auto& r : s.records) {
                data.resize((data.size() + 15) & ~size_t{15}, 0);
                offsets.push_back(static_cast<uint32_t>(data.size()));
                auto bytes = r.Emit(little);
                data.insert(data.end(), bytes.begin(), bytes.end());
            }
            // Records keep the word alignment the validator asks for: the
            // data area ends on a word boundary.
            data.resize(((data.size() + 3) & ~size_t{3}) + s.extraData, 0);
            out.resize(start + s.tableOffset + 8 * n, 0);
            for (int i = 0; i < 3; ++i) out[start + i] = static_cast<uint8_t>(s.tag[i]);
            out[start + 3] = little ? 0 : 1;
            for (int i = 0; i < 3; ++i) out[start + 4 + i] = static_cast<uint8_t>(s.version[i]);
            PutWord(out, start + 8, s.tableOffset, little);
            PutWord(out, start + 12, static_cast<uint32_t>(data.size()), little);
            PutWord(out, start + 16, n, little);
            for (uint32_t i = 0; i < n; ++i) {
                PutWord(out, start + s.tableOffset + 4 * i, offsets[i], little);
                PutWord(out, start + s.tableOffset + 4 * (n + i), 0x100 + i, little);
            }
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }

    // Offset of section `index` in a built file.
    uint32_t SectionOffset(size_t index) const {
        uint32_t at = kFirstSection;
        for (size_t k = 0; k < index; ++k) {
            const auto& s = sections_[k];
            uint32_t data = 0;
            for (const auto& r : s.records) data = ((data + 15) & ~15u) + r.size();
            data = (data + 3) & ~3u;
            at += s.tableOffset + 8 * static_cast<uint32_t>(s.records.size()) + data + s.extraData;
        }
        return at;
    }

    static void PutWord(std::vector<uint8_t>& out, uint32_t offset, uint32_t value, bool littleEndian) {
        for (uint32_t i = 0; i < 4; ++i) {
            uint8_t byte = static_cast<uint8_t>(value >> (8 * (3 - i)));
            out[offset + (littleEndian ? 3 - i : i)] = byte;
        }
    }

private:
    bool AtLeast(int8_t a, int8_t b, int8_t c) const {
        const int8_t key[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            if (version_[i] != key[i]) return version_[i] > key[i];
        return true;
    }

    int8_t version_[3];
    std::vector<PmdSectionPlan> sections_;
};

}  // namespace guest::testing
