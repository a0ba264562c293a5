// The plug-in view's instance lifecycle against the probe plug-in: attributes given to NPP_New,
// start and stop with their hooks, the call bracket and the deferred stop, the window and view
// moves, and teardown.
#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The latest NPP_New line in the log, so a test that starts more than once reads its last start.
// With no such line it gives an empty string, which fails any comparison with a non-empty tail.
std::string newLine(const ProbeHost& host)
{
    auto lines = host.lines({"NPP_New"});
    return lines.empty() ? "" : lines.back();
}

// ---- Attributes

struct AttributeCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    // Sets the view's source URL before its attributes. The order matters: the src pair is added
    // while the attributes are being set, and a URL that arrives later adds nothing to them.
    bool sourceURLFirst;
    const char* expected; // the tail of the NPP_New line
};

TEST(ViewAttributes, PairsReachNewInOrderWithSourceAppended)
{
    // The shorter list decides how many pairs count: three keys with one value give argc=1. An
    // empty value list gives argc=0 even with a source URL set, so src is not appended to nothing.
    // A host's own src does not suppress the appended one; both are passed, the host's first,
    // giving argc=2.
    const AttributeCase cases[] = {
        {"none", {}, {}, true, "argc=0 saved=null"},
        {"keys without values", {"a"}, {}, true, "argc=0 saved=null"},
        {"pairs", {"a", "b"}, {"1", "2"}, false, R"(argc=2 saved=null a="1" b="2")"},
        {"src after the pairs", {"a"}, {"1"}, true, R"(argc=2 saved=null a="1" src="http://example.com/m.swf")"},
        {"host src kept", {"src"}, {"x"}, true, R"(argc=2 saved=null src="x" src="http://example.com/m.swf")"},
        {"fewer values", {"a", "b", "c"}, {"1"}, false, R"(argc=1 saved=null a="1")"},
    };
    for (const AttributeCase& c : cases) {
        // A new host for each row keeps the previous row's log lines and instance out of this one.
        ProbeHost host;
        auto view = host.makeView();
        if (c.sourceURLFirst)
            view->setSourceURL(NSURL::URLWithString("http://example.com/m.swf"));
        view->setAttributeKeysAndValues(c.keys, c.values);
        ASSERT_TRUE(view->start()) << c.name;
        EXPECT_THAT(newLine(host), testing::EndsWith(c.expected)) << c.name;
    }
}

// Here the URL comes after the attributes were fixed at creation, so argc stays 1 with no src. The
// final `true` asks for manual loading, which NPP_New sees as mode=2, the full-page mode of NPAPI.
TEST(ViewAttributes, ConstructionHoldsNoSourceAndModeFollowsLoadManually)
{
    ProbeHost host;
    auto full = QZNetscapePluginView::create(NSMakeRect(0, 0, 10, 10), host.package, "application/x-probe", {"k"},
        {"v"}, true);
    full->setSourceURL(NSURL::URLWithString("http://example.com/late.swf"));
    ASSERT_TRUE(full->start());
    EXPECT_THAT(newLine(host), HasSubstr(R"(mode=2 argc=1 saved=null k="v")"));
    EXPECT_EQ(QZNetscapePluginView::create(NSZeroRect, host.package, "application/x-probe")->argsCount(), 0u);
}

// ---- Start, stop and hooks

class HookView : public QZNetscapePluginView {
public:
    // Builds the view in two steps, as the base class needs: adopt takes the bare object, then the
    // init method gives it its frame, package and attributes. The view is put in no window; a test
    // that needs one must do that itself. The log is cleared last, so that counts begin at the
    // test's own first call.
    static std::shared_ptr<HookView> make(ProbeHost& host, std::vector<std::string> keys = {},
        std::vector<std::string> values = {})
    {
        auto view = adopt(new HookView(host));
        view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(NSMakeRect(0, 0, 50, 50),
            host.package, "application/x-probe", keys, values, false);
        view->setDelegate(&host.delegate);
        host.log.clear();
        return view;
    }

    // What canStart answers; false makes the view refuse before its package is used.
    bool allowStart = true;
    // One entry for each hook call, holding the hook's name and how many NPP_New and NPP_Destroy
    // lines the log had at that moment. That fixes a hook's place relative to the plug-in's calls,
    // not just its order among the hooks.
    std::vector<std::string> hooks;
    // Outlives the view, for teardown tests.
    std::vector<std::string>* externalHooks = nullptr;

    // The comma records the call first and then returns allowStart, so a refused start leaves its
    // canStart entry too.
    bool canStart() override { return note("canStart"), allowStart; }
    void didStart() override { note("didStart"); }
    void willStop() override { note("willStop"); }

private:
    explicit HookView(ProbeHost& host) : host_(host) { }
    // The counts come from the host's current log, so clearing that log between start and stop
    // resets them: a willStop may then read "after 0 new" although an instance exists.
    void note(const char* hook)
    {
        hooks.push_back(std::string(hook) + " after " + std::to_string(host_.count("NPP_New")) + " new, "
            + std::to_string(host_.count("NPP_Destroy")) + " destroy");
        if (externalHooks)
            externalHooks->push_back(hooks.back());
    }
    // Read by every hook, including a willStop that runs while the view is being released, so the
    // host must be declared before the view and outlive it.
    ProbeHost& host_;
};

// willStop must find the instance still alive, hence "1 new, 0 destroy" in its entry, while
// NPP_Destroy is counted once after stop has returned.
TEST(ViewLifecycle, HooksBracketTheInstance)
{
    ProbeHost host;
    auto view = HookView::make(host);
    host.log.clear();
    ASSERT_TRUE(view->start());
    view->stop();
    EXPECT_THAT(view->hooks, ElementsAre("canStart after 0 new, 0 destroy", "didStart after 1 new, 0 destroy",
                                 "willStop after 1 new, 0 destroy"));
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
}

TEST(ViewLifecycle, RepeatedStartsAndStopsMakeAndEndOneInstance)
{
    ProbeHost host;
    auto view = host.makeView();
    host.log.clear();
    ASSERT_TRUE(view->start());
    NPP first = view->plugin();
    // Starting a started view succeeds and changes nothing: the same NPP comes back and the
    // package still counts one instance.
    ASSERT_TRUE(view->start());
    EXPECT_EQ(view->plugin(), first);
    EXPECT_EQ(host.package->instanceCount(), 1u);
    EXPECT_NE(view->trackingTag(), 0);
    view->stop();
    view->stop();
    EXPECT_EQ(host.count("NPP_New"), 1u);
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    EXPECT_EQ(view->plugin(), nullptr);
    EXPECT_EQ(view->trackingTag(), 0);
    // A new start is a new instance, sent its window again.
    ASSERT_TRUE(view->start());
    EXPECT_EQ(host.count("NPP_New"), 2u);
    EXPECT_EQ(host.count("NPP_SetWindow"), 2u);
}

// Goes through the refusals from the earliest to the latest point: the canStart hook, NPP_New
// itself, and then views whose package is absent or cannot be started.
TEST(ViewLifecycle, RefusedStartsOpenNothingOrCloseWhatTheyOpened)
{
    ProbeHost host;
    auto refusing = HookView::make(host);
    refusing->allowStart = false;
    EXPECT_FALSE(refusing->start());
    EXPECT_EQ(host.package->instanceCount(), 0u);
    EXPECT_EQ(host.count("NPP_New"), 0u);

    // A plug-in that refuses NPP_New is sent no NPP_Destroy (as browsers do); no willStop, the
    // view stays stopped.
    auto failing = HookView::make(host, {"new-result"}, {"1"});
    host.log.clear();
    EXPECT_FALSE(failing->start());
    EXPECT_FALSE(failing->isStarted());
    EXPECT_EQ(failing->plugin(), nullptr);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    EXPECT_EQ(host.count("NPP_Destroy"), 0u);
    EXPECT_THAT(failing->hooks, ElementsAre("canStart after 0 new, 0 destroy"));

    // A view can be created without a package; it is start that reports the lack, by returning
    // false.
    auto packageless = QZNetscapePluginView::create(NSZeroRect, nullptr, "application/x-probe");
    ASSERT_TRUE(packageless);
    EXPECT_FALSE(packageless->start());
    auto broken = QZNetscapePluginView::create(NSZeroRect,
        QZNetscapePlugin::create(testpaths::pluginBundle("MachOOtherBig")), "application/x-probe");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->start());
}

// Each row makes one call from inside NPP_New and checks both the answer the plug-in gets and the
// model the view ends up with.
TEST(ViewLifecycle, DrawingModelIsChosenOnlyDuringNew)
{
    struct Case {
        const char* newCalls;
        NPDrawingModel model;
        const char* answer;
    };
    // While NPP_New runs and nothing has been chosen, the model reads -1; an instance that leaves
    // it so ends up with QuickDraw. Values 1 and 2 are accepted with answer 0. Values 3 and -1 are
    // answered 1, an error, and leave the choice unmade, so those rows end with QuickDraw as well.
    const Case cases[] = {
        {"getvalue-drawingmodel", NPDrawingModelQuickDraw, "NPN_GetValue(NPNVpluginDrawingModel) -> 0 model=-1"},
        {"setvalue:1000:1", NPDrawingModelCoreGraphics, "NPN_SetValue(1000, 1) -> 0"},
        {"setvalue:1000:2", NPDrawingModelOpenGL, "NPN_SetValue(1000, 2) -> 0"},
        {"setvalue:1000:3", NPDrawingModelQuickDraw, "NPN_SetValue(1000, 3) -> 1"},
        {"setvalue:1000:-1", NPDrawingModelQuickDraw, "NPN_SetValue(1000, -1) -> 1"},
    };
    for (const Case& c : cases) {
        ProbeHost host;
        auto view = host.makeView({{"new-calls", c.newCalls}});
        ASSERT_TRUE(view->start());
        EXPECT_EQ(view->drawingModel(), c.model) << c.newCalls;
        EXPECT_THAT(host.lines({"NPN_"}), ElementsAre(c.answer));
    }
    // After NPP_New the model stays.
    ProbeHost host;
    // The instance picks model 1 in NPP_New and asks for 0 from inside a later event. The activate
    // event is what gives it the occasion for that second call.
    auto view = host.makeView({{"new-calls", "setvalue:1000:1"}, {"event-calls", "setvalue:1000:0"}});
    ASSERT_TRUE(view->start());
    host.log.clear();
    view->sendActivateEvent(true);
    EXPECT_THAT(host.lines({"NPN_"}), ElementsAre("NPN_SetValue(1000, 0) -> 1"));
    EXPECT_EQ(view->drawingModel(), NPDrawingModelCoreGraphics);
}

// ---- The call bracket

TEST(ViewLifecycle, StopFromInsideAnEventWaitsForTheCallToReturn)
{
    ProbeHost host;
    // The first call runs onUserAgent while NPP_HandleEvent is still on the stack. The second
    // shows that the plug-in goes on calling the host after the stop was asked for, so its
    // instance must still exist.
    auto view = host.makeView({{"event-calls", "useragent status"}});
    ASSERT_TRUE(view->start());
    host.log.clear();
    bool startedDuringCall = false;
    host.onUserAgent = [&](QZNetscapePluginView& v) {
        v.stop();
        // Read between the two stops: the view must still report itself started and keep its NPP,
        // since the plug-in's own code is about to resume with that instance.
        startedDuringCall = v.isStarted() && v.plugin() != nullptr;
        v.stop(); // asked twice: still one stop
    };
    view->sendActivateEvent(true);
    EXPECT_TRUE(startedDuringCall);
    EXPECT_FALSE(view->isStarted());
    // Both the pending-stop flag and the call depth must be back to rest. A flag left set could
    // end a later instance, and a depth left above zero would keep later stops waiting.
    EXPECT_FALSE(view->shouldStopSoon());
    EXPECT_EQ(view->pluginFunctionCallDepth(), 0u);
    EXPECT_THAT(host.lines(), ElementsAre(HasSubstr("NPP_HandleEvent what=8"), R"(NPN_UserAgent -> "ProbeHost/1.0")",
                                  "NPN_Status", "NPP_Destroy save=null"));
}

TEST(ViewLifecycle, AStopAskedForWhileTheStartSendsTheFirstWindowEndsTheStart)
{
    ProbeHost host;
    // HookView::make puts the view in no window, so the content view is set below before the
    // start. The stop then arrives from inside NPP_SetWindow, after NPP_New has succeeded but
    // before start has returned.
    auto view = HookView::make(host, {"setwindow-calls"}, {"useragent"});
    // A QuickDraw instance is given its first window only when there is a port to lend.
    host.window->setContentView(view);
    host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
    EXPECT_FALSE(view->start());
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(view->plugin(), nullptr);
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    // The instance ended inside the start: didStart must not follow its willStop.
    EXPECT_THAT(view->hooks, ElementsAre("canStart after 0 new, 0 destroy", "willStop after 1 new, 0 destroy"));
}

TEST(ViewLifecycle, AStopDuringNewIsTheStopOfTheInstanceOnceNewReturns)
{
    ProbeHost host;
    auto view = HookView::make(host, {"new-calls"}, {"useragent"});
    host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
    EXPECT_FALSE(view->start());
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    // willStop runs here without a didStart before it. A subclass must not assume that its
    // didStart has prepared what its willStop takes down.
    EXPECT_THAT(view->hooks, ElementsAre("canStart after 0 new, 0 destroy", "willStop after 1 new, 0 destroy"));
}

TEST(ViewLifecycle, StartFromInsideNewDoesNotMakeASecondInstance)
{
    ProbeHost host;
    auto view = host.makeView({{"new-calls", "useragent"}});
    // Begins as true so that the test fails if onUserAgent is not reached, as well as if the
    // nested start succeeds.
    bool nestedStart = true;
    host.onUserAgent = [&](QZNetscapePluginView& v) { nestedStart = v.start(); };
    ASSERT_TRUE(view->start());
    EXPECT_FALSE(nestedStart);
    EXPECT_EQ(host.count("NPP_New"), 1u);
    EXPECT_EQ(host.package->instanceCount(), 1u);
}

// While NPP_Destroy runs the old instance is still ending, so a nested start has to return false
// rather than make an instance that the rest of the stop would then tear down.
TEST(ViewLifecycle, StartFromInsideDestroyIsRefused)
{
    ProbeHost host;
    auto view = host.makeView({{"destroy-calls", "useragent"}});
    ASSERT_TRUE(view->start());
    bool nestedStart = true;
    host.onUserAgent = [&](QZNetscapePluginView& v) { nestedStart = v.start(); };
    view->stop();
    EXPECT_FALSE(nestedStart);
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(host.count("NPP_New"), 1u);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    // The view starts again once the old instance has gone.
    host.onUserAgent = nullptr;
    EXPECT_TRUE(view->start());
    EXPECT_EQ(host.package->instanceCount(), 1u);
}

// The plug-in holds pointers to its argument arrays while NPP_New runs. Setting attributes in that
// time must leave those arrays alone and keep the new ones for the next start, or the plug-in
// would read changed or freed memory.
TEST(ViewLifecycle, AttributesSetDuringNewReachTheNextInstanceOnly)
{
    ProbeHost host;
    auto view = host.makeView({{"new-calls", "useragent"}, {"reread-attributes", "1"}});
    host.onUserAgent = [](QZNetscapePluginView& v) { v.setAttributeKeysAndValues({"width"}, {"5"}); };
    ASSERT_TRUE(view->start());
    // The instance being made still reads the arrays it was given.
    const auto reread = host.lines({"NPP_New reread"});
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0], R"(NPP_New reread new-calls="useragent" reread-attributes="1")");
    view->stop();
    host.log.clear();
    ASSERT_TRUE(view->start());
    // The new set replaces the old one whole: argc=1 with width alone, and neither new-calls nor
    // reread-attributes is carried over.
    EXPECT_THAT(host.lines({"NPP_New type"}), ElementsAre(testing::HasSubstr(R"(argc=1 saved=null width="5")")));
}

// Replacing the view's package while an instance runs must not redirect its calls. Events and
// NPP_Destroy still go to the package that made it, and instancePackage is let go when the
// instance stops.
TEST(ViewLifecycle, TheInstanceKeepsThePackageItWasMadeOn)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    view->setPluginPackage(nullptr);
    EventRecord event;
    QZNetscapePluginView::getCarbonEvent(&event);
    view->sendEvent(&event);
    EXPECT_EQ(host.count("NPP_HandleEvent"), 1u);
    view->stop();
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    EXPECT_EQ(view->instancePackage(), nullptr);
    EXPECT_FALSE(view->start()); // no package to make the next instance on
}

// ---- Events need a started view in a window

TEST(ViewEvents, RefusedBeforeStartAndWithoutAWindow)
{
    ProbeHost host;
    // The `false` keeps the view out of the window, so the two conditions can be tested apart:
    // first neither holds, then the view is started but has no window, then both hold.
    auto view = host.makeView({}, false);
    EventRecord event;
    QZNetscapePluginView::getCarbonEvent(&event);
    EXPECT_FALSE(view->sendEvent(&event));
    ASSERT_TRUE(view->start());
    EXPECT_FALSE(view->sendEvent(&event));
    host.window->setContentView(view);
    // Entering the window may itself send events; clearing the log leaves just the one sent below
    // to be counted.
    host.log.clear();
    view->sendEvent(&event);
    EXPECT_EQ(host.count("NPP_HandleEvent"), 1u);
}

TEST(ViewEvents, StartActivatesInAKeyWindowAndNullEventsFlow)
{
    ProbeHost host;
    // The window is key before the view starts, so no later key change can cause the activate
    // event. It has to come from the start itself, after the first NPP_SetWindow.
    host.window->makeKeyAndOrderFront();
    auto view = host.makeView();
    host.log.clear();
    ASSERT_TRUE(view->start());
    EXPECT_THAT(host.lines(), ElementsAre(HasSubstr("NPP_New"), "NPP_SetWindow x=0 y=0 width=400 height=300 type=1",
                                  HasSubstr("NPP_HandleEvent what=8 modifiers=129")));
    EXPECT_TRUE(view->nullEventsRunning());
    // Waits for two, since a single null event would not show that the timer repeats.
    runLoopUntil([&] { return host.count("NPP_HandleEvent what=0") >= 2; }, "two null events");
    // In the event-tracking mode too.
    host.log.clear();
    // A run loop timer fires just in the modes it was added to. One added to the default mode
    // alone would fall silent while a menu or a drag is being tracked.
    runLoopUntil([&] { return host.count("NPP_HandleEvent what=0") >= 1; }, "a null event while tracking", 20,
        NSEventTrackingRunLoopMode);
}

TEST(ViewEvents, FocusChangesSendOneEventEach)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    host.log.clear();
    view->setHasFocus(true);
    // Focus is already held, so this is no change and sends nothing. The three calls therefore
    // give two events: what=31 for gaining focus and what=32 for losing it.
    view->setHasFocus(true);
    view->setHasFocus(false);
    EXPECT_THAT(host.lines({"NPP_HandleEvent"}), ElementsAre(HasSubstr("what=31"), HasSubstr("what=32")));
}

// ---- Window and view moves

TEST(ViewMoves, LeavingTheWindowOrClosingItStops)
{
    // Closing the window and taking the view out of it are separate paths to the same end: one
    // NPP_Destroy and no null events afterwards.
    const std::vector<std::pair<const char*, std::function<void(ProbeHost&, QZNetscapePluginView&)>>> moves = {
        {"window closes", [](ProbeHost& h, QZNetscapePluginView&) { h.window->close(); }},
        {"content view replaced", [](ProbeHost& h, QZNetscapePluginView&) { h.window->setContentView(nullptr); }},
    };
    for (const auto& [name, move] : moves) {
        ProbeHost host;
        auto view = host.makeView();
        ASSERT_TRUE(view->start());
        move(host, *view);
        EXPECT_FALSE(view->isStarted()) << name;
        EXPECT_FALSE(view->nullEventsRunning()) << name;
        EXPECT_EQ(host.count("NPP_Destroy"), 1u) << name;
    }
}

// The window keeps its content view here and the plug-in view leaves the holder, so the stop must
// come from the view's own removal and not from a change made to the window.
TEST(ViewMoves, RemovalFromItsSuperviewStops)
{
    ProbeHost host;
    auto holder = NSView::viewWithFrame(NSMakeRect(0, 0, 400, 300));
    host.window->setContentView(holder);
    auto view = host.makeView({}, false);
    holder->addSubview(view);
    ASSERT_TRUE(view->start());
    view->removeFromSuperview();
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
}

TEST(ViewMoves, AnotherWindowKeepsTheInstance)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    auto other = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 300, 200));
    // The view goes straight from one window to the other. Unlike a move to no window at all, this
    // must not end the instance, and null events and the tracking rectangle must be in place again
    // afterwards.
    other->setContentView(view);
    EXPECT_TRUE(view->isStarted());
    EXPECT_TRUE(view->nullEventsRunning());
    EXPECT_NE(view->trackingTag(), 0);
    EXPECT_EQ(host.count("NPP_Destroy"), 0u);
    // The observers follow the view: closing the old window does nothing, the new one stops it.
    host.window->close();
    EXPECT_TRUE(view->isStarted());
    other->close();
    EXPECT_FALSE(view->isStarted());
}

// A window that cannot be seen pauses the null events but keeps the instance, so the plug-in's
// state is there when the window returns.
TEST(ViewMoves, MiniaturisingAndHidingPauseNullEvents)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    host.window->miniaturize();
    EXPECT_FALSE(view->nullEventsRunning());
    EXPECT_TRUE(view->isStarted());
    host.window->deminiaturize();
    EXPECT_TRUE(view->nullEventsRunning());
    NSApplication::sharedApplication()->hide();
    EXPECT_FALSE(view->nullEventsRunning());
    // The application object is shared by the whole process, so hiding it has to be undone here or
    // later tests would run with a hidden application.
    NSApplication::sharedApplication()->unhide();
    EXPECT_TRUE(view->nullEventsRunning());
    EXPECT_TRUE(view->isStarted());
}

TEST(ViewMoves, KeyChangesSendActivateEvents)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    host.log.clear();
    host.window->makeKeyWindow();
    host.window->resignKeyWindow();
    // The low bit of the modifiers tells the two apart: 129 is 128 + 1 for activation, 128 alone
    // for deactivation.
    EXPECT_THAT(host.lines({"NPP_HandleEvent"}),
        ElementsAre(HasSubstr("what=8 modifiers=129"), HasSubstr("what=8 modifiers=128")));
}

TEST(ViewMoves, ResizingSendsTheNewWindowOnce)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    host.log.clear();
    host.window->setFrame(NSMakeRect(0, 0, 640, 480));
    // The resize has already sent the new geometry. This call finds nothing changed and must not
    // send NPP_SetWindow a second time.
    view->updateAndSetWindow();
    EXPECT_THAT(host.lines({"NPP_SetWindow"}), ElementsAre("NPP_SetWindow x=0 y=0 width=640 height=480 type=1"));
    // The view sits at 0,0 and nothing covers it, so the clip's right and bottom edges equal the
    // new width and height.
    EXPECT_EQ(view->npWindow().clipRect.right, 640);
    EXPECT_EQ(view->npWindow().clipRect.bottom, 480);
}

// ---- Teardown

TEST(ViewTeardown, ReleasingAStartedViewStopsItsInstanceFirst)
{
    ProbeHost host;
    std::vector<std::string> hooks;
    {
        auto view = HookView::make(host);
        view->externalHooks = &hooks;
        ASSERT_TRUE(view->start());
        // Clearing the log here is why the willStop entry below reads "0 new": the NPP_New line is
        // gone, though its instance is still running.
        host.log.clear();
    }
    // The subclass's own willStop ran: teardown came before destruction began.
    EXPECT_THAT(hooks, ElementsAre(HasSubstr("canStart"), HasSubstr("didStart"), "willStop after 0 new, 0 destroy"));
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    EXPECT_EQ(QZNetscapePluginView::currentPluginView(), nullptr);
}

TEST(ViewTeardown, ReleasingFromInsideAPluginCallWaitsForTheCall)
{
    ProbeHost host;
    auto view = host.makeView({{"event-calls", "useragent status"}});
    ASSERT_TRUE(view->start());
    host.log.clear();
    std::weak_ptr<QZNetscapePluginView> weak = view;
    // Drops the window's reference and then the test's own, both from inside the plug-in's call.
    // Leaving the window also asks for a stop, which has to wait like any other asked for during a
    // call.
    host.onUserAgent = [&](QZNetscapePluginView&) {
        host.window->setContentView(nullptr);
        view.reset();
    };
    // The temporary from lock() keeps the view alive until this statement ends, so
    // sendActivateEvent can finish on a valid object. It is then the last reference, which is why
    // the weak pointer has expired on the next line.
    weak.lock()->sendActivateEvent(true);
    EXPECT_TRUE(weak.expired());
    EXPECT_THAT(host.lines(), ElementsAre(HasSubstr("what=8"), HasSubstr("NPN_UserAgent"), "NPN_Status",
                                  "NPP_Destroy save=null"));
}

} // namespace
