#include "programs/matchrun/state_hash.h"

#include <xxhash.h>
#if __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif
// The library's code again, inline (its names moved aside), for short inputs.
#define XXH_INLINE_ALL
#include <xxhash.h>
#undef XXH_INLINE_ALL

#include <algorithm>
#include <deque>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/main/game_main.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/platform/data_pages.h"
#include "game/platform/files/decompress.h"
#include "game/platform/timer.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/render_pass.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/frame_globals.h"
#include "programs/matchrun/untouched_pages.h"
#include "programs/matchrun/written_pages.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"

namespace matchrun {

using guest::GuestAddress;

namespace {

#if defined(__x86_64__)
// The bytes of p[0, n) equal to `a` or `b` as `mark`, the others as they
// are, into `out`, 32 at a time where the processor has the instructions for
// it; the count done (a multiple of 32).
__attribute__((target("avx2"))) size_t ReplaceMarksWide(const uint8_t* p, uint8_t* out, size_t n, uint8_t a, uint8_t b,
                                                        uint8_t mark) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(a));
    const __m256i second = _mm256_set1_epi8(static_cast<char>(b));
    const __m256i as = _mm256_set1_epi8(static_cast<char>(mark));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i isMark = _mm256_or_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(x, second));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(x, as, isMark));
    }
    return i;
}
const bool kWideMarks = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

// The library's XXH3 with the widest vector unit the processor has (the
// same values as the plain entry points give); inputs of at most 240 bytes
// (a range's group of a few pieces, the rewrites of a few fields), whose
// hash takes no vector unit, inline: the call into the library would cost
// about as much as their hash.
constexpr size_t kShortInput = 240;
#if __has_include(<xxh_x86dispatch.h>)
uint64_t Hash64(const void* p, size_t n) { return n <= kShortInput ? XXH3_64bits(p, n) : XXH3_64bits_dispatch(p, n); }
uint64_t Hash64(const void* p, size_t n, uint64_t seed) {
    return n <= kShortInput ? XXH3_64bits_withSeed(p, n, seed) : XXH3_64bits_withSeed_dispatch(p, n, seed);
}
#else
uint64_t Hash64(const void* p, size_t n) { return XXH3_64bits(p, n); }
uint64_t Hash64(const void* p, size_t n, uint64_t seed) { return XXH3_64bits_withSeed(p, n, seed); }
#endif

// Takes room for `n` entries and many more in `v` before they are needed
// (room for a few thousand from the first pass on), so that a list that
// grows as a match goes (heap blocks served) takes nothing from the host
// heap when it does: only a list that outgrows twice what it had allocates.
template <typename T>
void ReserveAhead(std::vector<T>& v, size_t n, size_t least = 4096) {
    constexpr size_t kSpare = 256;
    if (v.capacity() < n + kSpare) v.reserve(std::max(2 * n + kSpare, least));
}

// The library's XXH3 (seed 0) of a stream fed in pieces: the ranges' headers
// and their pieces' and groups' values, a few kilobytes a pass. The stream is
// kept and hashed at once (the same value as the library's streaming state
// gives, without a call for each few bytes).
class StreamHash {
public:
    void Reserve(size_t n) {
        if (n > capacity_) Grow(n);
    }
    void Update(const void* data, size_t size) {
        if (size_ + size > capacity_) Grow(2 * (size_ + size));
        std::memcpy(bytes_.get() + size_, data, size);
        size_ += size;
    }
    uint64_t Digest() const { return Hash64(bytes_.get(), size_); }
    void Clear() { size_ = 0; }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return bytes_.get(); }

private:
    void Grow(size_t n) {
        auto more = std::make_unique<uint8_t[]>(n);
        if (size_) std::memcpy(more.get(), bytes_.get(), size_);
        bytes_ = std::move(more);
        capacity_ = n;
    }
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0, capacity_ = 0;
};

// One rewrite of the normal form: `n` bytes at `at` read as zeros (kZero),
// as the big-endian `value` (kPut, n = 4), or as a free task node does (kFree,
// the node's bytes: zeros but its flags and its slot).
struct Rewrite {
    enum : uint32_t { kZero, kPut, kFree };
    GuestAddress at;
    uint32_t n;
    uint32_t value;
    uint32_t kind;
};

// The rewrites of the normal form of [begin, end) appended to `out`, in
// address order; with `consulted`, the pools whose nodes' tables they were
// made from (a bit each, by their place in TaskPools()).
void NormalRewrites(GuestAddress begin, GuestAddress end, std::vector<Rewrite>& out, WrittenPages* written,
                    uint32_t* consulted = nullptr);

// A hash of everything the rewrites of [begin, end) are made from, where
// they were made from the nodes' tables of the pools in `consulted` (and
// from those of the pools [begin, end) holds): the same data read in the
// same order makes the same rewrites.
uint64_t NormalInputs(GuestAddress begin, GuestAddress end, WrittenPages* written, uint32_t consulted);

// Lays the rewrites [first, last) over `bytes`, the bytes of [begin, end).
void ApplyRewrites(const Rewrite* first, const Rewrite* last, GuestAddress begin, GuestAddress end, uint8_t* bytes);

// The keys a normal form has worked out, by place: an open-addressing table
// whose room is kept when it is emptied, so that a normal form whose rewrites
// change every pass works its keys out again without allocating (it grows
// only while a pass asks for more places than any before).
class KeyTable {
public:
    // The value kept for `where` (never 0), or null.
    const uint64_t* Find(uint64_t where) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = Home(where);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].where == where) return &slots_[i].value;
            if (slots_[i].where == 0) return nullptr;
        }
    }
    void Put(uint64_t where, uint64_t value) {
        if (2 * (used_ + 1) > slots_.size()) Grow();
        size_t i = Home(where);
        while (slots_[i].where != 0 && slots_[i].where != where) i = (i + 1) & (slots_.size() - 1);
        if (slots_[i].where == 0) ++used_;
        slots_[i] = {where, value};
    }
    void Clear() {
        if (used_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{});
        used_ = 0;
    }

private:
    struct Slot {
        uint64_t where = 0, value = 0;
    };
    size_t Home(uint64_t where) const {
        return static_cast<size_t>((where * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.where != 0) Put(s.where, s.value);
    }
    std::vector<Slot> slots_;  // a power of two of them
    size_t used_ = 0;
};

}  // namespace

struct NormalImage {
    GuestAddress base = 0, end = 0;
    // Lists the rewrites, once: with `written`, the tracker of this pass
    // (what it knows spares reading the pools' unwritten nodes again).
    void Prepare(WrittenPages* written) const {
        if (prepared) return;
        // What the rewrites are made from, as it stands: where it is as it
        // was when they were last made, they stand.
        const uint64_t from = NormalInputs(base, end, written, consulted);
        if (!listed || from != inputs) {
            // Made anew; where they come out as they were (a task spawned
            // or ended elsewhere, links among live nodes changed), the keys
            // worked out from them stand.
            ReserveAhead(rewrites, rewrites.size());
            ReserveAhead(before, rewrites.size());
            before.swap(rewrites);
            rewrites.clear();
            const uint32_t made = consulted;
            consulted = 0;
            NormalRewrites(base, end, rewrites, written, &consulted);
            const bool same = listed && before.size() == rewrites.size() &&
                              (rewrites.empty() ||
                               std::memcmp(before.data(), rewrites.data(), rewrites.size() * sizeof(Rewrite)) == 0);
            if (!same) keys.Clear();
            // Inputs worked out again from the pools these were made from.
            inputs = consulted == made ? from : NormalInputs(base, end, written, consulted);
            listed = true;
        }
        prepared = true;
    }
    mutable std::vector<Rewrite> rewrites;  // in address order
    mutable std::vector<Rewrite> before;    // the last list, kept for its storage
    mutable bool prepared = false;
    mutable bool listed = false;  // `rewrites` made from `inputs`
    mutable uint64_t inputs = 0;
    mutable uint32_t consulted = 0;  // the pools `rewrites` were made from
    // What the hash of the `n` bytes at `a` depends on besides the guest's
    // bytes: `key` and the rewrites within them (kept while they stand).
    uint64_t KeyOf(GuestAddress a, GuestAddress n, uint64_t key) const {
        if (key != keysUnder) {
            keys.Clear();
            keysUnder = key;
        }
        // (A place is never 0: `n` is not.)
        const uint64_t where = uint64_t{a} << 32 | n;
        if (const uint64_t* kept = keys.Find(where)) return *kept;
        const auto [first, last] = Within(a, n);
        const uint64_t made =
            first == last ? key : Hash64(first, static_cast<size_t>(last - first) * sizeof(Rewrite), key) | 2;
        keys.Put(where, made);
        return made;
    }
    mutable KeyTable keys;
    mutable uint64_t keysUnder = 0;
    // The rewrites that touch the `n` bytes at `a`, [first, last).
    std::pair<const Rewrite*, const Rewrite*> Within(GuestAddress a, GuestAddress n) const;
    // The block's bytes in their normal form, made when first asked for.
    const uint8_t* Bytes() const;
    mutable std::vector<uint8_t> bytes;
    mutable bool built = false;
};

namespace {

struct FieldEntry {
    size_t offset;
    size_t size;
    const char* name;
};

const FieldEntry kFighterFields[] = {
#include "fighter_record_fields.inc"
};

constexpr GuestAddress kImageBegin = 0x82000000;
constexpr GuestAddress kImageEnd = 0x82670000;      // the indirect-call table follows
constexpr GuestAddress kPlatformPage = 0x00101000;  // the platform layer's page behind the heap's control record

// The fixed ranges that get their own names in the reports; the rest of the
// image and of the data pages is hashed as "image data" and "data pages".
struct NamedRecord {
    const char* name;
    GuestAddress begin;
    uint32_t size;
};
// In address order.
const NamedRecord kNamedRecords[] = {
    {"fighter record 0", game::fight::kFighterRecord0Address, sizeof(game::fight::FighterRecord)},
    {"fighter record 1", game::fight::kFighterRecord1Address, sizeof(game::fight::FighterRecord)},
    {"scheduler context", game::framework::kSchedulerContextAddress, sizeof(game::framework::SchedulerContext)},
};
static_assert(game::fight::kFighterRecord1Address + sizeof(game::fight::FighterRecord) <=
              game::framework::kSchedulerContextAddress);

std::vector<ExcludedRange>& LocalRanges() {
    static std::vector<ExcludedRange> ranges;
    return ranges;
}

// The ranges of a pass as they are collected, written over the entries a
// list had before (whose names keep their storage) and cut to those made.
class RangeList {
public:
    // With `same`, set at the end to whether the list's places are those it
    // had (each range's bounds, whether it is filled).
    explicit RangeList(std::vector<HashRange>& ranges, bool* same = nullptr)
        : ranges_(ranges), same_(same), before_(ranges.size()) {}
    ~RangeList() {
        if (same_) *same_ = !moved_ && size_ == before_;
        ranges_.resize(size_);
    }
    RangeList(const RangeList&) = delete;
    RangeList& operator=(const RangeList&) = delete;
    void Add(std::string_view name, GuestAddress begin, GuestAddress end, bool filled = false, GuestAddress block = 0) {
        if (size_ == ranges_.size()) ranges_.emplace_back();
        HashRange& r = ranges_[size_++];
        if (r.name != name) r.name.assign(name);
        moved_ = moved_ || r.begin != begin || r.end != end || r.filled != filled;
        r.begin = begin;
        r.end = end;
        r.filled = filled;
        r.block = block;
        r.normal.reset();
    }
    size_t size() const { return size_; }
    HashRange& operator[](size_t i) { return ranges_[i]; }
    // Takes the entries up to `n` as they stand (the last pass's, written
    // over up to here): `n` at most the entries there are.
    void KeepUpTo(size_t n) { size_ = n; }

private:
    std::vector<HashRange>& ranges_;
    bool* same_;
    size_t before_;  // the entries it had
    size_t size_ = 0;
    bool moved_ = false;
};

// Adds [begin, end) less every exclusion inside it, cut where named records
// begin and end so each gets its own range.
void AddRange(RangeList& out, std::string_view name, GuestAddress begin, GuestAddress end) {
    thread_local std::vector<std::pair<GuestAddress, GuestAddress>> holes;
    holes.clear();
    for (const ExcludedRange& x : FixedExclusions())
        if (x.begin < end && x.end > begin) holes.push_back({std::max(x.begin, begin), std::min(x.end, end)});
    for (const ExcludedRange& x : LocalRanges())
        if (x.begin < end && x.end > begin) holes.push_back({std::max(x.begin, begin), std::min(x.end, end)});
    std::sort(holes.begin(), holes.end());
    GuestAddress at = begin;
    for (const auto& [hb, he] : holes) {
        if (hb > at) out.Add(name, at, hb);
        at = std::max(at, he);
    }
    if (at < end) out.Add(name, at, end);
}

// The whole area of the data pages, each named page by its name and the
// pages the list does not name yet as "data pages".
void AddDataPages(RangeList& out) {
    using game::platform::kDataPageSize;
    GuestAddress at = game::platform::kDataPagesBegin;
    for (const game::platform::DataPage& p : game::platform::GameDataPages()) {
        AddRange(out, "data pages", at, p.address);
        at = p.address + p.pages * kDataPageSize;
        AddRange(out, p.name, p.address, at);
    }
    AddRange(out, "data pages", at, game::platform::kDataPagesEnd);
}

// The normal form of [base, base + size): the object of the last pass's
// normal form of that block again unless something (a snapshot) still holds
// it, so that pass after pass its lists are not made anew.
std::shared_ptr<NormalImage> NormalOf(GuestAddress base, uint32_t size) {
    thread_local std::vector<std::shared_ptr<NormalImage>> kept;
    std::shared_ptr<NormalImage>* slot = nullptr;
    for (auto& image : kept)
        if (image->base == base) slot = &image;
    if (!slot || slot->use_count() != 1) {
        auto image = std::make_shared<NormalImage>();
        image->base = base;
        if (slot) *slot = image;
        else kept.push_back(image);
        slot = slot ? slot : &kept.back();
    }
    NormalImage& image = **slot;
    image.end = base + size;
    image.prepared = false;
    image.bytes.clear();
    image.built = false;
    return *slot;
}

// The ranges out[from..to) (to the end without `to`) read as the normal form
// of their bytes (the task pools' bookkeeping taken out) over
// [base, base + size).
void NormalForm(RangeList& out, size_t from, GuestAddress base, uint32_t size, size_t to = SIZE_MAX) {
    const std::shared_ptr<const NormalImage> image = NormalOf(base, size);
    for (size_t i = from; i < out.size() && i < to; ++i) out[i].normal = image;
}

void AddImage(RangeList& out) {
    GuestAddress at = kImageBegin;
    for (const NamedRecord& r : kNamedRecords) {
        AddRange(out, "image data", at, r.begin);
        const size_t from = out.size();
        AddRange(out, r.name, r.begin, r.begin + r.size);
        // The scheduler's block names the task that ran last, which may have ended since.
        if (r.begin == game::framework::kSchedulerContextAddress) NormalForm(out, from, r.begin, r.size);
        at = r.begin + r.size;
    }
    AddRange(out, "image data", at, kImageEnd);
}

// ---- the task pools' bookkeeping ------------------------------------------------------

using game::framework::kTaskWorkOffset;
using game::framework::TaskHeader;
using game::framework::TaskManager;
using game::framework::TaskNode;
constexpr uint32_t kNodeBytes = sizeof(TaskNode);

// A task manager's pool as guest memory holds it.
struct PoolView {
    GuestAddress manager = 0, nodes = 0;
    uint32_t count = 0;
    bool Holds(GuestAddress a) const { return a >= nodes && a - nodes < count * kNodeBytes; }
    GuestAddress NodeOf(GuestAddress a) const { return nodes + (a - nodes) / kNodeBytes * kNodeBytes; }
};

// The pools of the main and the render task managers, at most one each (a
// list of its own size: asked for several times a pass, it takes no heap).
class PoolList {
public:
    static constexpr size_t kMost = 2;
    void push_back(const PoolView& p) { pools_[size_++] = p; }
    size_t size() const { return size_; }
    const PoolView& operator[](size_t i) const { return pools_[i]; }
    const PoolView* begin() const { return pools_; }
    const PoolView* end() const { return pools_ + size_; }

private:
    PoolView pools_[kMost];
    size_t size_ = 0;
};

// The pools of the main and the render task managers (the nodes follow their
// manager's record, as InitTaskManager lays them).
PoolList TaskPools() {
    PoolList pools;
    constexpr GuestAddress kWords[PoolList::kMost] = {game::framework::kMainTaskManagerWord,
                                                      game::render::kRenderTaskManagerWordAddress};
    for (GuestAddress word : kWords) {
        const GuestAddress m = guest::Load32(word);
        if (m == 0) continue;
        PoolView p;
        p.manager = m;
        p.nodes = guest::Load32(m + offsetof(TaskManager, nodes));
        p.count = guest::Load16(m + offsetof(TaskManager, nodeCount));
        if (p.nodes != m + sizeof(TaskManager)) continue;
        pools.push_back(p);
    }
    return pools;
}

// What the normal form reads of a pool's nodes: per node whether it is free
// and its link, parent and serial words. Kept from pass to pass: with the
// pages written since known, only the nodes on those pages are read again.
struct NodeTables {
    GuestAddress nodes = 0;
    uint32_t count = 0;
    uint32_t pass = 0;        // the pass of the tracker they were read in (0: none)
    uint64_t generation = 0;  // moves whenever a value changes
    std::vector<uint8_t> free;
    std::vector<GuestAddress> link[2];  // next, prev
    // Per link, the node of the pool it names by its place (kNoNode: none,
    // or an address other than a node's first byte): what a walk along the
    // links steps by, each step without a division.
    static constexpr uint32_t kNoNode = UINT32_MAX;
    std::vector<uint32_t> linked[2];
    std::vector<GuestAddress> parent, serial;

    uint32_t PlaceOf(GuestAddress a) const {
        if (a < nodes || a - nodes >= count * kNodeBytes || (a - nodes) % kNodeBytes != 0) return kNoNode;
        return (a - nodes) / kNodeBytes;
    }
    void Read(uint32_t first, uint32_t last) {
        bool changed = false;
        const auto set = [&changed](auto& slot, auto value) {
            changed |= slot != value;
            slot = value;
        };
        for (uint32_t i = first; i < last; ++i) {
            const GuestAddress node = nodes + i * kNodeBytes;
            set(free[i], static_cast<uint8_t>(guest::Load16(node + offsetof(TaskHeader, flags)) ==
                                              game::framework::kTaskFreeFlags));
            for (int along = 0; along < 2; ++along) {
                const GuestAddress to =
                    guest::Load32(node + (along == 0 ? offsetof(TaskHeader, next) : offsetof(TaskHeader, prev)));
                if (to != link[along][i]) linked[along][i] = PlaceOf(to);
                set(link[along][i], to);
            }
            set(parent[i], guest::Load32(node + offsetof(TaskHeader, parent)));
            set(serial[i], guest::Load32(node + offsetof(TaskHeader, serial)));
        }
        if (changed) ++generation;
    }
};

// The tables of `pool` as they stand: read anew where `written` cannot say
// which nodes are unwritten since they were read.
NodeTables& TablesOf(const PoolView& pool, WrittenPages* written) {
    thread_local std::deque<NodeTables> kept;  // stays where it is as more are added
    NodeTables* t = nullptr;
    for (NodeTables& k : kept)
        if (k.nodes == pool.nodes && k.count == pool.count) t = &k;
    if (!t) {
        t = &kept.emplace_back();
        t->nodes = pool.nodes;
        t->count = pool.count;
        t->free.resize(pool.count);
        for (auto* v : {&t->link[0], &t->link[1], &t->parent, &t->serial}) v->resize(pool.count);
        for (auto& v : t->linked) v.assign(pool.count, t->PlaceOf(0));
        ++t->generation;
    }
    const uint32_t pass = written ? written->Pass() : 0;
    if (t->pass == 0 || pass == 0) {
        t->Read(0, pool.count);
    } else if (t->pass != pass) {
        constexpr uint32_t kPage = WrittenPages::kPage;
        const GuestAddress end = pool.nodes + pool.count * kNodeBytes;
        for (GuestAddress page = pool.nodes & ~(kPage - 1); page < end; page += kPage) {
            if (!written->WrittenSince(page, t->pass)) continue;
            const GuestAddress from = std::max(page, pool.nodes), to = std::min(page + kPage, end);
            t->Read((from - pool.nodes) / kNodeBytes, (to - 1 - pool.nodes) / kNodeBytes + 1);
        }
    }
    t->pass = pass;
    return *t;
}

// Lists the rewrites of the normal form of [begin, end), in the order made
// (each rewrites a field of its own: none overlap).
class BookkeepingNormaliser {
public:
    BookkeepingNormaliser(GuestAddress begin, GuestAddress end, std::vector<Rewrite>& out, WrittenPages* written)
        : begin_(begin),
          end_(end),
          out_(out),
          pools_(TaskPools()),
          scratch_(Scratch::Instance()),
          walks_(scratch_.walks),
          passed_(scratch_.passed) {
        // What the nodes hold, read in address order (the nodes nobody ran
        // this frame are seldom cached, and a walk along their links would
        // wait on each); the walks along free nodes, each taken once (their
        // tables set up when a pool's first walk is taken).
        for (size_t k = 0; k < pools_.size(); ++k) {
            const PoolView& pool = pools_[k];
            tables_[k] = &TablesOf(pool, written);
            ReserveAhead(passed_, pool.count);
        }
    }

    // The pools whose tables the rewrites were made from, a bit each.
    uint32_t Consulted() const { return consulted_; }

    void Run() {
        using game::framework::SchedulerContext;
        const GuestAddress context = game::framework::kSchedulerContextAddress;
        // The scheduler's words where they lie within (else they make no rewrite).
        if (context < end_ && context + sizeof(SchedulerContext) > begin_) Context();
        for (size_t k = 0; k < pools_.size(); ++k) {
            const PoolView& pool = pools_[k];
            if (pool.manager >= end_ || pool.nodes + pool.count * kNodeBytes <= begin_) continue;
            consulted_ |= 1u << k;
            Manager(static_cast<int>(k));
            for (uint32_t i = 0; i < pool.count; ++i) Node(static_cast<int>(k), i);
        }
    }

private:
    void Context() {
        using game::framework::SchedulerContext;
        const GuestAddress context = game::framework::kSchedulerContextAddress;
        const GuestAddress current = guest::Load32(context + offsetof(SchedulerContext, current));
        Put32(context + offsetof(SchedulerContext, current), InFreeNode(current) ? 1 : current);
        Link(context + offsetof(SchedulerContext, currentPrev), offsetof(TaskHeader, prev));
        Link(context + offsetof(SchedulerContext, currentNext), offsetof(TaskHeader, next));
        const GuestAddress work = guest::Load32(context + offsetof(SchedulerContext, currentWork));
        Put32(context + offsetof(SchedulerContext, currentWork), InFreeNode(work) ? 1 : work);
    }

    bool Inside(GuestAddress at, uint32_t n) const { return at >= begin_ && at < end_ && end_ - at >= n; }
    void Put32(GuestAddress at, uint32_t v) {
        if (Inside(at, 4)) out_.push_back({at, 4, v, Rewrite::kPut});
    }
    void Zero(GuestAddress at, uint32_t n) {
        const GuestAddress from = std::max(at, begin_), to = std::min<GuestAddress>(at + n, end_);
        if (from < to) out_.push_back({from, to - from, 0, Rewrite::kZero});
    }

    // The pool that holds `a`, by its place in pools_; -1: none.
    int PoolOf(GuestAddress a) const {
        for (size_t k = 0; k < pools_.size(); ++k)
            if (pools_[k].Holds(a)) return static_cast<int>(k);
        return -1;
    }
    bool IsFree(int pool, GuestAddress node) {
        consulted_ |= 1u << pool;
        return tables_[pool]->free[(node - pools_[pool].nodes) / kNodeBytes] != 0;
    }
    bool InFreeNode(GuestAddress a) {
        const int p = PoolOf(a);
        return p >= 0 && IsFree(p, pools_[p].NodeOf(a));
    }
    // A link word holding `at`: a free node it names reads as the nearest
    // live node along the link (`step`: the next or the prev word) with bit 0
    // set.
    void Link(GuestAddress word, size_t step) { Link(word, guest::Load32(word), step); }
    void Link(GuestAddress word, GuestAddress at, size_t step) {
        const int p = PoolOf(at);
        if (p < 0 || pools_[p].NodeOf(at) != at || !IsFree(p, at)) return;
        Put32(word, Walk(p, at, step));
    }
    // Along the link `step` from the free node `start` past free nodes: the
    // first live node (or other address) with bit 0 set, 1 where the links
    // end (or go round among free nodes). Every free node passed on the way
    // leads to the same, so each is walked once.
    uint32_t Walk(int p, GuestAddress start, size_t step) {
        const PoolView& pool = pools_[p];
        const int along = step == offsetof(TaskHeader, next) ? 0 : 1;
        consulted_ |= 1u << p;
        if (!walksReady_[p]) {
            walks_[p][0].assign(pool.count, 0);
            walks_[p][1].assign(pool.count, 0);
            walksReady_[p] = true;
        }
        std::vector<uint32_t>& known = walks_[p][along];
        const NodeTables& t = *tables_[p];
        const std::vector<GuestAddress>& links = t.link[along];
        const std::vector<uint32_t>& linked = t.linked[along];
        constexpr uint32_t kOnTheWay = 2;  // results have bit 0 set
        passed_.clear();
        uint32_t result = 1;
        for (uint32_t i = (start - pool.nodes) / kNodeBytes;;) {
            if (known[i] == kOnTheWay) break;  // round among free nodes
            if (known[i] != 0) {
                result = known[i];
                break;
            }
            known[i] = kOnTheWay;
            passed_.push_back(i);
            // On to the node the link names while it is a free node of the
            // pool; a link to anything else ends the walk there (0: the end).
            const uint32_t next = linked[i];
            if (next == NodeTables::kNoNode || !t.free[next]) {
                if (links[i] != 0) result = links[i] | 1;
                break;
            }
            i = next;
        }
        for (uint32_t i : passed_) known[i] = result;
        return result;
    }

    void Manager(int p) {
        const PoolView& pool = pools_[p];
        const GuestAddress m = pool.manager;
        Put32(m + offsetof(TaskManager, nextSerial), 0);
        Link(m + offsetof(TaskManager, firstActive), offsetof(TaskHeader, next));
        Link(m + offsetof(TaskManager, freeHead), offsetof(TaskHeader, next));
        Link(m + offsetof(TaskManager, tail), offsetof(TaskHeader, prev));
        using game::framework::LevelEntry;
        using game::framework::TaskLevelRecord;
        for (int level = 0; level < game::framework::kTaskLevelCount; ++level) {
            const GuestAddress record =
                m + static_cast<GuestAddress>(offsetof(TaskManager, levels) + level * sizeof(TaskLevelRecord));
            const int32_t count = std::clamp(static_cast<int32_t>(guest::Load32(record)), 0, 4);
            for (int32_t k = 0; k < 4; ++k) {
                const GuestAddress entry =
                    record + static_cast<GuestAddress>(offsetof(TaskLevelRecord, entries) + k * sizeof(LevelEntry));
                if (k >= count) {
                    Zero(entry, sizeof(LevelEntry));  // never read
                    continue;
                }
                const uint32_t match = guest::Load32(entry + offsetof(LevelEntry, match));
                if (match & 1) Put32(entry + offsetof(LevelEntry, match), HolderOf(p, match >> 1) | 1);
            }
        }
    }

    // The live node of the pool whose serial is `serial`; 0xFFFFFFFE: none.
    GuestAddress HolderOf(int p, uint32_t serial) {
        consulted_ |= 1u << p;
        const NodeTables& t = *tables_[p];
        for (uint32_t i = 0; i < t.count; ++i)
            if (!t.free[i] && t.serial[i] == serial) return t.nodes + i * kNodeBytes;
        return 0xFFFFFFFEu;
    }

    void Node(int p, uint32_t i) {
        const NodeTables& t = *tables_[p];
        const GuestAddress node = t.nodes + i * kNodeBytes;
        if (node >= end_ || node + kNodeBytes <= begin_) return;
        if (t.free[i]) {
            // Free: its flags and its slot; what it held is dead.
            if (Inside(node, kNodeBytes)) {
                out_.push_back({node, kNodeBytes, 0, Rewrite::kFree});
                return;
            }
            Zero(node, offsetof(TaskHeader, flags));
            Zero(node + offsetof(TaskHeader, runMask), offsetof(TaskHeader, slot) - offsetof(TaskHeader, runMask));
            Zero(node + offsetof(TaskHeader, word44), kNodeBytes - offsetof(TaskHeader, word44));
            return;
        }
        Link(node + offsetof(TaskHeader, next), t.link[0][i], offsetof(TaskHeader, next));
        Link(node + offsetof(TaskHeader, prev), t.link[1][i], offsetof(TaskHeader, prev));
        if (InFreeNode(t.parent[i])) Put32(node + offsetof(TaskHeader, parent), 1);
        Put32(node + offsetof(TaskHeader, serial), 0);
    }

    // The walks' tables, kept from one normal form to the next (each pass
    // makes one or two) so that they are not allocated anew: one normaliser
    // runs at a time on a thread.
    struct Scratch {
        std::array<std::array<std::vector<uint32_t>, 2>, PoolList::kMost> walks;
        std::vector<uint32_t> passed;
        static Scratch& Instance() {
            thread_local Scratch scratch;
            return scratch;
        }
    };

    GuestAddress begin_, end_;
    std::vector<Rewrite>& out_;
    PoolList pools_;
    NodeTables* tables_[PoolList::kMost] = {};
    bool walksReady_[PoolList::kMost] = {};
    uint32_t consulted_ = 0;
    Scratch& scratch_;
    // per pool, along next and prev: where each free node's walk ends (0: not yet)
    std::array<std::array<std::vector<uint32_t>, 2>, PoolList::kMost>& walks_;
    std::vector<uint32_t>& passed_;
};

std::vector<GuestAddress>& TransportBlocks() {
    static std::vector<GuestAddress> blocks;
    return blocks;
}

// Heap blocks that hold output or host timing rather than simulation state
// (the list is the thread's, kept from pass to pass).
const std::vector<GuestAddress>& OutputAddresses() {
    thread_local std::vector<GuestAddress> out;
    out.clear();
    guest::GuestPtr<game::render::RenderGlobals> g = game::render::RenderGlobalsBlock();
    out.push_back(g->commandList.bufferStart);                                   // the draw commands
    out.push_back(g->device);                                                    // the render-state cache of the device
    out.push_back(d3d::Device());                                                // the device record
    out.push_back(guest::Load32(game::render::kTimingMarkerLogPointerAddress));  // timer stamps
    for (GuestAddress block : TransportBlocks()) out.push_back(block);
    return out;
}

// What a never-written byte of a filled range is hashed as.
constexpr uint8_t kNeverWrittenMark = 0xEE;

constexpr GuestAddress PadTimeWord(size_t offset) {
    return game::input::kPadTimeStateAddress + static_cast<GuestAddress>(offset);
}

// Clock stamps kept inside heap records, in address order: the task
// managers' run stamps (for the timing display) and the pad poll's stamp
// (the list is the thread's, kept from pass to pass).
const std::vector<std::pair<GuestAddress, GuestAddress>>& TimingWords() {
    thread_local std::vector<std::pair<GuestAddress, GuestAddress>> words;
    words.clear();
    using game::framework::TaskManager;
    for (GuestAddress word : {game::framework::kMainTaskManagerWord, game::render::kRenderTaskManagerWordAddress}) {
        const GuestAddress m = guest::Load32(word);
        if (m != 0)
            words.push_back({m + static_cast<GuestAddress>(offsetof(TaskManager, runStartStamp)),
                             m + static_cast<GuestAddress>(offsetof(TaskManager, runEndStamp)) + 4});
    }
    if (const GuestAddress pads = guest::Load32(game::input::kPadManager))
        words.push_back({pads + static_cast<GuestAddress>(offsetof(game::input::PadDeviceManager, stamp)),
                         pads + static_cast<GuestAddress>(offsetof(game::input::PadDeviceManager, stamp)) + 8});
    std::sort(words.begin(), words.end());
    return words;
}

std::string Hex(GuestAddress a) { return fmt::format("{:08X}", a); }

std::string RoutineName(GuestAddress a) {
    if (a == 0) return "none";
    return Hex(a);
}

}  // namespace

namespace {

uint64_t NormalInputs(GuestAddress begin, GuestAddress end, WrittenPages* written, uint32_t consulted) {
    // The block, the scheduler's words where it holds them, and per pool its
    // place; per pool it holds, its manager's record; per pool it holds or
    // the rewrites were made from, its nodes' tables (kept up to date for
    // every pool, read once a pass).
    using game::framework::SchedulerContext;
    const GuestAddress context = game::framework::kSchedulerContextAddress;
    const bool holdsContext = context < end && context + sizeof(SchedulerContext) > begin;
    uint32_t words[6] = {begin, end};
    if (holdsContext)
        for (uint32_t k = 0; k < 4; ++k) words[2 + k] = guest::Load32(context + 4 * k);
    thread_local StreamHash hash;
    hash.Clear();
    hash.Update(words, sizeof words);
    const PoolList pools = TaskPools();
    for (size_t k = 0; k < pools.size(); ++k) {
        const PoolView& pool = pools[k];
        const NodeTables& t = TablesOf(pool, written);
        const bool holds = !(pool.manager >= end || pool.nodes + pool.count * kNodeBytes <= begin);
        const bool read = holds || (consulted >> k & 1) != 0;
        const uint64_t place[3] = {uint64_t{pool.manager} << 32 | pool.nodes, pool.count, read ? t.generation : 0};
        hash.Update(place, sizeof place);
        if (!holds) continue;
        // The manager's words the normal form reads: its links and levels.
        const GuestAddress from = pool.manager + offsetof(TaskManager, firstActive);
        hash.Update(guest::HostPtr(from), offsetof(TaskManager, nodes) - offsetof(TaskManager, firstActive));
        hash.Update(guest::HostPtr(pool.manager + offsetof(TaskManager, levels)), sizeof(TaskManager::levels));
    }
    return hash.Digest();
}

void NormalRewrites(GuestAddress begin, GuestAddress end, std::vector<Rewrite>& out, WrittenPages* written,
                    uint32_t* consulted) {
    const size_t from = out.size();
    BookkeepingNormaliser normaliser(begin, end, out, written);
    normaliser.Run();
    if (consulted) *consulted = normaliser.Consulted();
    // Made in address order field by field, pool by pool; pools laid out
    // otherwise are put in order.
    const auto byAddress = [](const Rewrite& a, const Rewrite& b) { return a.at < b.at; };
    const auto first = out.begin() + static_cast<std::ptrdiff_t>(from);
    if (!std::is_sorted(first, out.end(), byAddress)) std::stable_sort(first, out.end(), byAddress);
}

void ApplyRewrites(const Rewrite* first, const Rewrite* last, GuestAddress begin, GuestAddress end, uint8_t* bytes) {
    for (const Rewrite* r = first; r != last; ++r) {
        // Most are a word wholly within (a live node's serial): one store.
        if (r->kind == Rewrite::kPut && r->at >= begin && end - r->at >= 4 && r->at < end) {
            const uint8_t word[4] = {uint8_t(r->value >> 24), uint8_t(r->value >> 16), uint8_t(r->value >> 8),
                                     uint8_t(r->value)};
            std::memcpy(bytes + (r->at - begin), word, 4);
            continue;
        }
        const GuestAddress from = std::max(r->at, begin), to = std::min(r->at + r->n, end);
        if (from >= to) continue;
        if (r->kind == Rewrite::kZero) {
            std::memset(bytes + (from - begin), 0, to - from);
            continue;
        }
        if (r->kind == Rewrite::kFree) {
            // Zeros around the flags and the slot.
            constexpr uint32_t kKept[2][2] = {{offsetof(TaskHeader, flags), offsetof(TaskHeader, runMask)},
                                              {offsetof(TaskHeader, slot), offsetof(TaskHeader, word44)}};
            GuestAddress at = r->at;
            for (int part = 0; part < 3; ++part) {
                const GuestAddress stop = part < 2 ? r->at + kKept[part][0] : r->at + r->n;
                const GuestAddress a = std::max(at, from), b = std::min(stop, to);
                if (a < b) std::memset(bytes + (a - begin), 0, b - a);
                if (part < 2) at = r->at + kKept[part][1];
            }
            continue;
        }
        const uint8_t word[4] = {uint8_t(r->value >> 24), uint8_t(r->value >> 16), uint8_t(r->value >> 8),
                                 uint8_t(r->value)};
        std::memcpy(bytes + (from - begin), word + (from - r->at), to - from);
    }
}

}  // namespace

std::pair<const Rewrite*, const Rewrite*> NormalImage::Within(GuestAddress a, GuestAddress n) const {
    const Rewrite* begin = rewrites.data();
    const Rewrite* end = begin + rewrites.size();
    const Rewrite* first = std::partition_point(begin, end, [a](const Rewrite& r) { return r.at + r.n <= a; });
    const Rewrite* last = first;
    while (last != end && last->at < a + n) ++last;
    return {first, last};
}

const uint8_t* NormalImage::Bytes() const {
    if (!built) {
        Prepare(nullptr);
        bytes.assign(guest::HostPtr(base), guest::HostPtr(base) + (end - base));
        ApplyRewrites(rewrites.data(), rewrites.data() + rewrites.size(), base, end, bytes.data());
        built = true;
    }
    return bytes.data();
}

void NormalTaskBookkeeping(GuestAddress begin, GuestAddress end, uint8_t* bytes) {
    std::vector<Rewrite> rewrites;
    NormalRewrites(begin, end, rewrites, nullptr);
    ApplyRewrites(rewrites.data(), rewrites.data() + rewrites.size(), begin, end, bytes);
}

const uint8_t* RangeBytes(const HashRange& range) {
    return range.normal ? range.normal->Bytes() + (range.begin - range.normal->base) : guest::HostPtr(range.begin);
}

void SetTransportBlocks(std::vector<GuestAddress> addresses) { TransportBlocks() = std::move(addresses); }

void SetLocalRanges(std::vector<ExcludedRange> ranges) { LocalRanges() = std::move(ranges); }

const std::vector<ExcludedRange>& FixedExclusions() {
    static const std::vector<ExcludedRange> kExclusions = {
        {"render globals", game::render::kRenderGlobalsAddress,
         game::render::kRenderGlobalsAddress + static_cast<uint32_t>(sizeof(game::render::RenderGlobals)),
         "frame state of the device side (display-event ring and counts written by the display clock) and the "
         "draw-command list: output and host timing"},
        {"timer words", game::platform::kTimerFrequencyReal, game::platform::kTimerStamp + 8,
         "the host's performance counter and its frequency: host timing"},
        {"timing marker log word", game::render::kTimingMarkerLogPointerAddress,
         game::render::kTimingMarkerLogPointerAddress + 4, "points at the timer stamps of the frame: host timing"},
        {"display-event counts", PadTimeWord(offsetof(game::input::PadTimeState, vblankCount)),
         PadTimeWord(offsetof(game::input::PadTimeState, vblankCount)) + 1,
         "raised by the display clock's thread on every vertical blank: host timing"},
        {"vertical blank counter", PadTimeWord(offsetof(game::input::PadTimeState, vblankCounter)),
         PadTimeWord(offsetof(game::input::PadTimeState, vblankCounter)) + 4,
         "counted by the display clock's thread: host timing"},
    };
    return kExclusions;
}

namespace {

constexpr std::string_view kTaskPool = "task pool";
constexpr std::string_view kHeapBlock = "heap block";

// What a pass's heap ranges were made from, and where they lie in its list:
// while all of it is as it was (the same guest memory, no block served or
// given back since, the same blocks left out, cut and read in normal form),
// the heap's walk makes the same ranges again, and the last pass's stand.
struct HeapRanges {
    bool valid = false;
    const uint8_t* memory = nullptr;
    uint64_t served = 0;
    crt::HeapStats stats{};
    bool filled = false;
    GuestAddress pool = 0;
    std::vector<GuestAddress> output;
    std::vector<std::pair<GuestAddress, GuestAddress>> timing;
    std::vector<GuestAddress> managers;
    size_t from = 0, to = 0;  // the heap's ranges in the list
    // The blocks read in their normal form: their ranges [from, to), the block.
    struct Normal {
        size_t from, to;
        GuestAddress block;
        uint32_t size;
    };
    std::vector<Normal> normals;

    bool Same(const crt::HeapStats& s) const {
        return s.blocksInUse == stats.blocksInUse && s.bytesInUse == stats.bytesInUse && s.top == stats.top;
    }
};

// The ranges of this frame into `ranges` (see CollectHashRanges); with
// `heap`, what the last pass into the same list made its heap ranges from.
void CollectInto(bool filled, std::vector<HashRange>& ranges, HeapRanges* heap = nullptr, bool* same = nullptr) {
    RangeList out(ranges, same);
    AddImage(out);
    AddDataPages(out);
    const std::vector<GuestAddress>& output = OutputAddresses();
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    // The platform page lies inside the heap's first page; the blocks follow.
    AddRange(out, "platform page", kPlatformPage, kPlatformPage + 0x1000);
    const std::vector<std::pair<GuestAddress, GuestAddress>>& timing = TimingWords();
    const PoolList pools = TaskPools();
    const uint64_t served = crt::HeapAllocationCount();
    const crt::HeapStats stats = crt::GetHeapStats();
    if (heap) {
        const bool samePools = heap->managers.size() == pools.size() &&
                               std::equal(pools.begin(), pools.end(), heap->managers.begin(),
                                          [](const PoolView& p, GuestAddress manager) { return p.manager == manager; });
        if (heap->valid && heap->memory == guest::g_memoryBase && heap->served == served && heap->Same(stats) &&
            heap->filled == filled && heap->pool == pool && heap->output == output && heap->timing == timing &&
            samePools && heap->from == out.size() && heap->to <= ranges.size()) {
            // The last pass's heap ranges, as they stand past the fixed ones;
            // the blocks read in normal form take theirs anew.
            out.KeepUpTo(heap->to);
            for (const HeapRanges::Normal& n : heap->normals) NormalForm(out, n.from, n.block, n.size, n.to);
            return;
        }
        heap->valid = false;
        heap->normals.clear();
        heap->from = out.size();
    }
    // The heap's walk goes from block header to block header, each read
    // waiting on the one before: the headers of the blocks `ranges` held
    // past the fixed ones (the last pass's, mostly the same) are fetched
    // ahead, all at once.
    for (size_t i = out.size(); i < ranges.size(); ++i)
        if (ranges[i].block != 0) __builtin_prefetch(guest::HostPtr(ranges[i].block));
    crt::ForEachLiveBlock([&](GuestAddress block, uint32_t size) {
        for (GuestAddress o : output)
            if (o != 0 && o >= block && o < block + size) return;
        const std::string_view name = block <= pool && pool < block + size ? kTaskPool : kHeapBlock;
        const size_t from = out.size();
        // A task manager's block reads in its normal form.
        bool holdsPool = false;
        for (const PoolView& p : pools) holdsPool = holdsPool || (p.manager >= block && p.manager - block < size);
        GuestAddress at = block;
        for (const auto& [b, e] : timing) {
            if (b < at || b >= block + size) continue;
            if (b > at) out.Add(name, at, b, filled, block);
            at = std::min(e, block + size);
        }
        if (at < block + size) out.Add(name, at, block + size, filled, block);
        if (holdsPool) {
            NormalForm(out, from, block, size);
            if (heap) heap->normals.push_back({from, out.size(), block, size});
        }
    });
    if (!heap) return;
    heap->to = out.size();
    heap->memory = guest::g_memoryBase;
    heap->served = served;
    heap->stats = stats;
    heap->filled = filled;
    heap->pool = pool;
    heap->output.assign(output.begin(), output.end());
    heap->timing.assign(timing.begin(), timing.end());
    heap->managers.clear();
    for (const PoolView& p : pools) heap->managers.push_back(p.manager);
    heap->valid = true;
}

}  // namespace

namespace {

// The hash of the ranges' bytes (HashRanges); with `same`, whether their
// places are those of the list hashed last with `same` given.
uint64_t HashRangesOf(const std::vector<HashRange>& ranges, const MarkBytes& marks, const bool* same);

}  // namespace

std::vector<HashRange> CollectHashRanges(bool filled) {
    std::vector<HashRange> out;
    out.reserve(256);
    CollectInto(filled, out);
    return out;
}

uint64_t StateHash(const MarkBytes& marks) {
    // The list of the last pass, written over (its names keep their storage).
    thread_local std::vector<HashRange> ranges;
    ReserveAhead(ranges, ranges.size());
    thread_local HeapRanges heap;
    bool same = false;
    CollectInto(!marks.empty(), ranges, &heap, &same);
    const uint64_t hash = HashRangesOf(ranges, marks, &same);
    // Nothing but the keeper of the normal forms holds them between passes.
    for (HashRange& r : ranges) r.normal.reset();
    return hash;
}

namespace {

bool IsMark(const MarkBytes& marks, uint8_t v) {
    for (uint8_t m : marks)
        if (m == v) return true;
    return false;
}

}  // namespace

namespace {

// What a pass over the guest memory knows of its pages without reading them:
// the hash of each page it hashed in an earlier pass and nobody has written
// since (the kernel tracks the writes, see written_pages.h); where the kernel
// cannot track them, the pages the host has never backed (they read as zero).
// Tracking costs the frame a fault at the first write of each hashed page it
// writes, far less than reading every page each pass.
struct PageKnowledge {
    WrittenPages* written = nullptr;
    UntouchedPages untouched;
    // With `same`, the ranges' places are those of the list of the last
    // pass made with `same` given: where no other pass came between, the
    // tracker's pass covers the pages its last one covered.
    explicit PageKnowledge(const std::vector<HashRange>& ranges, const bool* same = nullptr) {
        WrittenPages& tracker = WrittenPages::Instance();
        thread_local uint32_t ownPass = 0;  // the tracker's pass begun last from here with `same` given
        if (same && *same && ownPass != 0 && tracker.Pass() == ownPass && tracker.BeginPassOverTheSamePages()) {
            written = &tracker;
            ownPass = tracker.Pass();
            return;
        }
        if (same) ownPass = 0;
        thread_local std::vector<std::pair<GuestAddress, GuestAddress>> spans;
        spans.clear();
        ReserveAhead(spans, ranges.size());
        for (const HashRange& r : ranges) spans.push_back({r.begin, r.end});
        // The ranges come in a few runs in address order (the image, the
        // data pages, the heap): merged run by run, through room kept for it
        // (an in-place merge would take a buffer from the heap each pass).
        thread_local std::vector<std::pair<GuestAddress, GuestAddress>> merged;
        ReserveAhead(merged, ranges.size());
        auto run = spans.begin();
        while (run != spans.end()) {
            auto next = std::is_sorted_until(run, spans.end());
            if (run != spans.begin()) {
                merged.clear();
                std::merge(spans.begin(), run, run, next, std::back_inserter(merged));
                std::copy(merged.begin(), merged.end(), spans.begin());
            }
            run = next;
        }
        if (tracker.BeginPass(spans)) written = &tracker;
        if (same && written) ownPass = tracker.Pass();
    }
};

// Adds one range's address and bytes (`p`, the range's first byte) to the
// hash; in a filled range every mark byte goes in as the one mark. The bytes
// go in piece by piece, cut at the guest's page boundaries, each piece as the
// 64-bit hash of its bytes: with `pages` (the bytes are the guest memory's
// own), a whole page whose hash is known and unwritten since goes in without
// being read. With `normal`, the bytes are the guest memory's own with the
// normal form's rewrites laid over them piece by piece; a page's known hash
// stands while the rewrites within it stay as they were.
class RangeHasher {
public:
    explicit RangeHasher(const MarkBytes& marks) : marks_(marks) {
        for (int v = 0; v < 256; ++v) map_[v] = static_cast<uint8_t>(v);
        for (uint8_t m : marks) map_[m] = kNeverWrittenMark;
        // What a page's hash depends on besides its bytes: whether its marks
        // are replaced, and by which marks.
        markedKey_ = Hash64(marks.data(), marks.size()) | 1;
    }

    // What a range's hash depends on besides its place and bytes (in a
    // normal form, besides the rewrites too).
    uint64_t KeyOf(const HashRange& r) const { return !r.filled || marks_.empty() ? 0 : markedKey_; }
    // What the keys of filled ranges are made from (0: the bytes as they are).
    uint64_t MarksKey() const { return marks_.empty() ? 0 : markedKey_; }

    void Add(StreamHash& hash, const HashRange& r, const uint8_t* p, PageKnowledge* pages,
             const NormalImage* normal = nullptr) {
        const uint32_t where[2] = {r.begin, r.end};
        hash.Update(where, sizeof where);
        const size_t size = r.end - r.begin;
        const bool asItIs = !r.filled || marks_.empty();
        const uint64_t plainKey = asItIs ? 0 : markedKey_;
        normal_ = normal;
        if (normal) normal->Prepare(pages ? pages->written : nullptr);
        constexpr size_t kPage = WrittenPages::kPage;
        constexpr size_t kGroup = size_t{WrittenPages::kGroupPages} * kPage;
        WrittenPages* written = pages ? pages->written : nullptr;
        // Group by group (the range's part in one 256 KiB stretch of the
        // guest's addresses), each group as the hash of its pieces' hashes.
        for (size_t at = 0; at < size;) {
            const GuestAddress a = r.begin + static_cast<GuestAddress>(at);
            const size_t end = std::min(size, at + kGroup - a % kGroup);
            // A group nobody has written since it was hashed goes in as it
            // went in before (a group within one page costs about as much to
            // hash again as to look up).
            const uint32_t bytes = static_cast<uint32_t>(end - at);
            const bool kept = written && (bytes > kPage || a % kPage + bytes > kPage);
            bool known = false;
            uint64_t* slot = kept ? written->GroupDigest(a, bytes, KeyOf(a, bytes, plainKey), &known) : nullptr;
            uint64_t digest = 0;
            if (known) {
                digest = *slot;
            } else {
                const size_t n = GroupPieces(r.begin, at, end, p, asItIs, plainKey, pages);
                digest = Hash64(pieces_, n * sizeof(uint64_t));
                if (slot) *slot = digest;
            }
            hash.Update(&digest, sizeof digest);
            at = end;
        }
    }

private:
    static constexpr size_t kPiece = 4096;

    // The hashes of the pieces of [at, end) of a range (cut at the guest's
    // page boundaries) into pieces_; their count. With `pages` (the bytes
    // are the guest memory's own), a whole page whose hash is known and
    // unwritten since is not read.
    size_t GroupPieces(GuestAddress begin, size_t at, size_t end, const uint8_t* p, bool asItIs, uint64_t key,
                       PageKnowledge* pages) {
        WrittenPages* written = pages ? pages->written : nullptr;
        // The pages of a group follow one another, and so do their entries.
        WrittenPages::Page* entry = nullptr;
        uint32_t entries = 0;
        size_t n = 0;
        while (at < end) {
            const GuestAddress a = begin + static_cast<GuestAddress>(at);
            // A run of whole pages known as they are goes in at once.
            if (entries && !normal_ && a % kPiece == 0) {
                const size_t from = at;
                for (; entries && end - at >= kPiece && entry->known && entry->key == key; at += kPiece) {
                    pieces_[n++] = entry->digest;
                    ++entry;
                    --entries;
                }
                if (at != from) continue;
            }
            const size_t stop = std::min(end, at + kPiece - a % kPiece);
            uint64_t& d = pieces_[n++];
            if (!pages || stop - at != kPiece) {
                // A piece of a page (a range begins or ends in it) is kept
                // as a page is, while the page is unwritten.
                const uint32_t bytes = static_cast<uint32_t>(stop - at);
                bool known = false;
                uint64_t* slot = written ? written->PieceDigest(a, bytes, KeyOf(a, bytes, key), &known) : nullptr;
                if (known) {
                    d = *slot;
                } else {
                    d = PieceDigest(Piece(p + at, a, bytes), bytes, asItIs);
                    if (slot) written->LearnPiece(a, slot, d);
                }
            } else {
                if (written && entries == 0) entry = written->Entries(a, &entries);
                if (entry && entries) {
                    const uint64_t pageKey = KeyOf(a, kPiece, key);
                    if (!entry->known || entry->key != pageKey)
                        written->Learn(*entry, pageKey, PieceDigest(Piece(p + at, a, kPiece), kPiece, asItIs));
                    d = entry->digest;
                    ++entry;
                    --entries;
                } else {
                    d = !written && !normal_ && pages->untouched.Untouched(a)
                            ? ZeroPageDigest(asItIs)
                            : PieceDigest(Piece(p + at, a, kPiece), kPiece, asItIs);
                }
            }
            at = stop;
        }
        return n;
    }

    // What the hash of the `n` bytes at `a` depends on besides the guest's
    // bytes: `key`, and in a normal form the rewrites within them.
    uint64_t KeyOf(GuestAddress a, GuestAddress n, uint64_t key) const {
        if (!normal_) return key;
        return normal_->KeyOf(a, n, key);
    }

    // The `n` bytes of a piece at `a` as hashed (`p`: the bytes as they lie):
    // in a normal form, a copy with its rewrites laid over it.
    const uint8_t* Piece(const uint8_t* p, GuestAddress a, size_t n) {
        if (!normal_) return p;
        const auto [first, last] = normal_->Within(a, static_cast<GuestAddress>(n));
        if (first == last) return p;
        std::memcpy(composed_, p, n);
        ApplyRewrites(first, last, a, static_cast<GuestAddress>(a + n), composed_);
        return composed_;
    }

    // The hash of one piece (at most a page) as it is, or with its marks
    // replaced.
    uint64_t PieceDigest(const uint8_t* p, size_t n, bool asItIs) {
        if (asItIs) return Hash64(p, n);
        // A piece all of one byte that reads as the mark (the bulk of an
        // arena nobody has used yet) is a run of marks.
        if (n != 0 && map_[p[0]] == kNeverWrittenMark && (n == 1 || std::memcmp(p, p + 1, n - 1) == 0))
            return MarkRunDigest(n);
        // Through a scratch copy with the mark bytes replaced.
        uint8_t* out = scratch_;
        size_t i = 0;
#if defined(__x86_64__)
        if (kWideMarks && marks_.size() <= 2)
            i = ReplaceMarksWide(p, out, n, marks_[0], marks_.back(), kNeverWrittenMark);
#endif
#if defined(__SSE4_1__)
        // Sixteen bytes at a time: each equal to one of (at most two) marks becomes the mark.
        if (marks_.size() <= 2) {
            const __m128i first = _mm_set1_epi8(static_cast<char>(marks_[0]));
            const __m128i second = _mm_set1_epi8(static_cast<char>(marks_.back()));
            const __m128i mark = _mm_set1_epi8(static_cast<char>(kNeverWrittenMark));
            for (; i + 16 <= n; i += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i isMark = _mm_or_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(x, second));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_blendv_epi8(x, mark, isMark));
            }
        }
#endif
        for (; i < n; ++i) out[i] = map_[p[i]];
        return Hash64(out, n);
    }

    // The hash of `n` marks, made once for each length.
    uint64_t MarkRunDigest(size_t n) {
        thread_local std::vector<uint64_t> known(kPiece + 1, 0);
        uint64_t& d = known[n];
        if (d == 0) {
            std::memset(scratch_, kNeverWrittenMark, n);
            d = Hash64(scratch_, n);
        }
        return d;
    }

    // A page of zeros as hashed.
    uint64_t ZeroPageDigest(bool asItIs) {
        uint64_t& d = zeroDigest_[asItIs ? 0 : 1];
        if (!zeroKnown_[asItIs ? 0 : 1]) {
            std::memset(scratch_, asItIs ? 0 : map_[0], kPiece);
            d = Hash64(scratch_, kPiece);
            zeroKnown_[asItIs ? 0 : 1] = true;
        }
        return d;
    }

    const MarkBytes& marks_;
    uint8_t map_[256];
    uint64_t markedKey_ = 1;
    uint64_t zeroDigest_[2] = {};
    bool zeroKnown_[2] = {};
    alignas(16) uint8_t scratch_[kPiece];
    alignas(16) uint8_t composed_[kPiece];
    const NormalImage* normal_ = nullptr;
    uint64_t
        pieces_[WrittenPages::kGroupPages + 1];  // a group's pieces: its pages, and one more where it starts within one
};

// The region hashes of `ranges`, whose bytes `bytesOf(i)` gives (with
// `pages`: the guest's own bytes, in a normal form before its rewrites).
FrameRegions HashRegionsOf(uint32_t frame, const std::vector<HashRange>& ranges, const MarkBytes& marks,
                           const std::function<const uint8_t*(size_t)>& bytesOf, PageKnowledge* pages) {
    FrameRegions out;
    out.frame = frame;
    RangeHasher hasher(marks);
    // Each range's own hash, then each region's hash over its ranges' in order.
    std::vector<std::vector<uint64_t>> pieces;
    std::vector<std::pair<std::string, size_t>> index;  // region name -> its place in `out`
    for (size_t i = 0; i < ranges.size(); ++i) {
        const std::string region = RegionName(ranges[i]);
        size_t at = out.regions.size();
        for (const auto& [name, place] : index)
            if (name == region) at = place;
        if (at == out.regions.size()) {
            out.regions.push_back({region, 0});
            pieces.emplace_back();
            index.push_back({region, at});
        }
        StreamHash hash;
        hasher.Add(hash, ranges[i], bytesOf(i), pages, pages ? ranges[i].normal.get() : nullptr);
        pieces[at].push_back(hash.Digest());
    }
    for (size_t k = 0; k < out.regions.size(); ++k)
        out.regions[k].hash = Hash64(pieces[k].data(), pieces[k].size() * sizeof(uint64_t));
    return out;
}

}  // namespace

std::string RegionName(const HashRange& range) {
    return range.block != 0 ? fmt::format("{} {}", range.name, Hex(range.block)) : range.name;
}

namespace {

// What each range put into the stream in the last pass (its place and its
// groups' values), by its place in the list: a range as it was, none of
// whose pages was found written (nor forgotten) since, puts in the same
// again without a look at its pages or groups. Not for ranges in a normal
// form (their rewrites may change with no write to their pages).
//
// The stream of a pass is kept whole, and the next pass writes its own over
// it in place: while every range before puts in as many bytes as it put in
// last (the list is the last pass's, mostly), a range as it was leaves its
// bytes where they lie and a range hashed anew writes its own over them, so
// that a pass copies nothing of what stands. Once a range puts in more or
// fewer, the rest of the last stream is read from a copy of it.
class KeptRanges {
public:
    static KeptRanges& Instance() {
        thread_local KeptRanges kept;
        return kept;
    }
    // Starts a pass of the tracker `written` (null: none; nothing is kept).
    // With `same` (the state hash's own list, see HashRangesOf), whether the
    // ranges lie where those of its last pass lay; `marks`, what the ranges'
    // keys are made from.
    void Begin(WrittenPages* written, const bool* same, uint64_t marks) {
        written_ = written;
        pass_ = written ? written->Pass() : 0;
        sameList_ = same && *same && lastOwnList_ && marks == lastMarks_ && lastPass_ != 0 && lastPass_ + 1 == pass_;
        lastOwnList_ = same != nullptr;
        lastMarks_ = marks;
        lastSize_ = at_;
        lastCount_ = count_;
        if (!sameList_) indexed_ = false;
        at_ = 0;
        count_ = 0;
        inPlace_ = true;
        // Room for more ranges and bytes than the last pass had, taken
        // before it is needed: a pass allocates only where the list outgrows
        // that by far.
        ReserveAhead(entries_, lastCount_);
        if (stream_.size() < lastSize_ + kSpareBytes)
            stream_.resize(std::max(2 * lastSize_ + kSpareBytes, kLeastBytes));
        if (last_.capacity() < stream_.size()) last_.reserve(stream_.size());
    }
    // Range `i` (the next one) of the pass: true where it went into the
    // stream as it went last.
    bool Reuse(size_t i, const HashRange& r, uint64_t key) {
        if (!written_ || r.normal || lastPass_ == 0 || lastPass_ + 1 != pass_ || i >= lastCount_) return false;
        Entry& e = entries_[i];
        if (!e.valid || e.begin != r.begin || e.end != r.end || e.key != key) return false;
        if (!written_->UnchangedThisPass(r.begin, r.end)) return false;
        return PutAsLast(e);
    }
    // The same where the list is the last pass's (Begin): true where range
    // `i` went into the stream as it went last; its entry alone is read.
    bool ReuseSame(size_t i) {
        if (!sameList_ || !written_ || i >= lastCount_) return false;
        Entry& e = entries_[i];
        if (!e.valid || !written_->UnchangedThisPass(e.begin, e.end)) return false;
        return PutAsLast(e);
    }
    bool SameList() const { return sameList_; }
    // Where the list is the last pass's: per range, whether none of its
    // pages was found written (nor forgotten) this pass, each tracked (what
    // UnchangedThisPass tells of it), worked out from the pages forgotten
    // rather than range by range (a few hundred ranges, a few dozen pages);
    // null where the tracker keeps no list of them.
    const uint8_t* CleanRanges(const std::vector<HashRange>& ranges) {
        if (!sameList_ || !written_) return nullptr;
        if (!indexed_ || indexVersion_ != written_->TrackingVersion() || tracked_.size() != ranges.size())
            Index(ranges);
        clean_.assign(tracked_.begin(), tracked_.end());
        // The pages come word by word, in address order within a word: the
        // place found for one is where the search for the next starts.
        size_t from = 0;
        GuestAddress before = 0;
        const bool listed = written_->ForEachForgotten([this, &from, &before](GuestAddress page) {
            const uint64_t pageEnd = uint64_t{page} + WrittenPages::kPage;
            const auto reaches = [page](GuestAddress e) { return e <= page; };
            // From the first range in address order that reaches past the page's start.
            if (page < before) from = 0;
            size_t steps = 0;
            while (from < reach_.size() && reach_[from] <= page && steps++ < 4) ++from;
            if (from < reach_.size() && reach_[from] <= page)
                from = static_cast<size_t>(
                    std::partition_point(reach_.begin() + static_cast<std::ptrdiff_t>(from), reach_.end(), reaches) -
                    reach_.begin());
            before = page;
            for (size_t k = from; k < order_.size() && begins_[k] < pageEnd; ++k)
                if (ends_[k] > page) clean_[order_[k]] = 0;
        });
        return listed ? clean_.data() : nullptr;
    }
    // Range `i` (the next one), unchanged this pass (CleanRanges): true where
    // it went into the stream as it went last.
    bool ReuseClean(size_t i) {
        if (!sameList_ || !written_ || i >= lastCount_) return false;
        Entry& e = entries_[i];
        if (!e.valid) return false;
        return PutAsLast(e);
    }
    // Range `i` (the next one) put `bytes` into the stream.
    void Keep(size_t i, const HashRange& r, uint64_t key, const uint8_t* bytes, size_t size) {
        if (inPlace_ && (i >= lastCount_ || entries_[i].first != at_ || entries_[i].size != size)) LeavePlace();
        Put(bytes, size);
        const Entry e{r.begin, r.end, key, at_, size, written_ != nullptr && !r.normal};
        if (i < entries_.size()) entries_[i] = e;
        else entries_.push_back(e);
        at_ += size;
        ++count_;
    }
    // Ends the pass: the hash of its stream.
    uint64_t End() {
        lastPass_ = pass_;
        return Hash64(stream_.data(), at_);
    }

private:
    static constexpr size_t kSpareBytes = 16384;
    static constexpr size_t kLeastBytes = 65536;
    struct Entry {
        GuestAddress begin, end;
        uint64_t key;
        size_t first, size;  // its bytes in the stream
        bool valid;
    };
    // The ranges in address order (their places in the list, their bounds,
    // the furthest end up to each) and whether each lies in tracked chunks.
    void Index(const std::vector<HashRange>& ranges) {
        const size_t n = ranges.size();
        for (auto* v : {&order_, &begins_, &ends_, &reach_}) ReserveAhead(*v, n);
        ReserveAhead(tracked_, n);
        ReserveAhead(clean_, n);
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
        std::sort(order_.begin(), order_.end(), [&ranges](uint32_t a, uint32_t b) {
            return ranges[a].begin != ranges[b].begin ? ranges[a].begin < ranges[b].begin : a < b;
        });
        begins_.resize(n);
        ends_.resize(n);
        reach_.resize(n);
        tracked_.resize(n);
        GuestAddress reach = 0;
        for (size_t k = 0; k < n; ++k) {
            const HashRange& r = ranges[order_[k]];
            begins_[k] = r.begin;
            ends_[k] = r.end;
            reach = std::max(reach, r.end);
            reach_[k] = reach;
        }
        for (size_t i = 0; i < n; ++i) tracked_[i] = written_->Tracked(ranges[i].begin, ranges[i].end) ? 1 : 0;
        indexed_ = true;
        indexVersion_ = written_->TrackingVersion();
    }
    // Puts a range's bytes of the last pass into the stream again (where
    // they do not already stand there) and moves its entry to them.
    bool PutAsLast(Entry& e) {
        if (!inPlace_ || e.first != at_) {
            LeavePlace();
            Put(last_.data() + e.first, e.size);
        }
        e.first = at_;
        at_ += e.size;
        ++count_;
        return true;
    }
    // The bytes from here on no longer lie where the last pass's lay: what
    // is left of the last stream is read from a copy of it.
    void LeavePlace() {
        if (!inPlace_) return;
        inPlace_ = false;
        last_.assign(stream_.data(), stream_.data() + lastSize_);
    }
    void Put(const uint8_t* bytes, size_t size) {
        if (at_ + size > stream_.size()) stream_.resize(std::max(2 * stream_.size(), at_ + size + kSpareBytes));
        if (bytes != stream_.data() + at_) std::memcpy(stream_.data() + at_, bytes, size);
    }

    WrittenPages* written_ = nullptr;
    uint32_t pass_ = 0, lastPass_ = 0;
    bool sameList_ = false, lastOwnList_ = false;
    uint64_t lastMarks_ = 0;
    std::vector<Entry> entries_;  // by place: this pass's up to `count_`, the last pass's after
    std::vector<uint8_t> stream_, last_;
    size_t at_ = 0, count_ = 0;            // this pass's bytes and ranges so far
    size_t lastSize_ = 0, lastCount_ = 0;  // the last pass's
    bool inPlace_ = true;
    // The index CleanRanges reads (see Index), made for the list while it
    // stays the same and no chunk is tracked anew.
    bool indexed_ = false;
    uint64_t indexVersion_ = 0;
    std::vector<uint32_t> order_;
    std::vector<GuestAddress> begins_, ends_, reach_;
    std::vector<uint8_t> tracked_, clean_;
};

uint64_t HashRangesOf(const std::vector<HashRange>& ranges, const MarkBytes& marks, const bool* same) {
    const game::platform::DecompressWorkerHold still;
    thread_local StreamHash piece;  // a range's part of the stream, its buffer kept from pass to pass
    RangeHasher hasher(marks);
    PageKnowledge pages(ranges, same);
    KeptRanges& kept = KeptRanges::Instance();
    kept.Begin(pages.written, same, hasher.MarksKey());
    const bool sameList = kept.SameList();
    const uint8_t* clean = kept.CleanRanges(ranges);
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (sameList && (clean ? clean[i] != 0 && kept.ReuseClean(i) : kept.ReuseSame(i))) continue;
        const HashRange& r = ranges[i];
        const uint64_t key = hasher.KeyOf(r);
        if (!sameList && kept.Reuse(i, r, key)) continue;
        piece.Clear();
        hasher.Add(piece, r, guest::HostPtr(r.begin), &pages, r.normal.get());
        kept.Keep(i, r, key, piece.Data(), piece.Size());
    }
    return kept.End();
}

}  // namespace

uint64_t HashRanges(const std::vector<HashRange>& ranges, const MarkBytes& marks) {
    return HashRangesOf(ranges, marks, nullptr);
}

FrameRegions HashRegions(uint32_t frame, const MarkBytes& marks) {
    const game::platform::DecompressWorkerHold still;
    const std::vector<HashRange> ranges = CollectHashRanges(!marks.empty());
    PageKnowledge pages(ranges);
    return HashRegionsOf(
        frame, ranges, marks, [&](size_t i) { return guest::HostPtr(ranges[i].begin); }, &pages);
}

FrameRegions HashRegions(const Snapshot& s) {
    return HashRegionsOf(
        s.frame, s.ranges, s.marks, [&](size_t i) { return s.bytes[i].data(); }, nullptr);
}

SavedState SaveState(const MarkBytes& marks) {
    SavedState s;
    s.hashed = TakeSnapshot(marks);
    // A range hashed in its normal form is restored from the guest bytes it had.
    const game::platform::DecompressWorkerHold still;
    for (const HashRange& r : s.hashed.ranges)
        if (r.normal)
            s.raw.push_back({r.begin, {guest::HostPtr(r.begin), guest::HostPtr(r.begin) + (r.end - r.begin)}});
    return s;
}

void RestoreState(const SavedState& s) {
    const game::platform::DecompressWorkerHold still;
    const Snapshot& h = s.hashed;
    for (size_t i = 0; i < h.ranges.size() && i < h.bytes.size(); ++i)
        if (!h.ranges[i].normal) std::memcpy(guest::HostPtr(h.ranges[i].begin), h.bytes[i].data(), h.bytes[i].size());
    for (const auto& [at, bytes] : s.raw) std::memcpy(guest::HostPtr(at), bytes.data(), bytes.size());
}

Snapshot TakeSnapshot(const MarkBytes& marks) {
    const game::platform::DecompressWorkerHold still;
    Snapshot s;
    s.marks = marks;
    s.ranges = CollectHashRanges(!marks.empty());
    for (const HashRange& r : s.ranges) {
        const uint8_t* p = RangeBytes(r);
        s.bytes.emplace_back(p, p + (r.end - r.begin));
    }
    return s;
}

namespace {

// Snapshot files: "MRSNAP04", the marks, the frame, the ranges with their
// bytes, then the trail of region hashes. "MRSNAP03" files (no frame, no
// blocks, no trail) are still read.
constexpr char kSnapshotMagic[] = "MRSNAP04";
constexpr char kSnapshotMagic3[] = "MRSNAP03";

class SnapshotWriter {
public:
    explicit SnapshotWriter(std::ofstream& f) : f_(f) {}
    void U32(uint32_t v) { f_.write(reinterpret_cast<const char*>(&v), 4); }
    void U64(uint64_t v) { f_.write(reinterpret_cast<const char*>(&v), 8); }
    void Bytes(const void* p, size_t n) { f_.write(static_cast<const char*>(p), static_cast<std::streamsize>(n)); }
    void Text(const std::string& t) {
        U32(static_cast<uint32_t>(t.size()));
        Bytes(t.data(), t.size());
    }

private:
    std::ofstream& f_;
};

class SnapshotReader {
public:
    explicit SnapshotReader(std::ifstream& f) : f_(f) {}
    bool U32(uint32_t& v) { return static_cast<bool>(f_.read(reinterpret_cast<char*>(&v), 4)); }
    bool U64(uint64_t& v) { return static_cast<bool>(f_.read(reinterpret_cast<char*>(&v), 8)); }
    bool Bytes(void* p, size_t n) {
        return static_cast<bool>(f_.read(static_cast<char*>(p), static_cast<std::streamsize>(n)));
    }
    bool Text(std::string& t) {
        uint32_t n = 0;
        if (!U32(n) || n > 4096) return false;
        t.resize(n);
        return Bytes(t.data(), n);
    }

private:
    std::ifstream& f_;
};

}  // namespace

bool WriteSnapshot(const Snapshot& s, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    SnapshotWriter w(f);
    w.Bytes(kSnapshotMagic, 8);
    w.U32(static_cast<uint32_t>(s.marks.size()));
    w.Bytes(s.marks.data(), s.marks.size());
    w.U32(s.frame);
    w.U32(static_cast<uint32_t>(s.ranges.size()));
    for (size_t i = 0; i < s.ranges.size(); ++i) {
        const HashRange& r = s.ranges[i];
        w.Text(r.name);
        w.U32(r.begin);
        w.U32(r.end);
        const uint8_t filled = r.filled ? 1 : 0;
        w.Bytes(&filled, 1);
        w.U32(r.block);
        w.Bytes(s.bytes[i].data(), s.bytes[i].size());
    }
    w.U32(static_cast<uint32_t>(s.trail.size()));
    for (const FrameRegions& frame : s.trail) {
        w.U32(frame.frame);
        w.U32(static_cast<uint32_t>(frame.regions.size()));
        for (const RegionHash& region : frame.regions) {
            w.Text(region.region);
            w.U64(region.hash);
        }
    }
    f.close();
    return static_cast<bool>(f);
}

bool ReadSnapshot(const std::string& path, Snapshot& s) {
    std::ifstream f(path, std::ios::binary);
    SnapshotReader r(f);
    char magic[8];
    if (!r.Bytes(magic, 8)) return false;
    const bool v3 = std::memcmp(magic, kSnapshotMagic3, 8) == 0;
    if (!v3 && std::memcmp(magic, kSnapshotMagic, 8) != 0) return false;
    s = Snapshot{};
    uint32_t markCount = 0;
    if (!r.U32(markCount) || markCount > 256) return false;
    s.marks.resize(markCount);
    uint32_t count = 0;
    if (!r.Bytes(s.marks.data(), markCount) || (!v3 && !r.U32(s.frame)) || !r.U32(count) || count > (1u << 20))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        HashRange range;
        uint8_t filled = 0;
        if (!r.Text(range.name) || !r.U32(range.begin) || !r.U32(range.end) || range.end < range.begin ||
            range.end - range.begin > (1u << 28) || !r.Bytes(&filled, 1) || filled > 1 || (!v3 && !r.U32(range.block)))
            return false;
        range.filled = filled == 1;
        std::vector<uint8_t> bytes(range.end - range.begin);
        if (!r.Bytes(bytes.data(), bytes.size())) return false;
        s.ranges.push_back(std::move(range));
        s.bytes.push_back(std::move(bytes));
    }
    if (v3) return true;
    uint32_t frames = 0;
    if (!r.U32(frames) || frames > (1u << 16)) return false;
    for (uint32_t k = 0; k < frames; ++k) {
        FrameRegions frame;
        uint32_t regions = 0;
        if (!r.U32(frame.frame) || !r.U32(regions) || regions > (1u << 20)) return false;
        for (uint32_t i = 0; i < regions; ++i) {
            RegionHash region;
            if (!r.Text(region.region) || !r.U64(region.hash)) return false;
            frame.regions.push_back(std::move(region));
        }
        s.trail.push_back(std::move(frame));
    }
    return true;
}

namespace {

// Big-endian words read from a snapshot's bytes (0 where it holds none).
uint32_t SnapshotLoad(const Snapshot& s, GuestAddress address, uint32_t bytes) {
    for (size_t i = 0; i < s.ranges.size(); ++i) {
        const HashRange& r = s.ranges[i];
        if (address < r.begin || address + bytes > r.end) continue;
        uint32_t value = 0;
        for (uint32_t k = 0; k < bytes; ++k) value = (value << 8) | s.bytes[i][address - r.begin + k];
        return value;
    }
    return 0;
}

using WordLoad = std::function<uint32_t(GuestAddress, uint32_t)>;

// The field of a HUD piece of this kind that `offset` (from the node) falls in, or "".
std::string HudKindField(std::string_view kind, uint32_t offset) {
    using game::frontend::SpriteTask;
    const auto in = [offset](size_t at, size_t bytes) { return offset >= at && offset < at + bytes; };
    if (in(offsetof(SpriteTask, entry), sizeof(SpriteTask::entry))) return ", its sprite entry";
    const size_t kind0 = offsetof(SpriteTask, bar);
    if (kind == "bar") {
        using game::frontend::HealthBarState;
        if (in(kind0 + offsetof(HealthBarState, start), 4)) return ", its span's start";
        if (in(kind0 + offsetof(HealthBarState, end), 4)) return ", its span's end";
        if (in(kind0 + offsetof(HealthBarState, pieceState), 4)) return ", its piece state";
        if (in(kind0 + offsetof(HealthBarState, clock), 4)) return ", its piece clock";
    } else if (kind == "timer") {
        if (in(kind0 + offsetof(game::frontend::TimerState, value), 4)) return ", the time it shows";
    } else if (kind == "marker") {
        if (in(kind0 + offsetof(game::frontend::RoundMarker, state), 4)) return ", its marker state";
    } else if (kind == "hud") {
        using game::frontend::HudTask;
        if (in(offsetof(HudTask, markerSlots), sizeof(HudTask::markerSlots))) return ", its marker slots";
        if (in(offsetof(HudTask, winCount), sizeof(HudTask::winCount))) return ", its win counts";
        if (in(offsetof(HudTask, alpha), 4)) return ", its alpha";
        if (in(offsetof(HudTask, shown), 1)) return ", its shown byte";
    }
    return {};
}

// The piece of the fight HUD a task node is, by the HUD's own words (the HUD
// word, the piece pointers of its task, the pieces of its side panels), with
// the field `offset` falls in where the reports know it; "" for a node that
// is no piece of the HUD.
std::string HudPieceName(GuestAddress node, uint32_t offset, const WordLoad& load) {
    using game::frontend::HudTask;
    using game::frontend::SidePanel;
    const GuestAddress hud = load(game::frontend::kHudTaskPointerAddress, 4);
    if (hud == 0) return {};
    const auto word = [&](GuestAddress record, size_t field) {
        return load(record + static_cast<GuestAddress>(field), 4);
    };
    const auto named = [&](std::string what, std::string_view kind) { return what + HudKindField(kind, offset); };
    if (node == hud) return named("the HUD's task", "hud");
    if (node == word(hud, offsetof(HudTask, layerSprite))) return named("the HUD's layer", "");
    if (node == word(hud, offsetof(HudTask, timer))) return named("the HUD's timer", "timer");
    if (node == word(hud, offsetof(HudTask, historyRow))) return named("the HUD's history row", "");
    const GuestAddress parent = word(node, offsetof(game::framework::TaskHeader, parent));
    for (uint32_t side = 0; side < 2; ++side) {
        const std::string of = fmt::format("the HUD's side {} ", side + 1);
        const GuestAddress panel = word(hud, offsetof(HudTask, sidePanels) + 4 * side);
        if (panel != 0) {
            if (node == panel) return of + "panel";
            if (node == word(panel, offsetof(SidePanel, frame))) return named(of + "panel frame", "");
            if (node == word(panel, offsetof(SidePanel, bar))) return named(of + "life bar", "bar");
            if (node == word(panel, offsetof(SidePanel, pulse))) return named(of + "panel pulse", "");
            if (parent == panel) return named("a falling piece of " + of + "life bar", "bar");
        }
        if (node == word(hud, offsetof(HudTask, cornerSprites) + 4 * side)) return named(of + "portrait", "");
        for (uint32_t i = 0; i < 8; ++i)
            if (node == word(hud, offsetof(HudTask, markers) + 4 * (8 * side + i)))
                return named(of + fmt::format("win marker {}", i + 1), "marker");
    }
    if (parent == hud) return "a piece of the HUD";
    return {};
}

std::string NameIn(GuestAddress address, const std::function<uint32_t(GuestAddress, uint32_t)>& load) {
    for (int i = 0; i < 2; ++i) {
        const GuestAddress base = game::fight::GetFighterRecord(i).Address();
        if (address < base || address >= base + sizeof(game::fight::FighterRecord)) continue;
        const size_t offset = address - base;
        const FieldEntry* best = nullptr;
        for (const FieldEntry& e : kFighterFields)
            if (e.offset <= offset && (!best || e.offset >= best->offset)) best = &e;
        if (!best) return fmt::format("fighter record {} +0x{:X}", i, offset);
        const size_t within = offset - best->offset;
        if (within < best->size)
            return fmt::format("fighter record {} field {} (+0x{:X}, byte {} of {})", i, best->name, offset, within,
                               best->size);
        return fmt::format("fighter record {} +0x{:X} (after field {})", i, offset, best->name);
    }
    const GuestAddress pool = load(game::framework::kTaskPoolBlockWord, 4);
    if (pool != 0) {
        using game::framework::TaskNode;
        // The pool block: the manager's 416 bytes, then the nodes.
        const GuestAddress first = pool + sizeof(TaskNode);
        const GuestAddress end = first + game::main::kMainTaskNodeCount * sizeof(TaskNode);
        if (address >= pool && address < first) return fmt::format("task manager +0x{:X}", address - pool);
        if (address >= first && address < end) {
            const uint32_t index = (address - first) / sizeof(TaskNode);
            const uint32_t offset = (address - first) % sizeof(TaskNode);
            const GuestAddress node = first + index * sizeof(TaskNode);
            std::string where = offset >= kTaskWorkOffset ? fmt::format("work area +0x{:X}", offset - kTaskWorkOffset)
                                                          : fmt::format("+0x{:X}", offset);
            const std::string piece = HudPieceName(node, offset, load);
            return fmt::format("task node {} {} (priority {}, update routine {}, descriptor {}){}", index, where,
                               static_cast<int16_t>(load(node + offsetof(TaskHeader, priority), 2)),
                               RoutineName(load(node + offsetof(TaskHeader, wordB), 4)),
                               Hex(load(node + offsetof(TaskHeader, descriptor), 4)),
                               piece.empty() ? std::string() : ": " + piece);
        }
    }
    for (const NamedRecord& r : kNamedRecords)
        if (address >= r.begin && address < r.begin + r.size)
            return fmt::format("{} +0x{:X}", r.name, address - r.begin);
    return {};
}

}  // namespace

std::string NameOfAddress(GuestAddress address) {
    return NameIn(address, [](GuestAddress a, uint32_t bytes) {
        return bytes == 4 ? guest::Load32(a) : bytes == 2 ? guest::Load16(a) : guest::Load8(a);
    });
}

std::string DescribeFirstDifference(const Snapshot& a, const Snapshot& b) {
    const size_t n = std::min(a.ranges.size(), b.ranges.size());
    for (size_t i = 0; i < n; ++i) {
        const HashRange& ra = a.ranges[i];
        const HashRange& rb = b.ranges[i];
        if (ra.begin != rb.begin || ra.end != rb.end)
            return fmt::format(
                "the hashed regions differ: region {} is {} {}..{} in one run and {} {}..{} in the "
                "other (a heap block allocated, freed or sized differently)",
                i, ra.name, Hex(ra.begin), Hex(ra.end), rb.name, Hex(rb.begin), Hex(rb.end));
        const std::vector<uint8_t>& ba = a.bytes[i];
        const std::vector<uint8_t>& bb = b.bytes[i];
        size_t offset = 0;
        for (; offset < ba.size(); ++offset) {
            if (ba[offset] == bb[offset]) continue;
            // Bytes nobody wrote in either run are equal.
            if (ra.filled && rb.filled && IsMark(a.marks, ba[offset]) && IsMark(b.marks, bb[offset])) continue;
            break;
        }
        if (offset == ba.size()) continue;
        const GuestAddress at = ra.begin + static_cast<GuestAddress>(offset);
        std::string name = NameIn(at, [&a](GuestAddress w, uint32_t bytes) { return SnapshotLoad(a, w, bytes); });
        if (name.empty()) {
            if (ra.name == "heap block" || ra.name == "task pool")
                name = fmt::format("{} {} ({} bytes) +0x{:X}", ra.name, Hex(ra.begin), ra.end - ra.begin, offset);
            else name = fmt::format("{} at {}", ra.name, Hex(at));
        }
        return fmt::format("{} at {}: {:02X} against {:02X}", name, Hex(at), ba[offset], bb[offset]);
    }
    if (a.ranges.size() != b.ranges.size())
        return fmt::format(
            "the hashed regions differ: one run has {} regions, the other {} (a heap block allocated in "
            "one run only)",
            a.ranges.size(), b.ranges.size());
    return {};
}

namespace {

// The fighter record field that holds `address`, as the listing names it:
// its name, first byte and size; nothing outside the records' fields.
struct FieldSpan {
    std::string name;
    GuestAddress begin = 0;
    uint32_t size = 0;
};
std::optional<FieldSpan> FighterFieldAt(GuestAddress address) {
    for (int i = 0; i < 2; ++i) {
        const GuestAddress base = game::fight::GetFighterRecord(i).Address();
        if (address < base || address >= base + sizeof(game::fight::FighterRecord)) continue;
        const size_t offset = address - base;
        for (const FieldEntry& e : kFighterFields)
            if (e.offset <= offset && offset < e.offset + e.size)
                return FieldSpan{fmt::format("field {} (+0x{:X}, {} bytes)", e.name, e.offset, e.size),
                                 base + static_cast<GuestAddress>(e.offset), static_cast<uint32_t>(e.size)};
    }
    return std::nullopt;
}

// A run of differing bytes outside the named fields ends at a gap this long,
// or at this length.
constexpr size_t kSpanGap = 4;
constexpr size_t kSpanMost = 16;

std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) out += fmt::format("{}{:02X}", i && i % 4 == 0 ? " " : "", bytes[i]);
    return out;
}

// A range one snapshot has and the other has not.
FieldDifference OnlyInOne(const HashRange& r, bool inFirst) {
    FieldDifference d;
    d.region = RegionName(r);
    d.field = fmt::format("{}..{} ({} bytes)", Hex(r.begin), Hex(r.end), r.end - r.begin);
    d.address = r.begin;
    d.onlyInA = inFirst;
    d.onlyInB = !inFirst;
    return d;
}

}  // namespace

std::vector<FieldDifference> ListDifferences(const Snapshot& a, const Snapshot& b) {
    std::vector<FieldDifference> out;
    // Ranges are matched by place: a heap block made, freed or sized
    // differently in one run is a region of that run only.
    std::map<std::pair<GuestAddress, GuestAddress>, size_t> inB;
    for (size_t j = 0; j < b.ranges.size(); ++j) inB[{b.ranges[j].begin, b.ranges[j].end}] = j;
    std::vector<bool> matchedB(b.ranges.size(), false);
    const auto load = [&a](GuestAddress w, uint32_t bytes) { return SnapshotLoad(a, w, bytes); };
    for (size_t i = 0; i < a.ranges.size(); ++i) {
        const HashRange& ra = a.ranges[i];
        const auto found = inB.find({ra.begin, ra.end});
        if (found == inB.end()) {
            out.push_back(OnlyInOne(ra, true));
            continue;
        }
        matchedB[found->second] = true;
        const HashRange& rb = b.ranges[found->second];
        const std::vector<uint8_t>& ba = a.bytes[i];
        const std::vector<uint8_t>& bb = b.bytes[found->second];
        const auto differs = [&](size_t k) {
            if (ba[k] == bb[k]) return false;
            // Bytes nobody wrote in either run are equal.
            return !(ra.filled && rb.filled && IsMark(a.marks, ba[k]) && IsMark(b.marks, bb[k]));
        };
        for (size_t k = 0; k < ba.size(); ++k) {
            if (!differs(k)) continue;
            const GuestAddress at = ra.begin + static_cast<GuestAddress>(k);
            FieldDifference d;
            d.region = RegionName(ra);
            // A small field of a fighter record whole; elsewhere (and inside a
            // large field) the guest words around the differing bytes.
            const std::optional<FieldSpan> field = FighterFieldAt(at);
            size_t lo = 0, hi = ba.size();
            if (field) {
                lo = std::max(field->begin, ra.begin) - ra.begin;
                hi = std::min<size_t>(field->begin + field->size - ra.begin, ba.size());
            }
            size_t begin = lo, end = hi;
            if (!field || field->size > kSpanMost) {
                begin = std::max<size_t>(lo, (at & ~3u) >= ra.begin ? (at & ~3u) - ra.begin : 0);
                end = k + 1;
                for (size_t next = k + 1; next < hi && next < end + kSpanGap && next < begin + kSpanMost; ++next) {
                    if (!differs(next)) continue;
                    if (!field && FighterFieldAt(ra.begin + static_cast<GuestAddress>(next))) break;
                    end = next + 1;
                }
                end = std::min<size_t>(hi, ((ra.begin + end + 3) & ~size_t{3}) - ra.begin);
            }
            const GuestAddress from = ra.begin + static_cast<GuestAddress>(begin);
            if (field && field->size <= kSpanMost) {
                d.field = field->name;
            } else if (field) {
                d.field = fmt::format("{} +0x{:X} ({} bytes)", field->name, from - field->begin, end - begin);
            } else {
                // A place with no name of its own is said by its address alone (the line gives it).
                std::string name = NameIn(from, load);
                if (name.empty() && ra.block != 0) name = fmt::format("+0x{:X}", from - ra.block);
                d.field = name.empty() ? fmt::format("{} bytes", end - begin)
                                       : fmt::format("{} ({} bytes)", name, end - begin);
            }
            d.address = ra.begin + static_cast<GuestAddress>(begin);
            d.a.assign(ba.begin() + static_cast<std::ptrdiff_t>(begin), ba.begin() + static_cast<std::ptrdiff_t>(end));
            d.b.assign(bb.begin() + static_cast<std::ptrdiff_t>(begin), bb.begin() + static_cast<std::ptrdiff_t>(end));
            out.push_back(std::move(d));
            k = end - 1;
        }
    }
    for (size_t j = 0; j < b.ranges.size(); ++j)
        if (!matchedB[j]) out.push_back(OnlyInOne(b.ranges[j], false));
    return out;
}

std::string FormatDifferences(const Snapshot& a, const std::vector<FieldDifference>& differences, size_t perRegion,
                              size_t* leftOut) {
    if (leftOut) *leftOut = 0;
    if (differences.empty()) return "the snapshots are equal";
    // Regions in the order they first appear.
    std::vector<std::string> regions;
    for (const FieldDifference& d : differences)
        if (std::find(regions.begin(), regions.end(), d.region) == regions.end()) regions.push_back(d.region);
    std::string out = a.frame != 0 ? fmt::format("frame {}: ", a.frame) : std::string();
    out += fmt::format("{} differing place{} in {} region{}", differences.size(), differences.size() == 1 ? "" : "s",
                       regions.size(), regions.size() == 1 ? "" : "s");
    for (const std::string& region : regions) {
        out += fmt::format("\n{}:", region);
        size_t shown = 0, all = 0;
        for (const FieldDifference& d : differences) {
            if (d.region != region) continue;
            ++all;
            if (shown == perRegion) continue;
            ++shown;
            if (d.onlyInA || d.onlyInB) {
                out += fmt::format("\n  {}: only in the {} snapshot", d.field, d.onlyInA ? "first" : "second");
                continue;
            }
            out += fmt::format("\n  {} at {}: {} against {}", d.field, Hex(d.address), HexBytes(d.a), HexBytes(d.b));
        }
        if (all > shown) {
            out += fmt::format("\n  ... and {} more in this region", all - shown);
            if (leftOut) *leftOut += all - shown;
        }
    }
    return out;
}

}  // namespace matchrun
