// libFuzzer options: -max_len=4096
// A session search as a searching console lives it: the service's answer
// (any byte count, result count and pointers) and the hosts' quality probes
// (answered or not, any round trip, still pending or timed out) through the
// search state's three phases, then the records it kept shown as the lobby's
// search-result list for frames of random pad words (its rows, their latency
// bars, pip gauges, icons, names and ratings). A record is built only from an
// entry inside the answer, it keeps at most the host's entry with its name
// ended inside its bytes, a record whose probe was not answered is dropped,
// every probe result looked up is released once, each row's name is the
// host's terminated name, the list's cursor stays on its five rows and its
// selection on its entries, and nothing is left behind: the records, the
// buffers and every node are given back.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/lobby/search_results.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/online/session/session_search.h"
#include "game/online/session/session_states.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "standins/xapi/online.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kManager = 0x21000000;
constexpr GuestAddress kContext = 0x21010000;
constexpr GuestAddress kTaskBlock = 0x21100000;
constexpr uint32_t kTaskNodes = 160;
constexpr GuestAddress kQosEnd = 0x21300000;  // a page boundary: the probe result ends there
constexpr GuestAddress kText = 0x21310000;
constexpr GuestAddress kTextureData = 0x21320000;
constexpr uint32_t kListFrames = 24;

// The input of the current run.
const uint8_t* g_answer = nullptr;
uint32_t g_answerSize = 0;
uint32_t g_claimed = 0;
const uint8_t* g_probes = nullptr;  // 3 bytes a host: flags, round trip
bool g_pending = false;
uint32_t g_lookups = 0, g_releases = 0;
GuestAddress g_qos = 0;
uint32_t g_now = 0;
uint32_t g_heldTextures = 0;

void FakeSearch(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress,
                             GuestAddress, GuestAddress, GuestAddress>(
        c,
        [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress, GuestAddress sizeWord,
           GuestAddress results, GuestAddress) -> uint32_t {
            if (results == 0) {
                guest::Store32(sizeWord, g_claimed);
                return 122;
            }
            // The answer fills the room it was given; its pointers point into
            // it (or a little past) by their value modulo its size.
            const uint32_t bytes = guest::Load32(sizeWord);
            const uint32_t copied = std::min(bytes, g_answerSize);
            std::memcpy(guest::HostPtr(results), g_answer, copied);
            if (bytes >= 8) {
                const GuestAddress first = results + (guest::Load32(results + 4) % (bytes + 64) & ~3u);
                guest::Store32(results + 4, first);
                for (uint32_t i = 0; i < online::kSearchResultsMax; ++i) {
                    const GuestAddress entry = first + i * sizeof(online::SearchResultEntry);
                    if (entry < results || entry + sizeof(online::SearchResultEntry) > results + bytes) break;
                    for (uint32_t offset : {84u, 88u})
                        guest::Store32(entry + offset, results + (guest::Load32(entry + offset) % (bytes + 64) & ~3u));
                }
            }
            return 0;
        });
}

void FakeQosLookup(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<int32_t, uint32_t, uint32_t, GuestAddress, GuestAddress, GuestAddress, uint32_t,
                             GuestAddress, GuestAddress, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress>(
        c,
        [](uint32_t, uint32_t count, GuestAddress, GuestAddress, GuestAddress, uint32_t, GuestAddress, GuestAddress,
           uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress result) -> int32_t {
            Expect(count <= online::kSearchResultsMax && g_qos == 0);
            ++g_lookups;
            // The result ends at a page that faults when touched.
            const uint32_t bytes = 8 + 24 * count;
            g_qos = kQosEnd - bytes;
            std::memset(guest::HostPtr(g_qos), 0, bytes);
            guest::Store32(g_qos, count);
            guest::Store32(g_qos + 4, g_pending ? count : 0);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* p = g_probes + 3 * i;
                guest::Store8(g_qos + 8 + 24 * i, p[0]);
                guest::Store16(g_qos + 8 + 24 * i + 14, static_cast<uint16_t>(p[1] << 8 | p[2]));
            }
            guest::Store32(result, g_qos);
            return 0;
        });
}

void FakeQosRelease(GuestContext& c, uint8_t*) {
    Expect(static_cast<GuestAddress>(c.r4_31[0]) == g_qos && g_qos != 0);
    ++g_releases;
    g_qos = 0;
    c.r3 = 0;
}

void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }
void AnswerNow(GuestContext& c, uint8_t*) { c.r3 = g_now; }
void AnswerText(GuestContext& c, uint8_t*) { c.r3 = kText; }
void Ignore(GuestContext&, uint8_t*) {}

void FakeLoadTextures(GuestContext& c, uint8_t*) {
    const GuestAddress holder = platform::OperatorNew(sizeof(render::TextureSetHolder));
    if (holder != 0) {
        std::memset(guest::HostPtr(holder), 0, sizeof(render::TextureSetHolder));
        ++g_heldTextures;
    }
    c.r3 = holder;
}
void FakeReleaseTextures(GuestContext&, uint8_t*) { --g_heldTextures; }

// Every text a row is made with is terminated: the host's name inside its
// entry's 16 bytes, the others within a line.
void CheckText(GuestContext& c, uint8_t*) {
    const GuestAddress text = static_cast<GuestAddress>(c.r4_31[0]);
    Expect(text != 0);
    Expect(std::memchr(guest::HostPtr(text), 0, online::kPeerNameBytes) != nullptr);
}

GuestAddress RecordVector() { return kContext + offsetof(online::OnlineContext, recordsBegin); }

void CheckRecords() {
    GuestPtr<online::OnlineContext> c(kContext);
    Expect(c->recordsEnd >= c->recordsBegin);
    for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4) {
        GuestPtr<online::SessionRecord> record(guest::Load32(slot));
        if (!record) continue;
        Expect(online::PeerCount(*record) <= 1);
        if (record->host != 0u) {
            GuestPtr<online::PeerEntry> host(record->host);
            Expect(std::memchr(host->name, 0, online::kPeerNameBytes) != nullptr);
        }
    }
}

struct World : fuzz::GuestWorld {
    GuestPtr<framework::TaskManager> manager;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("online");
        fuzz::SilenceLogCategory("guest");
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::XSessionSearch), &FakeSearch);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::XGetOverlappedResult), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::GetTickCount), &AnswerNow);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::NetDll_XNetQosLookup), &FakeQosLookup);
        ReplaceRoutine(GUEST_ADDRESS_OF(xapi::NetDll_XNetQosRelease), &FakeQosRelease);
        ReplaceRoutine(GUEST_ADDRESS_OF(online::BroadcastSearchResults), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(online::ShowGamerCardForPlayer), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::DrawScreenHeaderAndPrompts), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::CreateArrowPair), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SetIconPairVisible), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &AnswerText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InitTextSpriteParams), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), &CheckText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::DestroyTextSprite), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugTextExtentCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DebugPrintAtCounted), &Ignore);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &FakeLoadTextures);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &FakeReleaseTextures);
        std::memcpy(guest::HostPtr(kText), "TEXT", 5);
        std::memcpy(guest::HostPtr(0x8200E2C0), "%d", 3);  // the rating's number format
        auto place = [](GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end) {
            guest::Store32(at, start);
            guest::Store32(at + 4, update);
            guest::Store32(at + 8, end);
            guest::Store32(at + 12, 0);
        };
        place(image::kSearchResultListDescriptor, GUEST_ADDRESS_OF(frontend::StartSearchResultList),
              GUEST_ADDRESS_OF(frontend::UpdateSearchResultList), GUEST_ADDRESS_OF(frontend::EndSearchResultList));
        place(image::kSearchResultRowDescriptor, GUEST_ADDRESS_OF(frontend::StartSearchResultRow),
              GUEST_ADDRESS_OF(frontend::UpdateSearchResultRow), GUEST_ADDRESS_OF(frontend::EndSearchResultRow));
        fuzz::ProtectGuestPage(kQosEnd, true);
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        std::memset(guest::HostPtr(kManager), 0, sizeof(online::OnlineManager));
        std::memset(guest::HostPtr(kContext), 0, sizeof(online::OnlineContext));
        GuestPtr<online::OnlineManager> m(kManager);
        m->status = 1;
        m->ringMask = online::kEventRingMask;
        m->overrideUser = online::kNoOverrideUser;
        m->context = kContext;
        GuestPtr<online::OnlineContext> c(kContext);
        c->manager = kManager;
        c->handle = -1;
        guest::Store32(online::kOnlineManagerWord, kManager);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    // Input: a byte of the search (bit 0: a list search, else a quick match;
    // bit 1 ranked; bits 2-3 the rating rule; bit 4 the search flag; bit 5
    // the probes still pending at the first look; bit 6 the wait over at
    // once), the rating (4 bytes), the answer's byte count (2 bytes, 0: the
    // input's own), ten probe answers (3 bytes each: flags, round trip), four
    // pad words for the list, then the answer.
    constexpr size_t kHeader = 1 + 4 + 2 + 30 + 16;
    if (size < kHeader) return 0;
    world->Reset();
    const uint8_t how = data[0];
    const int32_t rating = static_cast<int32_t>(fuzz::InputWord(data + 1));
    const uint32_t claimed = uint32_t(data[5]) << 8 | data[6];
    g_probes = data + 7;
    const uint8_t* pads = data + 37;
    g_answer = data + kHeader;
    g_answerSize = static_cast<uint32_t>(size - kHeader);
    g_claimed = claimed != 0 ? claimed : g_answerSize;
    g_pending = (how & 0x20) != 0;
    g_lookups = g_releases = 0;
    g_qos = 0;
    g_now = 50000;

    using namespace game::online;
    GuestPtr<OnlineContext> c(kContext);
    c->state = 2;
    c->kind = (how & 1) ? 3u : 1u;
    c->searchRanked = (how & 2) ? 1u : 0u;
    c->searchRating = rating;
    c->searchRule = (how >> 2) & 3;
    c->searchFlag = (how >> 4) & 1;
    c->qosResult = kContext + offsetof(OnlineContext, qosZero);
    const bool list = c->kind == 3u;
    // Phase 0 asks, phase 1 takes the answer, phase 2 the probes (polled
    // while they are pending, until the wait is over).
    RunSearchState(kContext);
    c->asyncStatus = 0;
    for (int step = 0; step < 4 && c->phase != 0; ++step) {
        if (step == 2 || (how & 0x40)) g_now += 100000;
        RunSearchState(kContext);
        CheckRecords();
    }
    Expect(c->phase == 0 || c->state != 2);
    Expect(g_releases == g_lookups);
    if (list)
        for (GuestAddress slot = c->recordsBegin; slot < c->recordsEnd; slot += 4)
            Expect(GuestPtr<SessionRecord>(guest::Load32(slot))->roundTrip >= 1);

    // The records shown as the search-result list.
    using framework::TaskNode;
    GuestPtr<TaskNode> root = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    framework::Scheduler()->current = root;
    GuestPtr<TaskNode> node = framework::SpawnTask(root, 0, 0, 0, 0, 0, 0);
    const GuestAddress listNode =
        frontend::CreateSearchResultList(node.Address(), how >> 7, kTextureData, RecordVector(), g_answerSize);
    GuestPtr<frontend::SearchResultList> l(listNode);
    const uint32_t entries = (l->entriesEnd - l->entriesBegin) / 4;
    const GuestAddress padWords =
        input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) + 4 + 136 * ((how >> 7) & 3);
    for (uint32_t frame = 0; frame < kListFrames; ++frame) {
        const uint32_t word =
            fuzz::InputWord(pads + 4 * (frame % 4)) & ~0x4020u;  // not the choice that leaves the lobby
        guest::Store32(padWords, word);
        guest::Store32(padWords + 8, word);
        framework::RunTaskList(world->manager);
        framework::Scheduler()->current = root;
        Expect(int32_t(l->cursor) >= 0 && int32_t(l->cursor) <= 4);
        Expect(entries == 0 || (int32_t(l->selected) >= 0 && uint32_t(int32_t(l->selected)) < entries));
        for (uint32_t i = 0; i < 5; ++i) {
            if (l->rows[i] == 0u) continue;
            GuestPtr<frontend::SearchResultRow> row(l->rows[i]);
            Expect(row->barCount <= 5u);
        }
    }
    guest::Store32(padWords, 0);
    guest::Store32(padWords + 8, 0);
    const GuestAddress copy = l->entriesBegin;
    root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    Expect(g_heldTextures == 0);
    if (copy != 0) platform::OperatorDelete(copy);
    framework::Scheduler()->current = nullptr;
    ClearSessionRecords(kContext);
    if (c->searchBuffer != 0u) platform::OperatorDelete(c->searchBuffer);
    c->searchBuffer = 0;
    if (c->recordsBegin != 0u) platform::OperatorDelete(c->recordsBegin);
    return 0;
}
