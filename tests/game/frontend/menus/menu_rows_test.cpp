// The menu frame: cursor movement over a page's rows and every row kind's
// action, driven frame by frame through the task list.
#include <limits>

#include "game/frontend/menus/object_lists.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/fighter_record.h"
#include "game/text/text_lines.h"
#include "menu_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class MenuRowsTest : public MenuTest {
protected:
    // Opens `page` and runs the frame that makes it active.
    void Show(GuestPtr<ScreenDescriptor> page) {
        id_ = Open(page);
        Frame();
        Sounds();
    }
    int32_t Cursor() const { return WorkOfId(id_)->cursor; }
    void SetCursor(int32_t row) { WorkOfId(id_)->cursor = row; }
    int32_t id_ = -1;
};

GuestAddress Spinner(GuestPtr<MenuSpinnerItem> s, GuestAddress variable, int32_t lo, int32_t hi, int32_t shown,
                     uint32_t clamp) {
    s->variable = variable;
    s->lowest = lo;
    s->highest = hi;
    s->shown = shown;
    s->step = 1;
    s->clamp = clamp;
    return s.Address();
}

TEST_F(MenuRowsTest, PreviousAndNextInOneFrameMoveToTheNextRowWithTwoSounds) {
    Show(Page({{kRowBack, Item<MenuBackItem>().Address()},
               {kRowBack, Item<MenuBackItem>().Address()},
               {kRowBack, Item<MenuBackItem>().Address()}}));
    SetCursor(1);
    Frame(kMenuPrevious | kMenuNext);
    EXPECT_EQ(Cursor(), 2);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundCursorMoved, kSoundCursorMoved}));
    EXPECT_EQ(Screens()->cursorRow, 2);
}

TEST_F(MenuRowsTest, ACursorAtEitherEndOfTheIntegersStepsIntoThePage) {
    struct Case {
        int32_t from;
        uint32_t keys;
        int32_t to;
    } cases[] = {{std::numeric_limits<int32_t>::max(), kMenuNext, 0},
                 {std::numeric_limits<int32_t>::min(), kMenuPrevious, 2}};
    for (const Case& c : cases) {
        Show(Page({{kRowBack, Item<MenuBackItem>().Address()},
                   {kRowBack, Item<MenuBackItem>().Address()},
                   {kRowBack, Item<MenuBackItem>().Address()}}));
        SetCursor(c.from);
        Frame(c.keys);
        EXPECT_EQ(Cursor(), c.to) << c.from;
    }
}

TEST_F(MenuRowsTest, HoldingDecreaseOrIncreaseFreezesTheCursor) {
    Show(Page({{kRowBack, Item<MenuBackItem>().Address()}, {kRowBack, Item<MenuBackItem>().Address()}}));
    for (uint32_t held : {kMenuIncrease, kMenuDecrease}) {
        Frame(kMenuNext, held);
        EXPECT_EQ(Cursor(), 0);
    }
    EXPECT_TRUE(Sounds().empty());
    // A silent page moves without the sound.
    GuestPtr<ScreenDescriptor> silent =
        Page({{kRowBack, Item<MenuBackItem>().Address()}, {kRowBack, Item<MenuBackItem>().Address()}}, kPageSilent);
    Show(silent);
    Frame(kMenuNext);
    EXPECT_EQ(Cursor(), 1);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(MenuRowsTest, TheCursorSkipsUnselectableAndUnavailableRows) {
    GuestAddress back = Item<MenuBackItem>().Address();
    struct Case {
        const char* name;
        uint32_t pressed;
        uint32_t noWrap;
        int32_t from, to;
    } cases[] = {
        {"next over a heading, a screen-text row and a spacer", kMenuNext, 0, 0, 4},
        {"next over an unavailable row", kMenuNext, 0, 4, 6},
        {"next from the last row wraps to the first selectable one", kMenuNext, 0, 6, 0},
        {"no-wrap stays on the last row", kMenuNext, 1, 6, 6},
        {"previous from the first row wraps to the last", kMenuPrevious, 0, 0, 6},
        {"previous over unselectable rows", kMenuPrevious, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestAddress spacer = Alloc(4);
        StoreFloat(spacer, 0.0f);
        Show(Page({{kRowBack, back},
                   {kRowHeading2},
                   {kRowScreenText},
                   {kRowSpacer, spacer},
                   {kRowBack, back},
                   {kRowBack, back, 0, 0},
                   {kRowBack, back}}));
        WorkOfId(id_)->noWrap = c.noWrap;
        SetCursor(c.from);
        Frame(c.pressed);
        EXPECT_EQ(Cursor(), c.to);
    }
}

TEST_F(MenuRowsTest, CodeSixRowsAreUnavailableForThreeCharacters) {
    GuestAddress back = Item<MenuBackItem>().Address();
    flow::GetGameState()->opener = 0;
    for (int16_t character : {29, 30, 31, 32, 33}) {
        fight::GetFighterRecord(0)->colourA = character;
        bool excluded = character >= 30 && character <= 32;
        EXPECT_EQ(FilterEntryForCharacter(6), excluded ? 0u : 6u) << character;
        EXPECT_EQ(FilterEntryForCharacter(5), 5u);
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        Show(Page({{kRowBack, back}, {kRowBack, back, 0, 6}, {kRowBack, back}}));
        Frame(kMenuNext);
        EXPECT_EQ(Cursor(), excluded ? 2 : 1) << character;
    }
}

TEST_F(MenuRowsTest, APageWithoutAvailableRowsEndsItsSearchAndRunsNoRow) {
    constexpr GuestAddress kRoutine = 0x82FF0300;
    FakeRoutine<void()> routine(kRoutine);
    GuestPtr<MenuCommandItem> c = Item<MenuCommandItem>();
    c->routine = kRoutine;
    Show(Page({{kRowCommand, c.Address(), 0, 0}, {kRowCommand, c.Address(), 0, 0}}));
    Frame(kMenuConfirm | kMenuNext);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(routine.callCount(), 0u);
    // A page of no rows: a move up leaves the cursor at 0.
    Show(Page({}));
    Frame(kMenuPrevious);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(WorkOfId(id_)->cursorKind, kRowEnd);
}

TEST_F(MenuRowsTest, SpinnerStepsWrapsAndClamps) {
    struct Case {
        int32_t shown;
        uint32_t clamp, pressed, held;
        int32_t after;
    } cases[] = {
        {5, 0, kMenuIncrease, 0, 6},
        {9, 0, kMenuIncrease, 0, 0},
        {9, 1, kMenuIncrease, 0, 9},
        {0, 0, kMenuDecrease, 0, 9},
        {0, 1, kMenuDecrease, 0, 0},
        {5, 0, kMenuIncrease, kMenuTimesTen, 0},
        {5, 1, kMenuIncrease, kMenuTimesTen, 9},
        {5, 1, kMenuDecrease, kMenuTimesTen, 0},
        {5, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        GuestAddress variable = Variable(1234);
        Show(Page({{kRowSpinner, Spinner(Item<MenuSpinnerItem>(), variable, 0, 9, c.shown, c.clamp)}}));
        Frame(c.pressed, c.held);
        EXPECT_EQ(static_cast<int32_t>(Load32(variable)), c.after) << c.shown << " " << c.pressed << " " << c.held;
    }
}

TEST_F(MenuRowsTest, SwitchTogglesAndStoresByType) {
    struct Case {
        uint32_t type;
        uint32_t before;  // the variable's first word
        uint32_t after;
    } cases[] = {
        {0, 0x00AABBCC, 0x01AABBCC}, {1, 0x00AABBCC, 0x01AABBCC}, {2, 0x0000BBCC, 0x0001BBCC},
        {3, 0x0000BBCC, 0x0001BBCC}, {4, 0x00000000, 0x00000001}, {5, 0x00000000, 0x00000001},
        {6, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        GuestAddress variable = Variable(c.before);
        GuestPtr<MenuValueItem> v = Item<MenuValueItem>();
        v->variable = variable;
        v->type = c.type;
        Show(Page({{kRowSwitch, v.Address()}}));
        Frame(kMenuIncrease);
        EXPECT_EQ(Load32(variable), c.after) << c.type;
        Frame(kMenuDecrease);
        EXPECT_EQ(v->shown, 0) << "toggles back";
    }
}

TEST_F(MenuRowsTest, OptionItemsWithATable) {
    GuestAddress table = Alloc(16);
    for (uint32_t i = 0; i < 4; ++i) Store32(table + 4 * i, 10 * (i + 1));  // 10, 20, 30, 40
    struct Case {
        const char* name;
        uint32_t variable;
        uint32_t flags;
        int32_t current, noWrap;
        uint32_t pressed;
        uint32_t stored;
        int32_t index;
    } cases[] = {
        {"step right", 20, 0, 1, 0, kMenuIncrease, 30, 2},
        {"wrap right", 40, 0, 3, 0, kMenuIncrease, 10, 0},
        {"clamp right", 40, 0, 3, 1, kMenuIncrease, 40, 3},
        {"wrap left", 10, 0, 0, 0, kMenuDecrease, 40, 3},
        {"taken from the variable", 30, 0x8, 0, 0, 0, 30, 2},
        {"a value absent from the table shows option 0", 33, 0x8, 2, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestAddress variable = Variable(c.variable);
        GuestPtr<MenuOptionItem> o = Item<MenuOptionItem>();
        o->variable = variable;
        o->type = 4;
        o->count = 4;
        o->optionText = TextOf(1);
        o->optionTable = table;
        o->current = c.current;
        o->noWrap = c.noWrap;
        o->flags = c.flags;
        Show(Page({{kRowOption, o.Address()}}));
        Frame(c.pressed);
        EXPECT_EQ(Load32(variable), c.stored);
        EXPECT_EQ(o->current, c.index);
    }
}

TEST_F(MenuRowsTest, CompactAndFloatItems) {
    // Compact: the value itself, bounded by +4 and +8.
    GuestAddress variable = Variable(0);
    GuestPtr<MenuOptionItem> compact = Item<MenuOptionItem>();
    compact->variable = variable;
    compact->type = 3;
    compact->flags = 0x80;
    compact->lowest = -2;
    compact->count = 5;
    compact->current = 5;
    compact->defaultValue = 5;  // the open resets the value to its default
    Show(Page({{kRowOption, compact.Address()}}));
    Frame(kMenuIncrease);
    EXPECT_EQ(static_cast<int16_t>(Load16(variable)), -2) << "wraps to the lowest";
    Frame(kMenuDecrease);
    EXPECT_EQ(static_cast<int16_t>(Load16(variable)), 5);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundValueChanged, kSoundValueChanged}));

    // Float with the accelerated step: the multiplier doubles while x10 and
    // a direction are held, up to its limit, and falls back at once.
    GuestAddress f = Variable(0);
    GuestPtr<MenuOptionItem> o = Item<MenuOptionItem>();
    o->variable = f;
    o->type = 8;
    o->flags = 0x10;
    o->repeat = 1;
    o->lowestFloat = -1000.0f;
    o->highestFloat = 1000.0f;
    o->stepFloat = 1.0f;
    o->multiplier = 1.0f;
    Show(Page({{kRowOption, o.Address()}}));
    std::vector<float> values, multipliers;
    for (int i = 0; i < 5; ++i) {
        Store32(pad_ + 8, kMenuIncrease);
        Frame(0, kMenuTimesTen | kMenuIncrease, kMenuIncrease);
        values.push_back(LoadFloat(f));
        multipliers.push_back(o->multiplier);
    }
    EXPECT_EQ(multipliers, (std::vector<float>{2.0f, 4.0f, 8.0f, 8.0f, 8.0f}));
    EXPECT_EQ(values, (std::vector<float>{2.0f, 6.0f, 14.0f, 22.0f, 30.0f}));
    Store32(pad_ + 8, 0);
    Frame(0, kMenuIncrease, kMenuIncrease);
    EXPECT_EQ(o->multiplier, 1.0f);
    EXPECT_EQ(LoadFloat(f), 31.0f);
    // Without the repeat flag x10 steps by the large step; past the highest it wraps.
    o->repeat = 0;
    o->currentFloat = 995.0f;
    StoreFloat(f, 995.0f);
    Frame(kMenuIncrease, kMenuTimesTen);
    EXPECT_EQ(LoadFloat(f), -1000.0f);
}

TEST_F(MenuRowsTest, ActionCodesOnCommandRoutineAndTaskRows) {
    constexpr GuestAddress kTaskUpdate = 0x82FF0400, kCallRoutine = 0x82FF0410;
    FakeRoutine<void(GuestPtr<TaskNode>)> taskUpdate(kTaskUpdate);
    FakeRoutine<uint32_t(uint32_t)> call(kCallRoutine);
    FakeRoutine setFlags(&frontend::SetObjectListFlags20);
    FakeRoutine markFlags(&frontend::MarkObjectListFlags10);
    struct Case {
        uint32_t kind, code;
        uint32_t state;    // the page's state after the frame (0: unchanged)
        uint32_t closing;  // bits added to the closing word
    } cases[] = {
        {kRowCommand, 2, kScreenClosing, 0},
        {kRowCommand, 3, kScreenClosed, 0},
        {kRowCommand, 4, kScreenCovered, 0},
        {kRowCommand, 5, 0x20, 0},
        {kRowCommand, 6, 0x20, 4},
        {kRowCommand, 7, kScreenCovered, 1},
        {kRowCommand, 8, kScreenClosing | kCloseBelowToo, 0},
        {kRowCommand, 9, kScreenActive, 0},
        {kRowCall, 2, kScreenClosing, 0},
        {kRowCall, 3, kScreenActive, 0},
        {kRowCall, 4, kScreenCovered, 0},
        {kRowCall, 5, kScreenCovered, 0},
        {kRowCall, 6, 0x20, 4},
        {kRowCall, 7, kScreenCovered, 1},
        {kRowCall, 8, kScreenActive, 0},
        {kRowTask, 2, kScreenClosing, 0},
        {kRowTask, 3, kScreenClosed, 0},
        {kRowTask, 5, kScreenCovered, 0},
        {kRowTask, 6, 0x20, 4},
        {kRowTask, 7, kScreenCovered, 1},
        {kRowTask, 8, kScreenClosing | kCloseBelowToo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.code);
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestPtr<ScreenDescriptor> below = Page({{kRowBlank}});
        Show(below);
        GuestAddress item;
        if (c.kind == kRowCommand) {
            GuestPtr<MenuCommandItem> i = Item<MenuCommandItem>();
            i->action = c.code;
            item = i.Address();
        } else if (c.kind == kRowCall) {
            GuestPtr<MenuCallItem> i = Item<MenuCallItem>();
            i->action = c.code;
            item = i.Address();
        } else {
            GuestPtr<MenuTaskItem> i = Item<MenuTaskItem>();
            i->action = c.code;
            i->update = kTaskUpdate;
            item = i.Address();
        }
        GuestPtr<ScreenDescriptor> page = Page({{c.kind, item}});
        Show(page);
        size_t sets = setFlags.callCount(), marks = markFlags.callCount();
        size_t tasks = taskUpdate.callCount();
        Frame(kMenuConfirm);
        EXPECT_EQ(StateOf(page), c.state);
        EXPECT_EQ(Screens()->closingWord & 5u, c.closing);
        EXPECT_EQ(setFlags.callCount() - sets, c.code == 6 ? 1u : 0u);
        EXPECT_EQ(markFlags.callCount() - marks, c.code == 7 ? 1u : 0u);
        EXPECT_EQ(Sounds().front(), kSoundConfirm);
        Frame();
        if (c.kind == kRowTask) {
            EXPECT_GE(taskUpdate.callCount() - tasks, 1u) << "the task runs under the screen";
        }
        // The next frame hands over: code 8 closes the page below too.
        if (c.state == kScreenClosing || c.state == (kScreenClosing | kCloseBelowToo)) {
            EXPECT_EQ(StateOf(below), c.code == 8 ? kScreenClosingTransition : kScreenActive);
        }
    }
}

TEST_F(MenuRowsTest, RoutineRowsPassTheirArgumentAndReadTheAnswer) {
    constexpr GuestAddress kRoutine = 0x82FF0500;
    FakeRoutine<uint32_t(uint32_t)> routine(kRoutine);
    FakeRoutine clear(&frontend::ClearObjectListFlags);
    struct Case {
        uint32_t mode;
        uint32_t answer;
        uint32_t argument;  // 0xFFFFFFFF: the input record
        uint32_t state;
        size_t clears;
    } cases[] = {{1, 0, 0xFFFFFFFF, kScreenActive, 0}, {2, 1, 1, kScreenClosing, 0}, {0, 2, 55, kScreenActive, 1}};
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestPtr<MenuCallItem> item = Item<MenuCallItem>();
        item->routineArg = kRoutine;
        item->argMode = c.mode;
        item->argument = 55;
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}, {kRowCall, item.Address()}});
        Show(page);
        SetCursor(1);
        routine.Returns(c.answer);
        size_t clears = clear.callCount();
        Frame(kMenuConfirm);
        ASSERT_FALSE(routine.calls().empty());
        uint32_t expected = c.argument == 0xFFFFFFFF ? kScreenPadCopyAddress : c.argument;
        EXPECT_EQ(std::get<0>(routine.calls().back()), expected);
        EXPECT_EQ(StateOf(page), c.state);
        EXPECT_EQ(clear.callCount() - clears, c.clears);
        if (c.mode == 2) {
            EXPECT_EQ(WorkOfId(id_)->lastRowArgument, 1);
        }
    }
}

TEST_F(MenuRowsTest, SubPagesInheritWhatThePageFlagsAsk) {
    struct Case {
        uint32_t flags;
        uint32_t title, argument;
        bool block;
    } cases[] = {
        {0, 0, 0, true},
        {kPageSubTitleFromRow, TextOf(4), 0, true},
        {kPageSubTitleFromPage, TextOf(7), 0, true},
        {kPageSubArgument, 0, 321, true},
        {kPageSubNoBlock, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestPtr<ScreenDescriptor> sub = Page({{kRowBlank}});
        GuestPtr<ScreenDescriptor> page = Page({{kRowSubPage, sub.Address(), TextOf(4)}}, c.flags);
        page->titleText = TextOf(7);
        page->argument = 321;
        page->block[0] = 0xAB;
        Show(page);
        Frame(kMenuConfirm);
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundScreenOpens}));
        ASSERT_EQ(Screens()->openCount, 2);
        EXPECT_EQ(sub->titleText, c.title);
        EXPECT_EQ(sub->argument, c.argument);
        EXPECT_EQ(sub->block[0], c.block ? 0xAB : 0);
    }
}

TEST_F(MenuRowsTest, ValuesAreWrittenBackEveryFrameEvenWithoutInput) {
    GuestAddress variable = Variable(0);
    Show(Page({{kRowSpinner, Spinner(Item<MenuSpinnerItem>(), variable, 0, 9, 7, 0)}}));
    Store32(variable, 3);
    Frame();
    EXPECT_EQ(Load32(variable), 7u);
    // Input stops while the closing word has bit 2 (and for a covered screen):
    // the value is still written back.
    Screens()->closingWord = 2;
    Store32(variable, 3);
    Frame(kMenuIncrease);
    EXPECT_EQ(Load32(variable), 7u);
    Screens()->closingWord = 0;
    WorkOfId(id_)->inputEnable = 0;
    Frame(kMenuIncrease);
    EXPECT_EQ(Load32(variable), 7u);
}

TEST_F(MenuRowsTest, HelpTextsOnlyOnTheTopScreenExceptForLists) {
    FakeRoutine<float(float, float, GuestAddress, GuestAddress)> lines(GUEST_ADDRESS_OF(text::DrawTextLines));
    GuestPtr<MenuBackItem> back = Item<MenuBackItem>();
    back->helpFlag = 1;
    back->helpText = TextOf(2);
    GuestPtr<ListRecord> list = Item<ListRecord>();
    list->menu.helpText = TextOf(3);
    GuestPtr<ScreenDescriptor> lower = Page({{kRowBack, back.Address()}});
    Show(lower);
    EXPECT_EQ(lines.callCount(), 1u) << "the top screen shows its help";
    GuestPtr<ScreenDescriptor> listPage = Page({{kRowList, list.Address()}});
    GuestPtr<ScreenDescriptor> upper = Page({{kRowBack, back.Address()}});
    Show(upper);
    size_t before = lines.callCount();
    WorkOfId(0)->above = GuestPtr<TaskNode>(NodeOf(1));
    WorkOfId(0)->descriptor->state = kScreenActive;
    AsScreen(0, [&] { UpdateMenuScreen(WorkOfId(0)); });
    EXPECT_EQ(lines.callCount(), before) << "a covered screen shows none";
    WorkOfId(0)->descriptor = listPage;
    AsScreen(0, [&] { UpdateMenuScreen(WorkOfId(0)); });
    EXPECT_EQ(lines.callCount(), before + 1) << "lists show theirs on any screen";
}

TEST_F(MenuRowsTest, ListRowsStepThroughTheListRecord) {
    GuestPtr<ListRecord> list = Item<ListRecord>();
    list->lastIndex = 1;
    list->index = 1;
    const GuestAddress target = Alloc(4);
    list->targetList = PlaceVtable({target, 0});
    Show(Page({{kRowList, list.Address()}}));
    Frame(0, 0, kMenuDecrease);
    EXPECT_EQ(list->index, 0);
    EXPECT_EQ(Load32(target), 0u) << "the value is published";
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{kSoundValueChanged}));
    Frame(0, 0, kMenuDecrease);
    EXPECT_EQ(list->index, 0) << "no move past the first index, and no sound";
    EXPECT_TRUE(Sounds().empty());
    Frame(0, 0, kMenuIncrease);
    EXPECT_EQ(list->index, 1);
    EXPECT_EQ(Load32(target), 1u);
}

TEST_F(MenuRowsTest, PageRoutinesRunEveryFrameOrOnConfirm) {
    constexpr GuestAddress kPageRoutine = 0x82FF0600;
    FakeRoutine<void(uint32_t)> routine(kPageRoutine);
    struct Case {
        uint32_t flags;
        uint32_t pressed;
        size_t calls;
        uint32_t argument;  // for the second routine
        std::vector<int32_t> sounds;
    } cases[] = {
        {kPageRoutineEveryFrame, 0, 1, 0, {}},
        {kPageRoutineOnConfirm, 0, 0, 0, {}},
        {kPageRoutineOnConfirm, kMenuConfirm, 1, 0, {kSoundConfirm}},
        {kPageRoutineOnConfirm | kPageSecondRoutine, kMenuConfirm, 1, 42, {kSoundConfirm}},
        {kPageRoutineEveryFrame | kPageSecondRoutine | kPageRoutineTakesInput, 0, 1, kScreenPadCopyAddress, {}},
    };
    for (const Case& c : cases) {
        SetAllScreensState512();
        Frames(4);
        Screens()->closingWord = 0;
        GuestPtr<ScreenDescriptor> page = Page({{kRowBlank}}, c.flags);
        (c.flags & kPageSecondRoutine ? page->routine2 : page->routine) = kPageRoutine;
        page->argument = 42;
        Show(page);
        size_t before = routine.callCount();
        Frame(c.pressed);
        EXPECT_EQ(routine.callCount() - before, c.calls) << std::hex << c.flags;
        if ((c.flags & kPageSecondRoutine) != 0 && c.calls != 0) {
            EXPECT_EQ(std::get<0>(routine.calls().back()), c.argument);
        }
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

}  // namespace
}  // namespace game::frontend::testing

#include "game/records/game_state.h"
#include "support/log_capture.h"

namespace game::frontend::testing {
namespace {

class MenuBoundsTest : public MenuTest {};

TEST_F(MenuBoundsTest, AnEntryListWithoutAnEndRowIsWalkedTwoHundredFiftySixRows) {
    guest::testing::LogCapture log("game");
    GuestPtr<ScreenDescriptor> page = Page({});
    GuestAddress entries = Alloc(32 * 300, 16);
    for (uint32_t r = 0; r < 300; ++r) Store32(entries + 32 * r, kRowBlank);
    page->entries = entries;
    int32_t id = OpenScreen(page, 0, 0, 0);
    EXPECT_EQ(page->rowCount, kMaxMenuRows);
    EXPECT_FALSE(log.CategoryLines().empty());
    Frame();
    EXPECT_EQ(StateOf(page), kScreenActive);
    EXPECT_EQ(WorkOfId(id)->cursor, 0);
}

TEST_F(MenuBoundsTest, RowsPastTheEndRowAreNeverRun) {
    // A stored count larger than the list: the row after the end row names a
    // spinner whose variable must stay untouched.
    GuestAddress variable = Variable(1234);
    GuestPtr<MenuSpinnerItem> spinner = Item<MenuSpinnerItem>();
    spinner->variable = variable;
    spinner->highest = 9;
    GuestPtr<ScreenDescriptor> page = Page({{kRowBack, Item<MenuBackItem>().Address()}});
    GuestPtr<MenuEntry> beyond(page->entries + 64);
    beyond->kind = kRowSpinner;
    beyond->item = spinner.Address();
    beyond->availability = 1;
    page->rowCount = 3;
    int32_t id = Open(page);
    Frame();
    WorkOfId(id)->cursor = 2;
    Frame(kMenuIncrease);
    EXPECT_EQ(Load32(variable), 1234u);
    EXPECT_EQ(WorkOfId(id)->cursor, 0);
    EXPECT_EQ(page->rowCount, 3) << "the stored count is kept";
}

}  // namespace
}  // namespace game::frontend::testing
