// The fixture game's online menus (online_menu_files.h says what each piece
// is for). The operation kinds' classes name the lobby's routines by their
// console addresses; every kind's start routine is the operation's reset
// with step result 1 (the routine a kind also completes with when it runs
// its operation again), which puts a fresh task in its operation mode.
#include "tools/fixture_game/online_menu_files.h"

#include <cstddef>
#include <string>

#include "game/frontend/hub/menu_hub.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "tools/fixture_game/select_files.h"

namespace fixture {

namespace {

using ::game::frontend::MenuHubAction;
using ::game::frontend::MenuHubEntry;

// The outcome wait's routines.
constexpr uint32_t kLaunchOnlineOperation = 0x821925A8, kUpdateOutcomeWait = 0x82191D20;
// The operation tasks' routines: the start (reset, step result 1), the task
// updates and ends, and the kinds' begin, per-frame and complete routines.
constexpr uint32_t kStartOperation = 0x82193C00;
constexpr uint32_t kUpdateOperation = 0x82193C30, kUpdateWatchingInvite = 0x82193A28;
constexpr uint32_t kEndOperation = 0x821937D8, kEndBrowse = 0x82194148;
constexpr uint32_t kBeginQuickMatch = 0x82193A78, kBeginQuickMatchDefault = 0x82193C38, kBeginHost = 0x82193E58,
                   kBeginInviteJoin = 0x82194040, kBeginListOrJoin = 0x821941A0;
constexpr uint32_t kPollCancelKeep = 0x82193738, kPollCancel = 0x82193B58, kPollCancelUnlessListShown = 0x82193D38,
                   kPollInviteFriends = 0x82193F40;
constexpr uint32_t kCompleteWithResult4 = 0x821940E8, kCompleteBrowse = 0x821942C8, kCompleteToScreenA = 0x821939B8;
// The operation listener's routines, by slot.
constexpr uint32_t kDeleteFromListener = 0x82192548, kOnOperationEvent = 0x82193818, kBeginMatchSetup = 0x821938A0,
                   kOnOperationStarted = 0x821939A8, kOnResultsReady = 0x82194528, kOnMatchSetupMessage = 0x821935D0;
// The player's card's task routines (the hub shows it over an online entry):
// the start marker, the labels drawn each frame, the end that frees its
// texture set and text sprites.
constexpr uint32_t kMarkCardStarted = 0x821955C8, kDrawCardLabels = 0x821955D8, kEndPlayerStatsCard = 0x821960F8;
// The wait captions' and the prompt panel's frame routines.
constexpr uint32_t kUpdateWaitCaption = 0x821996C0, kUpdatePromptPanel = 0x82199938;

// A kind's class: the task routines, then the begin (slot 5), per-frame (6)
// and complete (7) routines.
struct KindClass {
    int32_t kind;
    uint32_t table;
    uint32_t name;
    const char* spawnName;
    uint32_t update, end, begin, perFrame, complete;
    const char* role;
};
constexpr KindClass kKindClasses[] = {
    {kRankedMatchKind, ::game::image::kOnlineKind17Table, ::game::image::kOnlineKind17Name, "OPRANK", kUpdateOperation,
     kEndOperation, kBeginQuickMatch, kPollCancel, kCompleteToScreenA,
     "the ranked quick match (the search with the player's rating, a cancel ends it; its end opens the ranked "
     "match's page, page 31, and marks the match as one that counts for the statistics)"},
    {kQuickMatchKind, ::game::image::kOnlineKind18Table, ::game::image::kOnlineKind18Name, "OPQUICK", kUpdateOperation,
     kEndOperation, kBeginQuickMatchDefault, kPollCancel, kCompleteWithResult4, "the quick match (a cancel ends it)"},
    {kSessionListKind, ::game::image::kOnlineKind19Table, ::game::image::kOnlineKind19Name, "OPLIST", kUpdateOperation,
     kEndBrowse, kBeginListOrJoin, kPollCancelUnlessListShown, kCompleteBrowse,
     "the session list and the join of a listed session"},
    {kHostKind, ::game::image::kOnlineKind20Table, ::game::image::kOnlineKind20Name, "OPHOST", kUpdateWatchingInvite,
     kEndOperation, kBeginHost, kPollInviteFriends, kCompleteWithResult4,
     "hosting (the invitation prompt while it waits)"},
    {kInvitationKind, ::game::image::kOnlineKind22Table, ::game::image::kOnlineKind22Name, "OPJOIN", kUpdateOperation,
     kEndOperation, kBeginInviteJoin, kPollCancelKeep, kCompleteWithResult4, "the join of an accepted invitation"},
    {kResumedJoinKind, ::game::image::kOnlineKind23Table, 0, nullptr, kUpdateOperation, kEndBrowse, kBeginInviteJoin,
     kPollCancelKeep, kCompleteWithResult4,
     "the join the hub resumes after an online notice (its end clears the join bytes)"},
};

// The wait panels' place and size. (The prompt panel's line heights are
// values other screens read as well: they stay as the image has them.)
constexpr float kPanelX = 640.0f, kPanelY = 360.0f, kPanelWidth = 640.0f, kPanelHeight = 180.0f;

void PutTaskClass(FixtureGame& game, uint32_t at, uint32_t start, uint32_t update, uint32_t end) {
    game.Put32(at + 0, start);
    game.Put32(at + 4, update);
    game.Put32(at + 8, end);
    game.Put32(at + 12, 0);
}

// The online sub-list: an entry for each operation, then the end entry.
Bytes OnlineList() {
    Bytes list(static_cast<size_t>(kOnlineMenuEntryCount + 1) * sizeof(MenuHubEntry), 0);
    for (int i = 0; i < kOnlineMenuEntryCount; ++i) {
        const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(i);
        SetBe32(list, at + offsetof(MenuHubEntry, text), kOnlineEntryLabelBase + static_cast<uint32_t>(i));
        SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kOnlineMenuEntries[i].action));
        SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
    }
    return list;
}

}  // namespace

void PutOnlineListZeroEntry(Bytes& list) {
    const size_t at = sizeof(MenuHubEntry) * static_cast<size_t>(kOnlineListZeroEntry);
    if (list.size() < at + 2 * sizeof(MenuHubEntry)) list.resize(at + 2 * sizeof(MenuHubEntry), 0);
    SetBe32(list, at + offsetof(MenuHubEntry, text), kOnlineLabel);
    SetBe16(list, at + offsetof(MenuHubEntry, action), static_cast<uint16_t>(kOnlineList));
    SetBe32(list, at + offsetof(MenuHubEntry, available), kEntryAlwaysOpen);
}

void PutOnlineActions(Bytes& table) {
    for (const OnlineMenuEntry& e : kOnlineMenuEntries) {
        const size_t at = sizeof(MenuHubAction) * static_cast<size_t>(e.action);
        if (table.size() < at + sizeof(MenuHubAction)) table.resize(at + sizeof(MenuHubAction), 0);
        SetBe16(table, at + offsetof(MenuHubAction, kind), static_cast<uint16_t>(::game::flow::kGameModeOnline));
        SetBe16(table, at + offsetof(MenuHubAction, modeArgument), 0);
        SetBe32(table, at + offsetof(MenuHubAction, variable), kCourseWordAddress);
        SetBe32(table, at + offsetof(MenuHubAction, value), static_cast<uint32_t>(e.kind));
        SetBe16(table, at + offsetof(MenuHubAction, mode), 0);
        SetBe16(table, at + offsetof(MenuHubAction, unlockSlot), 0xFFFF);
    }
}

const std::vector<NamedText>& OnlineMenuTexts() {
    static const std::vector<NamedText> texts = [] {
        std::vector<NamedText> t;
        t.push_back({kOnlineLabel, "ONLINE"});
        for (int i = 0; i < kOnlineMenuEntryCount; ++i)
            t.push_back({kOnlineEntryLabelBase + static_cast<uint32_t>(i), kOnlineMenuEntries[i].label});
        const std::vector<NamedText> more = {
            // The operations' titles (the ranked match's is the first board's
            // title, "FIGHTS"; the leaderboards' the browser's caption).
            {0x010000FC, "QUICK MATCH"},
            {0x010000FD, "FIND A MATCH"},
            {0x0F00004F, "HOST A MATCH"},
            {0x01000108, "JOIN A FRIEND"},
            // The wait captions (searching, connecting, signing in) and the
            // prompt panel's line (an operation that found nothing or waited
            // too long asks for a confirm).
            {0x0F000014, "SEARCHING"},
            {0x100000B6, "CONNECTING"},
            {0x10000066, "SIGNING IN"},
            {0x0F000015, "NO MATCH WAS FOUND"},
            // The operations' prompts: cancel, and the host's invitation key.
            {0x0F00003E, "CANCEL"},
            {0x0F00003B, "INVITE A FRIEND"},
            {0x0F000050, "INVITE A PLAYER"},
            // The online notices, by number (the others stay the table's
            // made-up texts): 1 and those past the table share one.
            {0x10000039, "THE ONLINE OPERATION ENDED"},
            {0x10000033, "THE ONLINE SESSION ENDED"},
            {0x100000BF, "YOU INVITED YOURSELF"},
            {0x100000A4, "THE CONNECTION WAS LOST"},
            {0x10000041, "THE SESSION IS FULL OR GONE"},
            {0x1000006A, "THE SESSION COULD NOT BE MADE"},
            {0x100000B7, "THE JOIN WAS REFUSED"},
            {0x1000006C, "THE OTHER PLAYER LEFT"},
            {0x10000080, "YOUR RESULT WAS RECORDED"},
            {0x10000081, "YOUR RESULT WAS RECORDED AGAIN"},
            // The player's card's labels (its heading is the boards' POINTS).
            {0x0F000047, "WINS"},
            {0x0F000048, "LOSSES"},
        };
        t.insert(t.end(), more.begin(), more.end());
        return t;
    }();
    return texts;
}

void AddOnlineMenuFiles(FixtureGame& game) {
    using namespace ::game::image;
    const uint32_t list = game.Place(OnlineList());
    game.Put32(::game::frontend::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(kOnlineList), list);
    std::string entries;
    for (const OnlineMenuEntry& e : kOnlineMenuEntries)
        entries += (entries.empty() ? "" : "; ") + std::string(e.label) + " action " + std::to_string(e.action) +
                   " -> kind " + std::to_string(e.kind) + " (" + e.role + ")";
    game.Note("image: the hub's list 0 ONLINE entry (slot " + std::to_string(kOnlineListZeroEntry) +
              ", always open, action " + std::to_string(kOnlineList) +
              ": the online sub-list and the sign-in) and the online sub-list " + std::to_string(kOnlineList) + " (" +
              std::to_string(kOnlineMenuEntryCount) +
              " entries, always open; each record is of the online game mode and sets GameState::word24 to its "
              "operation kind, then the hub opens the outcome wait): " +
              entries);

    // The outcome wait: its start routine launches the operation of the kind word.
    PutTaskClass(game, kOutcomeWaitDescriptor, kLaunchOnlineOperation, kUpdateOutcomeWait, 0);

    // The kinds' classes and spawn names.
    std::string kinds;
    for (const KindClass& k : kKindClasses) {
        PutTaskClass(game, k.table, kStartOperation, k.update, k.end);
        game.Put32(k.table + 16, 0);
        game.Put32(k.table + 20, k.begin);
        game.Put32(k.table + 24, k.perFrame);
        game.Put32(k.table + 28, k.complete);
        if (k.spawnName != nullptr) game.PutText(k.name, k.spawnName);
        kinds += (kinds.empty() ? "" : "; ") + std::to_string(k.kind) + " " + k.role;
    }
    game.PutText(kOnlineKind21Name, "BROWSER");
    game.Note(
        "image: the outcome wait's task class (start: the operation launcher; update: the outcome wait) and "
        "the operation kinds' task classes (start: the reset with step result 1; then the kind's update and "
        "end, begin, per-frame and complete routines) with their spawn names: " +
        kinds);

    // The operation listener's class, by slot; the slots the operations do
    // not use take the calls and do nothing.
    const uint32_t ignore = PlaceholderAddress("game::online::IgnoreListenerCall");
    const uint32_t slots[10] = {kDeleteFromListener,
                                kOnOperationEvent,
                                ignore,
                                kBeginMatchSetup,
                                kOnOperationStarted,
                                kOnResultsReady,
                                kOnOperationStarted,
                                PlaceholderAddress("game::frontend::OnOperationPeerLost"),
                                ignore,
                                kOnMatchSetupMessage};
    for (uint32_t s = 0; s < 10; ++s) game.Put32(kOperationListenerVtable + 4 * s, slots[s]);
    game.Note(
        "image: the operation listener's class: 0 its deleting destructor, 1 the online events, 3 the match "
        "set-up, 4 and 6 the operation started, 5 the search results, 7 a lost peer, 9 the match set-up "
        "messages; 2 and 8 ignore the call");

    // The wait captions and the prompt panel: their classes, the panel's
    // place and size, and the formats (the caption's three phases end in
    // no, one and two dots).
    PutTaskClass(game, kWaitCaptionDescriptor, 0, kUpdateWaitCaption, 0);
    PutTaskClass(game, kPromptPanelDescriptor, 0, kUpdatePromptPanel, 0);
    game.PutFloat(::game::image::kPanelX, kPanelX);
    game.PutFloat(::game::image::kPanelY, kPanelY);
    game.PutFloat(kPanelWidth_1119C, kPanelWidth);
    game.PutFloat(kPanelHeight_111A0, kPanelHeight);
    game.PutText(kWaitSuffixFormat0, "%s");
    game.PutText(kWaitSuffixFormat1, "%s.");
    game.PutText(kWaitSuffixFormat2, "%s..");
    game.PutText(kCaptionFormat_111D0, "%s");
    game.PutText(kPromptFormat_11218, "%s");
    game.PutText(kSecondLineFormat, "%s");
    // The player's card: its task class and the format of its numbers.
    PutTaskClass(game, kPlayerStatsCardDescriptor, kMarkCardStarted, kDrawCardLabels, kEndPlayerStatsCard);
    game.PutText(::game::image::kNumberFormat, "%d");
    game.Note("image: the wait captions' and the prompt panel's task classes (update), the panel's place (" +
              std::to_string(static_cast<int>(kPanelX)) + ", " + std::to_string(static_cast<int>(kPanelY)) +
              ") and size and the captions' formats (three phases: no, one, two dots); the player's card's task "
              "class (start, the labels, end) and its number format; the online menus' labels, the operations' titles, "
              "captions and prompts, and the online "
              "notices' texts (main text file)");
}

}  // namespace fixture
