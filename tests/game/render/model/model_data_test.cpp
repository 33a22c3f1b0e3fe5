#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/model/model_data.h"
#include "support/guest_fixture.h"
#include "support/pmd_builder.h"

namespace game::render::testing {
namespace {

using guest::testing::PmdFile;
using guest::testing::PmdRecord;
using guest::testing::PmdSectionPlan;

using Version = std::array<int8_t, 3>;

bool AtLeast(const Version& v, int8_t a, int8_t b, int8_t c) {
    const int8_t key[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (v[i] != key[i]) return v[i] > key[i];
    return true;
}

// Writes fields with distinct values; a field the version does not convert is
// written as raw bytes, so it must come through unchanged.
class Filler {
public:
    explicit Filler(PmdRecord& record) : r_(record) {}
    void Words(uint32_t offset, uint32_t count, bool converted = true) {
        for (uint32_t i = 0; i < count; ++i) Field(offset + 4 * i, 4, converted);
    }
    void Halves(uint32_t offset, uint32_t count, bool converted = true) {
        for (uint32_t i = 0; i < count; ++i) Field(offset + 2 * i, 2, converted);
    }
    void Doubles(uint32_t offset, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) Field(offset + 8 * i, 8, true);
    }
    void Raw(uint32_t offset, uint32_t count) { Words(offset, (count + 3) / 4, false); }
    void Field(uint32_t offset, uint32_t width, bool converted) {
        uint64_t value = 0;
        for (uint32_t i = 0; i < width; ++i) value = (value << 8) | static_cast<uint8_t>(next_++ | 0x80);
        if (converted) {
            if (width == 2) r_.Half(offset, static_cast<uint16_t>(value));
            else if (width == 4) r_.Word(offset, static_cast<uint32_t>(value));
            else r_.Double(offset, value);
        } else {
            uint8_t bytes[8];
            for (uint32_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
            r_.Bytes(offset, bytes, width);
        }
    }

private:
    PmdRecord& r_;
    static inline uint8_t next_ = 1;
};

constexpr uint32_t kData = 0x200;  // every record's data block

PmdRecord PtrRecord(const Version& v) {
    PmdRecord r(284);
    r.Head(kData, 1, "node");
    Filler f(r);
    f.Words(44, 4);
    f.Words(60, 36);
    f.Words(204, 16);
    f.Words(268, 2);
    f.Words(276, 1, AtLeast(v, 2, 0, 2));
    f.Words(280, 1, AtLeast(v, 2, 0, 3));
    return r;
}

enum class Layout { Compact, Planar, Described };

PmdRecord PmeRecord(const Version& v, Layout layout, uint32_t indexFormat) {
    PmdRecord r(312);
    Filler f(r);
    f.Words(44, 3);
    f.Words(56, 1);
    f.Words(112, 8);  // +112 .. +140
    f.Words(144, 4);
    f.Words(160, 4);
    f.Words(184, 1);
    f.Words(188, 1, AtLeast(v, 3, 0, 1));
    f.Words(192, 1, AtLeast(v, 3, 0, 4));
    f.Words(200, 1, AtLeast(v, 3, 0, 6));
    f.Words(212, 1, AtLeast(v, 3, 1, 1));
    f.Words(216, 7, AtLeast(v, 3, 1, 2));
    f.Words(244, 2, AtLeast(v, 3, 1, 3));
    f.Words(252, 1, AtLeast(v, 3, 1, 7));
    f.Words(256, 4, AtLeast(v, 3, 1, 8));
    r.Head(kData, 2, "mesh");
    const uint32_t count = 3;
    uint32_t at = kData;  // vertex data at data offset 0
    uint32_t flags = 0;
    if (layout == Layout::Compact) {
        flags = 0x400 | 0x1000 | 0x4 | 0x40 | 0x2 | 0x1 | 0x40000;  // factor 4 from 3.1.5
        const bool packed = AtLeast(v, 3, 1, 5);
        for (uint32_t e = 0; e < (packed ? 4 * count : count); ++e) {
            f.Halves(at, 4);
            at += 8;
            if (packed) {
                f.Raw(at, 2), at += 2;
                f.Halves(at, 1), at += 2;
                f.Halves(at, 3), at += 6;
                f.Halves(at, 3), at += 6;
            } else {
                f.Halves(at, 2), at += 4;
                f.Words(at, 1), at += 4;
                f.Halves(at, 3), at += 6;
                f.Raw(at, 2), at += 2;
                f.Words(at, 3), at += 12;
            }
        }
    } else if (layout == Layout::Planar) {
        flags = 0x8000 | 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40 | 0x80;
        auto array = [&](uint32_t entryBytes, bool halves) {
            const uint32_t values = count * entryBytes / (halves ? 2 : 4);
            if (halves) f.Halves(at, values);
            else f.Words(at, values);
            at += (count * entryBytes + 31) & ~31u;
        };
        array(12, false);
        array(8, true);
        array(4, true);
        array(4, true);
        array(4, true);
        array(4, false);
        array(8, true);
        f.Raw(at - 8, 8);  // bytes past the last entry stay as written
    } else {
        // Components 0, 1, 2, 8 and 9; from 3.1.9 their codes come from the record.
        flags = 0x1 | 0x2 | 0x4 | 0x100 | 0x200;
        uint32_t codes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
        if (AtLeast(v, 3, 1, 9)) {
            const uint32_t given[10] = {8, 6, 0, 4, 5, 3, 9, 7, 3, 12};
            std::memcpy(codes, given, sizeof(codes));
        } else if (!AtLeast(v, 3, 0, 2)) {
            codes[1] = codes[8] = codes[9] = 7;
        }
        const uint32_t values[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t j : {0u, 1u, 2u, 8u, 9u}) {
                const uint32_t n = values[j];
                switch (codes[j]) {
                    case 0:
                    case 1:
                        f.Raw(at, n), at += n;
                        break;
                    case 2:
                    case 3:
                    case 6:
                        f.Halves(at, n), at += 2 * n;
                        break;
                    case 4:
                    case 5:
                    case 7:
                        f.Words(at, n), at += 4 * n;
                        break;
                    case 8:
                        f.Doubles(at, n), at += 8 * n;
                        break;
                    default:
                        break;
                }
            }
        for (uint32_t j = 0; j < 10; ++j) {
            if (AtLeast(v, 3, 1, 9)) r.Word(272 + 4 * j, codes[j]);
            else f.Raw(272 + 4 * j, 4);
        }
    }
    r.Word(64, flags).Word(68, count).Word(72, 0).Word(76, at - kData);
    at = (at + 15) & ~15u;
    // Indices: halfwords below 3.0.5, else as the format says.
    const uint32_t format = AtLeast(v, 3, 0, 5) ? indexFormat : 0;
    const uint32_t indices = 5;
    r.Word(80, indices).Word(84, at - kData);
    if (format == 0) f.Halves(at, indices), at += 2 * indices;
    else if (format == 1) f.Words(at, indices), at += 4 * indices;
    else f.Raw(at, indices), at += indices;
    if (AtLeast(v, 3, 0, 5)) r.Word(196, indexFormat);
    else f.Raw(196, 4);
    at = (at + 15) & ~15u;
    // Two draw groups 32 bytes apart.
    r.Word(92, 2).Word(96, at - kData).Word(100, 64);
    for (uint32_t g = 0; g < 2; ++g, at += 32) {
        f.Words(at, 4);
        f.Words(at + 16, 2, AtLeast(v, 3, 0, 5));
        f.Raw(at + 24, 8);
    }
    r.Word(104, 2).Word(108, at - kData);
    f.Words(at, 2), at += 8;
    r.Word(176, 3).Word(180, at - kData);
    f.Words(at, 3), at += 12;
    const bool aux = AtLeast(v, 3, 1, 0);
    if (aux) r.Word(204, at - kData).Word(208, 8);
    else f.Raw(204, 8);
    f.Raw(at, 8);
    return r;
}

PmdRecord PmaRecord(const Version& v) {
    PmdRecord r(304);
    r.Head(kData, 0, "material");
    Filler f(r);
    f.Words(44, 2);
    f.Words(52, 16);
    f.Words(116, 16);
    f.Words(180, 10);
    f.Words(220, 1, AtLeast(v, 2, 0, 3));
    f.Words(224, 4, AtLeast(v, 2, 0, 4));
    f.Words(240, 1, AtLeast(v, 2, 0, 4));
    f.Words(244, 3, AtLeast(v, 2, 0, 5));
    f.Words(256, 1, AtLeast(v, 2, 0, 6));
    f.Words(272, 8, AtLeast(v, 2, 0, 9));
    if (AtLeast(v, 2, 0, 8)) {
        r.Word(260, 3).Word(264, 0).Word(268, 3 * 12);
        for (uint32_t e = 0; e < 3; ++e) {
            f.Words(kData + 12 * e, 1);
            f.Raw(kData + 12 * e + 4, 8);
        }
    } else {
        f.Raw(260, 12);
    }
    return r;
}

PmdRecord PteRecord(const Version& v) {
    PmdRecord r(368);
    r.Head(kData, 0, "texture");
    r.Name(44, "tex/file.name");
    Filler f(r);
    f.Words(304, 2);
    f.Words(312, 4);
    f.Words(328, 7);
    f.Words(356, 1);
    f.Words(360, 1, AtLeast(v, 3, 0, 1));
    f.Words(364, 1, AtLeast(v, 3, 0, 2));
    r.Word(340, 1).Word(344, 5).Word(348, 7);  // an animated entry of frames 5..7
    return r;
}

// PBL (entries: name, two words) or PLO (entries: two words, then bytes).
PmdRecord ListRecord(bool morph) {
    PmdRecord r(60);
    r.Head(kData, 0, morph ? "morph" : "locator");
    Filler f(r);
    // The indexes name records the file has (the validator refuses others):
    // mesh 0 and 2 (or none) for a morph set, node 1 and 0 for a group.
    r.Word(44, morph ? 2 : 1);
    r.Word(48, 2).Word(52, 0x10).Word(56, 2 * 48);
    for (uint32_t e = 0; e < 2; ++e) {
        const uint32_t at = kData + 0x10 + 48 * e;
        if (morph) {
            r.Name(at, "target");
            r.Word(at + 32, e == 0 ? 0u : 0xFFFFFFFFu);
            f.Words(at + 36, 1);
            f.Raw(at + 40, 8);
        } else {
            r.Word(at, 1 - e);
            f.Words(at + 4, 1);
            f.Raw(at + 8, 40);
        }
    }
    return r;
}

PmdRecord PmuRecord() {
    PmdRecord r(128);
    r.Head(kData);
    Filler f(r);
    f.Words(44, 21);
    return r;
}

PmdRecord PcoRecord(const Version& v) {
    PmdRecord r(76);
    r.Head(kData, 3, "shape");
    Filler f(r);
    f.Words(44, 7);
    f.Words(72, 1, AtLeast(v, 2, 1, 0));
    return r;
}

PmdRecord PcmRecord(const Version& v, bool longForm) {
    PmdRecord r(104);
    r.Head(kData, 0, "collision");
    Filler f(r);
    f.Words(52, 1);
    f.Words(64, 1);
    f.Words(68, 8, AtLeast(v, 0, 0, 1));
    const bool gated = AtLeast(v, 0, 0, 2);
    if (gated) r.Word(100, longForm ? 1 : 0);
    else f.Raw(100, 4);
    r.Word(44, 2).Word(48, 0);
    f.Words(kData, 6);
    r.Word(56, 2).Word(60, 32);
    const bool isLong = gated && longForm;
    for (uint32_t e = 0; e < 2; ++e) {
        const uint32_t at = kData + 32 + (isLong ? 32 : 24) * e;
        f.Words(at, 3);
        // Faces name the record's two vertices: the reader refuses others.
        if (isLong) {
            f.Words(at + 12, 1);
            r.Word(at + 16, 0).Word(at + 20, 1).Word(at + 24, e);
            f.Raw(at + 28, 4);
        } else {
            f.Words(at + 12, 1);
            r.Half(at + 16, 1).Half(at + 18, 0).Half(at + 20, static_cast<uint16_t>(e));
            f.Raw(at + 22, 2);
        }
    }
    return r;
}

PmdRecord PbtRecord(bool converted) {
    PmdRecord r(80);
    Filler f(r);
    if (!converted) {
        f.Raw(0, 80);
        return r;
    }
    r.Head(kData, 0, "blend");
    f.Words(52, 1);
    f.Words(64, 1);
    f.Words(76, 1);
    r.Word(44, 2).Word(48, 0);
    f.Words(kData, 2);
    r.Word(56, 2).Word(60, 16).Word(64, 72);
    for (uint32_t e = 0; e < 2; ++e) {
        r.Name(kData + 16 + 36 * e, "weight");
        f.Words(kData + 16 + 36 * e + 32, 1);
    }
    // One pair node per (node, target): the validator refuses other counts.
    r.Word(68, 4).Word(72, 96);
    f.Words(kData + 96, 4);
    return r;
}

PmdRecord PikRecord() {
    PmdRecord r(72);
    Filler f(r);
    f.Raw(0, 12);
    r.Name(12, "chain");
    f.Words(44, 7);
    return r;
}

struct VersionCase {
    const char* name;
    Version file, ptr, pme, pma, pte, pcm, pbt;
};

PmdFile BuildFull(const VersionCase& c) {
    PmdFile file(c.file[0], c.file[1], c.file[2]);
    file.AddRequired(c.file[0], c.file[1], c.file[2]);
    auto set = [&](PmdSectionPlan& s, const Version& v) { std::copy(v.begin(), v.end(), s.version); };
    for (auto& s : file.sections()) {
        if (s.tag == "PTR") set(s, c.ptr), s.records = {PtrRecord(c.ptr), PtrRecord(c.ptr)};
        if (s.tag == "PME") {
            set(s, c.pme);
            s.records = {PmeRecord(c.pme, Layout::Compact, 0), PmeRecord(c.pme, Layout::Planar, 1),
                         PmeRecord(c.pme, Layout::Described, 2)};
        }
        if (s.tag == "PMA") set(s, c.pma), s.records = {PmaRecord(c.pma)};
        if (s.tag == "PTE") set(s, c.pte), s.records = {PteRecord(c.pte)};
        if (s.tag == "PBL") set(s, {2, 0, 0}), s.records = {ListRecord(true)};
        if (s.tag == "PLO") set(s, {2, 0, 0}), s.records = {ListRecord(false)};
        if (s.tag == "PMU") set(s, {2, 0, 0}), s.records = {PmuRecord()};
        if (s.tag == "PCO") set(s, c.ptr), s.records = {PcoRecord(c.ptr)};
        if (s.tag == "PCM") set(s, c.pcm), s.records = {PcmRecord(c.pcm, true), PcmRecord(c.pcm, false)};
        if (s.tag == "PBT") set(s, c.pbt), s.records = {PbtRecord(AtLeast(c.file, 3, 0, 7))};
        if (s.tag == "PIK") s.records = {PikRecord(), PikRecord()};
    }
    return file;
}

class ModelDataTest : public guest::testing::GuestTest {
protected:
    GuestAddress PlaceFile(const std::vector<uint8_t>& bytes) {
        return PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::vector<uint8_t> Read(GuestAddress at, size_t size) { return {HostPtr(at), HostPtr(at) + size}; }
};

class ModelDataVersions : public ModelDataTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ModelDataVersions, ForeignFileBecomesTheHostFileOnceAndOnlyOnce) {
    PmdFile file = BuildFull(GetParam());
    const auto host = file.Build(false);
    const auto foreign = file.Build(true);
    ASSERT_EQ(host.size(), foreign.size());
    ASSERT_NE(host, foreign);

    GuestAddress block = PlaceFile(foreign);
    ASSERT_EQ(PrepareModelDataChecked(block, static_cast<uint32_t>(foreign.size())), 1u);
    EXPECT_EQ(Read(block, host.size()), host);
    // Every mark now matches: a second preparation converts nothing.
    ASSERT_EQ(PrepareModelData(block), 1u);
    EXPECT_EQ(Read(block, host.size()), host);

    // A file already in host order is accepted and left as it is.
    GuestAddress same = PlaceFile(host);
    ASSERT_EQ(PrepareModelDataChecked(same, static_cast<uint32_t>(host.size())), 1u);
    EXPECT_EQ(Read(same, host.size()), host);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ModelDataVersions,
    ::testing::Values(
        VersionCase{"v3_0_0_oldest", {3, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        VersionCase{"v3_0_5_listed_blend", {3, 0, 5}, {2, 0, 2}, {3, 0, 5}, {2, 0, 4}, {3, 0, 1}, {0, 0, 0}, {0, 0, 0}},
        VersionCase{"v3_0_8_collision", {3, 0, 8}, {2, 0, 3}, {3, 1, 2}, {2, 0, 5}, {3, 0, 2}, {0, 0, 1}, {0, 0, 0}},
        VersionCase{"v3_1_0_blend", {3, 1, 0}, {2, 1, 0}, {3, 1, 5}, {2, 0, 8}, {3, 0, 2}, {0, 0, 2}, {0, 0, 0}},
        VersionCase{"v3_3_0_all", {3, 3, 0}, {2, 1, 0}, {3, 1, 9}, {2, 0, 9}, {3, 1, 0}, {0, 0, 2}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record conversions reached by address, each against its section's
// version: exactly the listed fields are reversed, every other byte stays.
namespace {
struct Field {
    uint32_t offset, width;
};
std::vector<Field> WordsAt(std::initializer_list<uint32_t> offsets) {
    std::vector<Field> f;
    for (uint32_t o : offsets) f.push_back({o, 4});
    return f;
}
void AddWords(std::vector<Field>& f, uint32_t from, uint32_t count, uint32_t width = 4) {
    for (uint32_t i = 0; i < count; ++i) f.push_back({from + width * i, width});
}
}  // namespace

TEST_F(ModelDataTest, TheRecordConversionsReverseTheirListedFieldsByVersion) {
    auto ptr = [](uint8_t z) {
        std::vector<Field> f = WordsAt({0, 4, 8, 44, 48, 52, 56});
        AddWords(f, 60, 36);
        AddWords(f, 204, 16);
        for (uint32_t o : {268u, 272u}) f.push_back({o, 4});
        if (z >= 2) f.push_back({276, 4});
        if (z >= 3) f.push_back({280, 4});
        return f;
    };
    auto pmeHead = [](int y, int z) {
        std::vector<Field> f = WordsAt({0, 4, 8});
        AddWords(f, 44, 25);
        AddWords(f, 160, 4);
        AddWords(f, 144, 4);
        AddWords(f, 176, 3);
        const int v = 10 * y + z;  // 3.y.z with y 0 or 1
        if (v >= 1) f.push_back({188, 4});
        if (v >= 4) f.push_back({192, 4});
        if (v >= 5) f.push_back({196, 4});
        if (v >= 6) f.push_back({200, 4});
        if (v >= 10) AddWords(f, 204, 2);
        if (v >= 11) f.push_back({212, 4});
        if (v >= 12) f.push_back({216, 4}), AddWords(f, 220, 6);
        if (v >= 13) AddWords(f, 244, 2);
        if (v >= 17) f.push_back({252, 4});
        if (v >= 18) AddWords(f, 256, 4);
        return f;
    };
    struct Case {
        const char* name;
        GuestAddress routine;
        const char* tag;
        int8_t version[3];
        std::vector<Field> fields;
    } cases[] = {
        {"PTR 2.0.1", GUEST_ADDRESS_OF(ConvertPtrRecord), "PTR", {2, 0, 1}, ptr(1)},
        {"PTR 2.0.2", GUEST_ADDRESS_OF(ConvertPtrRecord), "PTR", {2, 0, 2}, ptr(2)},
        {"PTR 2.1.0", GUEST_ADDRESS_OF(ConvertPtrRecord), "PTR", {2, 1, 0}, ptr(3)},
        {"PME 3.0.0", GUEST_ADDRESS_OF(ConvertPmeRecordHead), "PME", {3, 0, 0}, pmeHead(0, 0)},
        {"PME 3.0.5", GUEST_ADDRESS_OF(ConvertPmeRecordHead), "PME", {3, 0, 5}, pmeHead(0, 5)},
        {"PME 3.1.2", GUEST_ADDRESS_OF(ConvertPmeRecordHead), "PME", {3, 1, 2}, pmeHead(1, 2)},
        {"PME 3.1.9", GUEST_ADDRESS_OF(ConvertPmeRecordHead), "PME", {3, 1, 9}, pmeHead(1, 8)},
    };
    constexpr uint32_t kRecordBytes = 320;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuestAddress section = Alloc(32);
        std::memcpy(HostPtr(section), c.tag, 3);
        for (int i = 0; i < 3; ++i) Store8(section + 4 + i, static_cast<uint8_t>(c.version[i]));
        std::vector<uint8_t> bytes(kRecordBytes);
        for (uint32_t i = 0; i < kRecordBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        const GuestAddress record = PlaceBytes(bytes.data(), kRecordBytes);
        std::vector<uint8_t> want = bytes;
        for (const Field& f : c.fields) std::reverse(want.begin() + f.offset, want.begin() + f.offset + f.width);
        CallGuest<void>(c.routine, section, record);
        EXPECT_EQ(Read(record, kRecordBytes), want);
    }
}

// The mesh data of a record whose head is already in the host's order: the
// vertices by their components, the indices, the draw groups, the bone and
// binding lists; nothing else of the data area.
TEST_F(ModelDataTest, TheMeshDataConversionReversesItsArrays) {
    const GuestAddress section = Alloc(32);
    std::memcpy(HostPtr(section), "PME", 3);
    Store8(section + 4, 3);  // 3.0.0: halfword indices, codes 1, 8, 9 words
    constexpr uint32_t kBase = 512, kData = 160;
    const GuestAddress record = Alloc(kBase + kData, 16);
    Store32(record + 4, kBase);
    Store32(record + 64, 0x1);  // component 0 only: four words a vertex
    Store32(record + 68, 2);
    Store32(record + 72, 0);
    Store32(record + 80, 3);
    Store32(record + 84, 64);
    Store32(record + 92, 1);
    Store32(record + 96, 96);
    Store32(record + 100, 16);
    Store32(record + 104, 2);
    Store32(record + 108, 128);
    Store32(record + 176, 1);
    Store32(record + 180, 144);
    const std::vector<uint8_t> head = Read(record, kBase);
    std::vector<uint8_t> data(kData);
    for (uint32_t i = 0; i < kData; ++i) data[i] = static_cast<uint8_t>(i * 5 + 1);
    std::memcpy(HostPtr(record + kBase), data.data(), kData);
    std::vector<Field> fields;
    AddWords(fields, 0, 8);      // two vertices of four words
    AddWords(fields, 64, 3, 2);  // three halfword indices
    AddWords(fields, 96, 4);     // the group's first four words
    AddWords(fields, 128, 2);    // the bone list
    AddWords(fields, 144, 1);    // the binding list
    std::vector<uint8_t> want = data;
    for (const Field& f : fields) std::reverse(want.begin() + f.offset, want.begin() + f.offset + f.width);
    CallGuest<void>(GUEST_ADDRESS_OF(ConvertPmeRecordData), section, record);
    EXPECT_EQ(Read(record + kBase, kData), want);
    EXPECT_EQ(Read(record, kBase), head) << "the record's own fields are not touched";
}

TEST_F(ModelDataTest, ListedBlendSectionIsMarkedAfterItsCheck) {
    PmdFile file(3, 0, 5);
    file.AddRequired(3, 0, 5);
    const auto foreign = file.Build(true);
    GuestAddress block = PlaceFile(foreign);
    ASSERT_EQ(PrepareModelData(block), 1u);
    const uint32_t pbt = file.SectionOffset(8);
    ASSERT_EQ(Load8(block + pbt), 'P');
    ASSERT_EQ(Load8(block + pbt + 2), 'T');
    EXPECT_EQ(Load8(block + pbt + 3), 1u);
    EXPECT_EQ(Load32(block + pbt + 8), 20u);
    ASSERT_EQ(PrepareModelData(block), 1u);
    EXPECT_EQ(Load32(block + pbt + 8), 20u);  // not reversed a second time
}

TEST_F(ModelDataTest, RefusesWrongLettersAndLowMajorUntouched) {
    struct Case {
        const char* what;
        uint32_t offset;
        uint8_t value;
    };
    for (const Case& c : {Case{"letters", 2, 'X'}, Case{"major", 4, 2}, Case{"negative major", 4, 0x83}}) {
        PmdFile file(3, 0, 0);
        file.AddRequired();
        auto bytes = file.Build(true);
        bytes[c.offset] = c.value;
        GuestAddress block = PlaceFile(bytes);
        EXPECT_EQ(PrepareModelData(block), 0u) << c.what;
        EXPECT_EQ(Read(block, bytes.size()), bytes) << c.what;
    }
}

TEST_F(ModelDataTest, MissingOrMisplacedSectionFailsAfterConvertingThoseBefore) {
    // PLO missing: PTR .. PBL are converted and marked, PMU is not reached.
    PmdFile missing(3, 0, 0);
    missing.AddRequired();
    missing.sections().erase(missing.sections().begin() + 5);
    auto bytes = missing.Build(true);
    GuestAddress block = PlaceFile(bytes);
    EXPECT_EQ(PrepareModelDataChecked(block, static_cast<uint32_t>(bytes.size())), 0u);
    EXPECT_EQ(Read(block, bytes.size()), bytes) << "the checked entry changes nothing";
    EXPECT_EQ(PrepareModelData(block), 0u);
    EXPECT_EQ(Load8(block + 3), 1u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Load8(block + missing.SectionOffset(i) + 3), 1u) << i;
    EXPECT_EQ(Load8(block + missing.SectionOffset(5) + 3), 0u);

    // PMA before PME.
    PmdFile swapped(3, 0, 0);
    swapped.AddRequired();
    std::swap(swapped.sections()[1], swapped.sections()[2]);
    bytes = swapped.Build(false);
    EXPECT_EQ(PrepareModelDataChecked(PlaceFile(bytes), static_cast<uint32_t>(bytes.size())), 0u);

    // A section whose major is below its smallest.
    PmdFile old(3, 0, 0);
    old.AddRequired();
    old.Section("PTE").version[0] = 2;
    bytes = old.Build(false);
    EXPECT_EQ(PrepareModelData(PlaceFile(bytes)), 0u);

    // 3.3.0 without PIK.
    PmdFile noChain(3, 3, 0);
    noChain.AddRequired(3, 3, 0);
    noChain.sections().pop_back();
    bytes = noChain.Build(false);
    EXPECT_EQ(PrepareModelData(PlaceFile(bytes)), 0u);
}

TEST_F(ModelDataTest, SectionWithoutRecordsConvertsOnlyItsHeader) {
    PmdFile file(3, 0, 0);
    file.AddRequired();
    file.Section("PMU").extraData = 8;
    auto bytes = file.Build(true);
    const uint32_t pmu = file.SectionOffset(6);
    std::memcpy(bytes.data() + pmu + 20, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    GuestAddress block = PlaceFile(bytes);
    ASSERT_EQ(PrepareModelData(block), 1u);
    EXPECT_EQ(Load32(block + pmu + 12), 8u);
    EXPECT_EQ(Load32(block + pmu + 20), 0x01020304u);
}

TEST_F(ModelDataTest, CompareThreeByteKeyComparesSignedBytes) {
    GuestAddress header = Alloc(8);
    const uint8_t v307[3] = {3, 0, 7};
    std::memcpy(HostPtr(header + 4), v307, 3);
    struct Case {
        int a, b, c;
        uint32_t expected;
    };
    for (const Case& c : {Case{3, 0, 7, 1}, Case{3, 0, 8, 0}, Case{2, 9, 9, 1}, Case{3, 1, -1, 0}, Case{4, 0, 0, 0},
                          Case{3, -1, 100, 1}, Case{-128, 0, 0, 1}})
        EXPECT_EQ(CompareThreeByteKey(header, c.a, c.b, c.c), c.expected) << c.a << "." << c.b << "." << c.c;
    Store8(header + 5, 0x90);  // a negative minor
    EXPECT_EQ(CompareThreeByteKey(header, 3, 0, 0), 0u);
}

TEST_F(ModelDataTest, FindModelSectionAlignsTablesAndDataOnly) {
    GuestAddress section = Alloc(256) + 4;  // not aligned itself
    std::memcpy(HostPtr(section), "PTE\x01\x03\x00\x00", 7);
    Store32(section + 8, 20);
    Store32(section + 12, 40);
    Store32(section + 16, 3);
    GuestAddress outs = Alloc(16);
    GuestAddress tag = PlaceString("PTE");
    GuestAddress next = FindModelSection(section, outs, outs + 4, outs + 8, outs + 12, tag, 3, 16);
    EXPECT_EQ(Load32(outs), section);
    EXPECT_EQ(Load32(outs + 4), section + 32);
    EXPECT_EQ(Load32(outs + 8), section + 48);
    EXPECT_EQ(Load32(outs + 12), section + 64);
    EXPECT_EQ(next, section + 64 + 40);

    next = FindModelSection(section, outs, outs + 4, outs + 8, outs + 12, tag, 3, 0);
    EXPECT_EQ(Load32(outs + 4), section + 20);
    EXPECT_EQ(Load32(outs + 8), section + 32);
    EXPECT_EQ(Load32(outs + 12), section + 44);
    EXPECT_EQ(next, section + 84);

    // Too low a major, or another tag: only the first out is written.
    Store32(outs + 4, 0xAAAAAAAA);
    EXPECT_EQ(FindModelSection(section + 0, outs, outs + 4, outs + 8, outs + 12, tag, 4, 0), 0u);
    EXPECT_EQ(CheckModelSection(section, outs, outs + 4, outs + 8, outs + 12, PlaceString("PTR"), 0), 0u);
    EXPECT_EQ(Load32(outs), section);
    EXPECT_EQ(Load32(outs + 4), 0xAAAAAAAAu);
}

TEST_F(ModelDataTest, CheckModelSectionConvertsHeaderAndTablesOnce) {
    PmdFile file(3, 0, 0);
    PmdSectionPlan& s = file.Add("PTR", 2);
    s.records = {PmdRecord(48), PmdRecord(48)};
    auto bytes = file.Build(true);
    GuestAddress block = PlaceFile(bytes);
    GuestAddress section = block + PmdFile::kFirstSection;
    GuestAddress outs = Alloc(16);
    GuestAddress next = CheckModelSection(section, outs, outs + 4, outs + 8, outs + 12, PlaceString("PTR"), 2);
    EXPECT_EQ(Load32(section + 16), 2u);
    EXPECT_EQ(Load32(outs + 4), section + 20);
    EXPECT_EQ(Load32(section + 20), 0u);
    EXPECT_EQ(Load32(section + 24), 48u);
    EXPECT_EQ(Load32(section + 28), 0x100u);
    EXPECT_EQ(Load32(section + 32), 0x101u);
    EXPECT_EQ(next, section + 36 + 96);
    EXPECT_EQ(Load8(section + 3), 0u) << "the caller sets the mark";
}

// Malformed files: the checked entry refuses them and writes nothing.
struct Malformed {
    const char* name;
    void (*damage)(PmdFile& file, std::vector<uint8_t>& bytes);
};

uint32_t PmeRecordAt(PmdFile& file) { return file.SectionOffset(1) + 20 + 8 * 3; }

class ModelDataMalformed : public ModelDataTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(ModelDataMalformed, CheckedEntryRefusesAndLeavesBlockAlone) {
    VersionCase c{"", {3, 3, 0}, {2, 1, 0}, {3, 1, 9}, {2, 0, 9}, {3, 1, 0}, {0, 0, 2}, {0, 0, 0}};
    PmdFile file = BuildFull(c);
    // Foreign order, so that every record is walked.
    auto bytes = file.Build(true);
    GetParam().damage(file, bytes);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    GuestAddress block = Alloc(size + 64);
    std::memcpy(HostPtr(block), bytes.data(), size);
    std::memset(HostPtr(block + size), 0xA5, 64);
    EXPECT_EQ(ValidateModelData(block, size), 0u);
    EXPECT_EQ(PrepareModelDataChecked(block, size), 0u);
    EXPECT_EQ(Read(block, size), bytes);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(Load8(block + size + i), 0xA5) << i;
}

// Little-endian words for the damaged fields of a little-endian file.
void PatchLittle(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { PmdFile::PutWord(bytes, at, value, true); }

INSTANTIATE_TEST_SUITE_P(
    Files, ModelDataMalformed,
    ::testing::Values(
        Malformed{"truncated", [](PmdFile&, std::vector<uint8_t>& b) { b.resize(b.size() - 8); }},
        Malformed{"first_section_past_end",
                  [](PmdFile&, std::vector<uint8_t>& b) { PatchLittle(b, 8, 0x7FFFFFF0); }},
        Malformed{"record_offset_past_end",
                  [](PmdFile& f, std::vector<uint8_t>& b) { PatchLittle(b, f.SectionOffset(0) + 20, 0x100000); }},
        Malformed{"huge_record_count",
                  [](PmdFile& f, std::vector<uint8_t>& b) { PatchLittle(b, f.SectionOffset(0) + 16, 0x7FFFFFFF); }},
        Malformed{"negative_vertex_count",
                  [](PmdFile& f, std::vector<uint8_t>& b) {
                      const uint32_t rec = f.SectionOffset(1) + 20 + 8 * 3;
                      PatchLittle(b, rec + 68, 0xFFFFFFFF);
                  }},
        Malformed{"huge_index_count",
                  [](PmdFile& f, std::vector<uint8_t>& b) { PatchLittle(b, PmeRecordAt(f) + 80, 0x40000000); }},
        Malformed{"index_data_past_end",
                  [](PmdFile& f, std::vector<uint8_t>& b) { PatchLittle(b, PmeRecordAt(f) + 84, 0x7FFFFF00); }},
        Malformed{"draw_groups_stride_zero_huge_count",
                  [](PmdFile& f, std::vector<uint8_t>& b) {
                      PatchLittle(b, PmeRecordAt(f) + 92, 0x10000000);
                      PatchLittle(b, PmeRecordAt(f) + 100, 0);
                  }},
        Malformed{"material_entries_past_end",
                  [](PmdFile& f, std::vector<uint8_t>& b) {
                      const uint32_t rec = f.SectionOffset(2) + 20 + 8;
                      PatchLittle(b, rec + 260, 4000);
                      PatchLittle(b, rec + 268, 64000);
                  }},
        Malformed{"section_data_past_end",
                  [](PmdFile& f, std::vector<uint8_t>& b) { PatchLittle(b, f.SectionOffset(3) + 12, 0x1000000); }},
        Malformed{"overlapping_sections",
                  [](PmdFile& f, std::vector<uint8_t>& b) {
                      // PTE's data size reaches back so that the next "section" is PTE itself.
                      PatchLittle(b, f.SectionOffset(3) + 12, 0u - 28);
                  }},
        Malformed{"collision_array_past_end",
                  [](PmdFile& f, std::vector<uint8_t>& b) {
                      const uint32_t rec = f.SectionOffset(8) + 20 + 16;
                      PatchLittle(b, rec + 56, 0x01000000);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelDataTest, RecordsOfAFileInTheGuestsOrderMustLieInsideIt) {
    // A file already in the guest's order is not converted, so no
    // conversion reads its records: a node, layer-set, collision-object or
    // IK record placed past the block (or wrapping to low memory) is
    // refused all the same.
    VersionCase c{"", {3, 3, 0}, {2, 1, 0}, {3, 1, 9}, {2, 0, 9}, {3, 1, 0}, {0, 0, 2}, {0, 0, 0}};
    PmdFile file = BuildFull(c);
    const std::vector<uint8_t> good = file.Build(false);
    {
        GuestAddress block = Alloc(static_cast<uint32_t>(good.size()));
        std::memcpy(HostPtr(block), good.data(), good.size());
        ASSERT_EQ(ValidateModelData(block, static_cast<uint32_t>(good.size())), 1u);
    }
    for (const char* tag : {"PTR", "PMU", "PCO", "PIK"}) {
        size_t index = 0;
        while (file.sections()[index].tag != tag) ++index;
        const uint32_t table = file.SectionOffset(index) + file.sections()[index].tableOffset;
        for (uint32_t offset : {0x00100000u, 0xE0000360u}) {
            std::vector<uint8_t> bytes = good;
            PmdFile::PutWord(bytes, table, offset, false);
            const uint32_t size = static_cast<uint32_t>(bytes.size());
            GuestAddress block = Alloc(size);
            std::memcpy(HostPtr(block), bytes.data(), size);
            EXPECT_EQ(ValidateModelData(block, size), 0u) << tag << " " << offset;
            EXPECT_EQ(PrepareModelDataChecked(block, size), 0u) << tag << " " << offset;
            EXPECT_EQ(Read(block, size), bytes) << tag;
        }
    }
}

TEST_F(ModelDataTest, CountZeroWithSizeAndNegativeCountsAreNoEntries) {
    VersionCase c{"", {3, 3, 0}, {2, 1, 0}, {3, 1, 9}, {2, 0, 9}, {3, 1, 0}, {0, 0, 2}, {0, 0, 0}};
    PmdFile file = BuildFull(c);
    auto bytes = file.Build(true);
    const uint32_t pma = file.SectionOffset(2) + 20 + 8;
    PatchLittle(bytes, pma + 260, 0);  // count 0, size 36: no division, no entries
    const uint32_t pbl = file.SectionOffset(4) + 20 + 8;
    PatchLittle(bytes, pbl + 48, 0xFFFFFFFB);  // -5
    GuestAddress block = PlaceFile(bytes);
    ASSERT_EQ(PrepareModelDataChecked(block, static_cast<uint32_t>(bytes.size())), 1u);
    EXPECT_EQ(Load32(block + pma + 260), 0u);
    EXPECT_EQ(static_cast<int32_t>(Load32(block + pbl + 48)), -5);
}

}  // namespace
}  // namespace game::render::testing

namespace game::render::testing {
namespace {

TEST_F(ModelDataTest, MaterialAndTextureRecordsTheBuildersCannotReadAreRefused) {
    VersionCase c{"", {3, 3, 0}, {2, 1, 0}, {3, 1, 9}, {2, 0, 9}, {3, 1, 0}, {0, 0, 2}, {0, 0, 0}};
    PmdFile file = BuildFull(c);
    const std::vector<uint8_t> good = file.Build(true);
    const uint32_t pma = file.SectionOffset(2) + 20 + 8;
    const uint32_t pte = file.SectionOffset(3) + 20 + 8;
    struct Case {
        const char* what;
        uint32_t at, value;  // a little-endian word, or with `fill` bytes of 'a' from `at`
        uint32_t fill;
    } cases[] = {
        {"frame range ending below its first frame - 1", pte + 348, 3, 0},
        {"frame range too long to allocate", pte + 348, 0x7FFFFFFF, 0},
        {"texture name without a terminator", pte + 12, 0, 32},
        {"file name without a terminator", pte + 44, 0, 260},
        {"reference count the allocator cannot serve", pma + 260, 0x40000000, 0},
        {"reference records narrower than a word", pma + 268, 3 * 3, 0},
        {"reference records past the block", pma + 264, 0x100000, 0},
    };
    {
        std::vector<uint8_t> bytes = good;
        EXPECT_EQ(ValidateModelData(PlaceFile(bytes), static_cast<uint32_t>(bytes.size())), 1u);
    }
    for (const Case& k : cases) {
        std::vector<uint8_t> bytes = good;
        if (k.fill != 0) std::memset(bytes.data() + k.at, 'a', k.fill);
        else PatchLittle(bytes, k.at, k.value);
        GuestAddress block = PlaceFile(bytes);
        EXPECT_EQ(ValidateModelData(block, static_cast<uint32_t>(bytes.size())), 0u) << k.what;
        EXPECT_EQ(PrepareModelDataChecked(block, static_cast<uint32_t>(bytes.size())), 0u) << k.what;
    }
}

}  // namespace
}  // namespace game::render::testing
