// The gate every call into a plug-in goes through, with functions of the test standing in for
// the plug-in's entry points on a running probe view: which calls it admits, the bracket and the
// deferred stop, the view it holds, and the two unbracketed doors.
#include "host/PluginCallGate.h"

#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the stand-in entry points do and saw.
struct StandIn {
    std::function<void()> during;
    int calls = 0;
    // Includes the call being made, so a single bracketed call would record 1 and an unbracketed
    // one 0.
    uint32_t depthDuring = 0;
    QZNetscapePluginView* currentDuring = nullptr;
};

// Entry points are plain function pointers and cannot capture anything, so they reach the running
// test through these two globals, set in SetUp and cleared in TearDown.
StandIn* standIn = nullptr;
// Does not keep the view alive, so a test that lets the view go must clear this first.
QZNetscapePluginView* observedView = nullptr;

void enterStandIn()
{
    ++standIn->calls;
    standIn->depthDuring = observedView ? observedView->pluginFunctionCallDepth() : 0;
    standIn->currentDuring = QZNetscapePluginView::currentPluginView();
    if (standIn->during)
        standIn->during();
}

int16_t answerSeven(NPP)
{
    enterStandIn();
    return 7;
}

void answerNothing(NPP, int)
{
    enterStandIn();
}

NPError standInNew(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*)
{
    enterStandIn();
    return NPERR_NO_ERROR;
}

NPError standInDestroy(NPP, NPSavedData**)
{
    enterStandIn();
    return NPERR_NO_ERROR;
}

class PluginCallGateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Outside a window, so that the test holds the only reference.
        view = host.makeView({}, false);
        ASSERT_TRUE(view->start());
        standIn = &calls;
        observedView = view.get();
    }
    void TearDown() override
    {
        standIn = nullptr;
        observedView = nullptr;
    }

    // Declared before the view and so destroyed after it: the host is still there to log the
    // view's last calls.
    ProbeHost host;
    std::shared_ptr<QZNetscapePluginView> view;
    StandIn calls;
};

TEST_F(PluginCallGateTest, AdmitsOnlyTheInstanceTheViewRunsNow)
{
    NPP_t otherRecord{};
    struct Case {
        const char* name;
        NPP instance;
        int16_t (*function)(NPP);
        int16_t expected;
        int calls;
    };
    const Case cases[] = {
        {"the current instance", view->plugin(), answerSeven, 7, 1},
        {"no instance", nullptr, answerSeven, -1, 0},
        {"another record", &otherRecord, answerSeven, -1, 0},
        {"no function", view->plugin(), nullptr, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.calls = 0;
        PluginCallGate gate(view);
        EXPECT_EQ(gate.callOr(-1, c.instance, c.function), c.expected);
        EXPECT_EQ(calls.calls, c.calls);
    }
    // Taken before the stop, because afterwards the view no longer runs this instance and the gate
    // has to refuse it.
    const NPP stopped = view->plugin();
    view->stop();
    calls.calls = 0;
    PluginCallGate gate(view);
    EXPECT_FALSE(gate.call(stopped, answerNothing, 1));
    EXPECT_FALSE(gate.enter(stopped, [] { FAIL() << "entered a gone instance"; }));
    EXPECT_EQ(calls.calls, 0);
}

TEST_F(PluginCallGateTest, AStopDuringACallWaitsForTheOutermostCall)
{
    PluginCallGate gate(view);
    bool startedAfterInnerCall = false;
    calls.during = [&] {
        calls.during = nullptr;
        view->stop();
        EXPECT_TRUE(view->shouldStopSoon());
    };
    // enter() raises the depth to 1 and the inner call to 2. The stop asked for at depth 2 is only
    // noted, so the view is still started when the inner call returns to depth 1. It stops when
    // the outer call brings the depth back to 0, with a single NPP_Destroy.
    const bool entered = gate.enter(view->plugin(), [&] {
        EXPECT_EQ(gate.callOr(-1, view->plugin(), answerSeven), 7);
        EXPECT_EQ(calls.depthDuring, 2u);
        startedAfterInnerCall = view->isStarted();
    });
    EXPECT_TRUE(entered);
    EXPECT_TRUE(startedAfterInnerCall);
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(view->pluginFunctionCallDepth(), 0u);
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
}

TEST_F(PluginCallGateTest, AGateOfSeveralCallsLetsADroppedViewGoBetweenThem)
{
    std::weak_ptr<QZNetscapePluginView> weak = view;
    PluginCallGate gate(view);
    const NPP instance = view->plugin();
    gate.letGoIfOnlyHolder(); // the test still holds it
    EXPECT_EQ(gate.view(), view.get());
    // Drops the test's reference in the middle of the call, which leaves the gate as the only
    // holder.
    calls.during = [&] { view.reset(); };
    EXPECT_EQ(gate.callOr(-1, instance, answerSeven), 7);
    EXPECT_FALSE(weak.expired()); // held for the rest of the call
    observedView = nullptr;
    gate.letGoIfOnlyHolder();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    EXPECT_EQ(gate.callOr(-1, instance, answerSeven), -1);
    EXPECT_EQ(calls.calls, 1);
}

TEST_F(PluginCallGateTest, NewAndDestroyAreUnbracketed)
{
    PluginCallGate gate(view);
    EXPECT_EQ(gate.callNew(standInNew, nullptr, view->plugin(), NP_EMBED, 0, nullptr, nullptr, nullptr),
        NPERR_NO_ERROR);
    // NPP_New does not count as a call in progress, yet the view is the current one while it runs,
    // and none is current afterwards.
    EXPECT_EQ(calls.depthDuring, 0u);
    EXPECT_EQ(calls.currentDuring, view.get());
    EXPECT_EQ(QZNetscapePluginView::currentPluginView(), nullptr);
    EXPECT_EQ(gate.callNew(nullptr, nullptr, view->plugin(), NP_EMBED, 0, nullptr, nullptr, nullptr),
        NPERR_INVALID_FUNCTABLE_ERROR);

    // NPP_Destroy only for a record that has left the view.
    calls.calls = 0;
    // The view still runs this record, so the gate refuses and the function is not called. A
    // record that is not the view's gets through below.
    EXPECT_EQ(gate.callDestroy(standInDestroy, view->plugin(), nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(calls.calls, 0);
    NPP_t leftRecord{};
    EXPECT_EQ(gate.callDestroy(standInDestroy, &leftRecord, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(calls.calls, 1);
    EXPECT_EQ(calls.depthDuring, 0u);
}

} // namespace
