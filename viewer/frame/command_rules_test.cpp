// Command enabling and the slide-show masks.
#include "command_ids.h"
#include "command_rules.h"
#include "slide_show.h"

#include <gtest/gtest.h>

namespace pelora::viewer {
namespace {

// A picture window on picture index of count, idle.
FrameState browsing(int index, int count)
{
    // Fields not set here keep their defaults: no show running, no toolbox, pane 0 and an empty
    // history. A row that depends on one of those has to change it through with().
    FrameState s;
    s.child = true;
    s.splitterReady = true;
    s.pictureState = 0;
    s.count = count;
    s.currentIndex = index;
    return s;
}

// One row of the table: the command is asked about in the given state, and only the enabled flag
// is compared. The text names the row when it fails.
struct RuleCase {
    const char* what;
    int command;
    FrameState state;
    bool enabled;
};

// Takes the state by value, so the change touches a copy and the rows stay independent. The plain
// function pointer accepts only lambdas that capture nothing.
FrameState with(FrameState s, void (*change)(FrameState&))
{
    change(s);
    return s;
}

// Walks the rules on both sides of their limits, then looks at the checked and known flags, which
// the table has no column for.
TEST(CommandRules, EnablingTable)
{
    using namespace command;
    // Indexes count from 0, so "the third of ten" is index 2, and 10 - 2 - 4 = 4 allows the
    // forward show. Index 6 leaves exactly 0 and is the first one refused. Going backward, index 4
    // leaves 4 - 3 = 1 and index 3 leaves 0.
    const RuleCase cases[] = {
        {"forward show from the third of ten", SlideShowForward, browsing(2, 10), true},
        {"forward show needs four ahead", SlideShowForward, browsing(6, 10), false},
        {"forward show needs four pictures", SlideShowForward, browsing(0, 3), false},
        {"backward show from the fifth", SlideShowBackward, browsing(4, 10), true},
        {"backward show needs four behind", SlideShowBackward, browsing(3, 10), false},
        {"random show", SlideShowRandom, browsing(0, 4), true},
        {"random show with the side panel only", SlideShowRandomGrey,
         with(browsing(0, 10), [](FrameState& s) { s.pane = 1; }), false},
        {"no show without a picture window", SlideShowRandom,
         with(browsing(0, 10), [](FrameState& s) { s.child = false; }), false},
        {"no show while one runs", SlideShowForward,
         with(browsing(0, 10), [](FrameState& s) { s.slideShowMode = 101; }), false},
        {"stop while a show runs", SlideShowStop,
         with(browsing(0, 10), [](FrameState& s) { s.slideShowMode = 102; }), true},
        {"stop when idle", SlideShowStop, browsing(0, 10), false},
        {"next before the end", Forward1, browsing(8, 10), true},
        {"next at the end", Forward10, browsing(9, 10), false},
        {"last at the end", Last, browsing(9, 10), false},
        {"first at the start", First, browsing(0, 10), false},
        {"back after the start", Back5, browsing(1, 10), true},
        {"navigation hides behind a toolbox", Forward1,
         with(browsing(0, 10), [](FrameState& s) { s.toolboxVisible = true; }), false},
        {"navigation needs the picture window", Forward1,
         with(browsing(0, 10), [](FrameState& s) { s.child = false; }), false},
        {"copy needs a loaded picture", CopyToFolder,
         with(browsing(0, 10), [](FrameState& s) { s.pictureState = 1; }), false},
        {"delete to trash", DeleteToTrash, browsing(0, 10), true},
        {"open folder when idle", OpenFolder, FrameState{}, true},
        {"open folder during a show", OpenFolder,
         with(FrameState{}, [](FrameState& s) { s.slideShowMode = 100; }), false},
        {"jump toolbox needs five pictures", ToolboxJump, browsing(0, 4), false},
        {"jump toolbox", ToolboxJump, browsing(0, 5), true},
        {"history toolbox needs two visits", ToolboxHistory,
         with(browsing(0, 5), [](FrameState& s) { s.historyPushes = 2; }), true},
        {"history back", HistoryBack, with(browsing(0, 5), [](FrameState& s) { s.historyCanBack = true; }),
         true},
        {"history back during a show", HistoryBack,
         with(browsing(0, 5),
              [](FrameState& s) {
                  // There is a step to go back to, so the running show alone accounts for the
                  // refusal.
                  s.historyCanBack = true;
                  s.slideShowMode = 101;
              }),
         false},
        {"line-up needs another copy", LineUp, FrameState{}, false},
        {"line-up", LineUp, with(FrameState{}, [](FrameState& s) { s.instanceWindows = 2; }), true},
        {"settings when idle", Settings, FrameState{}, true},
        {"about during a show", About, with(FrameState{}, [](FrameState& s) { s.slideShowMode = 105; }),
         false},
        {"window size always", SizeUser, with(FrameState{}, [](FrameState& s) { s.slideShowMode = 105; }),
         true},
        {"help always", HelpGestures, with(FrameState{}, [](FrameState& s) { s.slideShowMode = 105; }), true},
    };
    for (const RuleCase& c : cases) {
        // EXPECT checks do not stop the loop, so several rows can fail in one run; the trace tells
        // them apart.
        SCOPED_TRACE(c.what);
        const CommandStatus status = commandStatus(c.command, c.state);
        // Guards against a command that drops into the default case: it would come back disabled
        // and satisfy the rows that expect false.
        EXPECT_TRUE(status.known);
        EXPECT_EQ(status.enabled, c.enabled);
    }
    EXPECT_TRUE(
        commandStatus(command::MenuBar, with(FrameState{}, [](FrameState& s) { s.menuBarVisible = true; }))
            .checked);
    // The state would allow nearly everything else, so the answer depends on the command alone.
    EXPECT_FALSE(commandStatus(command::ZoomIn, browsing(0, 10)).known); // the picture window's
}

// The mask does not simply grow with the list: 5 pictures expect 7, while 11 expect 1. Each
// expected value is an unbroken run of low bits, as in 15 = 1111 and 255 = 11111111.
TEST(SlideShow, RandomMaskFromTheListSize)
{
    struct Case {
        int count;
        uint32_t mask;
    };
    for (const Case c : {Case{110, 15}, Case{5, 7}, Case{2000, 255}, Case{4, 3}, Case{11, 1}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(randomSlideMask(c.count), c.mask);
    }
}

TEST(SlideShow, CommandsPickModeMaskAndTimer)
{
    EXPECT_EQ(slideShowFor(command::SlideShowForward, 50).mode, SlideModeForward);
    // The sign of the timer tells the direction: 1 runs forward, -1 backward.
    EXPECT_EQ(slideShowFor(command::SlideShowForward, 50).timerId, 1);
    EXPECT_EQ(slideShowFor(command::SlideShowBackward, 50).timerId, -1);
    // Uses 110 pictures, the same size as in the mask test above, so both must agree on 15.
    const SlideShowStart grey = slideShowFor(command::SlideShowRandomGrey, 110);
    EXPECT_EQ(grey.mode, SlideModeGrey);
    EXPECT_EQ(grey.timerId, 300);
    EXPECT_EQ(grey.mask, 15u);
    // Stop goes through the same function as the starts and is expected to come back as the idle
    // mode.
    EXPECT_EQ(slideShowFor(command::SlideShowStop, 50).mode, SlideModeIdle);
}

} // namespace
} // namespace pelora::viewer
