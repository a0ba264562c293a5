// The movie's calls of functions the window lacks, routed by the Flash view: "_DoFSCommand" with
// no, one, two or more arguments; any other name to the call member, or through the page's
// "__flash__request" to the request member, for every subset of the delegate's members; and a
// missing, defined or throwing "__flash__request". Calls arrive through the scripting view's hook,
// as the bridge delivers them.
#include "FlashViewHost.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Counts the hook's entries: a request path that called itself would show here (or never end).
class CountingFlashView : public QZFlashView {
public:
    static std::shared_ptr<CountingFlashView> create(const NSRect& frame)
    {
        auto view = adopt(new CountingFlashView);
        return view->initWithFrame(frame) ? view : nullptr;
    }
    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override
    {
        // Counted before the base class runs, so a request that came back through this override
        // while the first one is still open would bring the count to 2.
        ++hookCalls;
        return QZFlashView::pluginDidCallFunctionWithArguments(name, arguments);
    }
    int hookCalls = 0;

private:
    CountingFlashView() = default;
    friend class QZNetscapePluginView;
};

// Each member has a bit of its own, so sets combine with |: callRequest | fsCommand is 5, and all
// is 1 + 2 + 4. The recorder's constructor tests each bit with &.
enum Members : unsigned { none = 0, fsCommand = 1, callWithArguments = 2, callRequest = 4, all = 7 };

// A delegate with the chosen members, each recording what it got and answering its own name.
struct RecordingDelegate {
    // The lambdas keep this, so a recorder must stay where it was made while a view can still call
    // its delegate; a copy would go on recording into the first one. Members not chosen are left
    // as QZFlashViewDelegate makes them.
    explicit RecordingDelegate(unsigned members)
    {
        if (members & fsCommand)
            delegate.flashViewInvokeFSCommandWithArguments = [this](QZFlashView&, const HostValue& c, const HostValue& a) {
                // The arguments go through text(), so a command with nothing after it ends in the
                // word nil: "_DoFSCommand" with only "quit" is recorded as "fs quit nil".
                return record("fs " + c.description() + " " + text(a), "fs");
            };
        if (members & callWithArguments)
            delegate.flashViewCallFunctionWithArguments = [this](QZFlashView&, const HostValue& n, const HostValue& a) {
                return record("call " + text(n) + " " + text(a), "call");
            };
        if (members & callRequest)
            delegate.flashViewCallFunction = [this](QZFlashView&, const HostValue& request) {
                return record("request " + text(request), "request");
            };
    }
    static std::string text(const HostValue& value) { return value.isNil() ? "nil" : value.description(); }
    // The answer names the member, so the value that comes back from the hook shows which member
    // gave it, apart from what the list of calls says.
    HostValue record(std::string what, const char* answer)
    {
        calls.push_back(std::move(what));
        return HostValue::string(answer);
    }
    QZFlashViewDelegate delegate;
    std::vector<std::string> calls;
};

HostValue strings(std::initializer_list<const char*> texts)
{
    HostValue array = HostValue::array();
    for (const char* text : texts)
        array.addObject(HostValue::string(text));
    return array;
}

// Joining with | puts the name and the arguments in one string, so "other" with "1" and "a"
// becomes "other|1|a". The count is a global variable, so a test can read it from the window
// afterwards.
const char* const definedRequest =
    "var requests = 0; function __flash__request(name, a, b) { ++requests; return [name, a, b].join('|'); }";
const char* const throwingRequest = "function __flash__request() { throw new Error('no'); }";

struct CallCase {
    const char* what;
    unsigned members;
    const char* page; // script run in the window first, or null
    // A null name is passed on as a nil name, not as an empty string.
    const char* name;
    HostValue arguments;
    std::vector<std::string> delegateCalls;
    const char* answer; // the hook's answer as text, nil for none
};

const std::vector<CallCase>& callCases()
{
    static const std::vector<CallCase> cases = {
        {"FSCommand without arguments", all, nullptr, "_DoFSCommand", HostValue(), {}, "nil"},
        {"FSCommand with an empty list", all, nullptr, "_DoFSCommand", HostValue::array(), {}, "nil"},
        {"FSCommand with one argument", all, nullptr, "_DoFSCommand", strings({"quit"}), {"fs quit nil"}, "fs"},
        {"FSCommand with two", all, nullptr, "_DoFSCommand", strings({"quit", "now"}), {"fs quit (\n    now\n)"}, "fs"},
        {"FSCommand with three", fsCommand, nullptr, "_DoFSCommand", strings({"a", "b", "c"}),
            {"fs a (\n    b,\n    c\n)"}, "fs"},
        {"FSCommand never goes to the call members", callWithArguments | callRequest, definedRequest, "_DoFSCommand",
            strings({"quit"}), {}, "nil"},
        {"FSCommand is matched exactly", fsCommand, nullptr, "_doFSCommand", strings({"quit"}), {}, "nil"},
        {"a call with its arguments", all, definedRequest, "other", strings({"1", "a"}), {"call other (\n    1,\n    a\n)"},
            "call"},
        {"a call without arguments keeps nil", callWithArguments, nullptr, "other", HostValue(), {"call other nil"},
            "call"},
        {"a nil name is no FSCommand", callWithArguments, nullptr, nullptr, strings({"quit"}),
            {"call nil (\n    quit\n)"}, "call"},
        {"a request through the page", callRequest | fsCommand, definedRequest, "other", strings({"1", "a"}),
            {"request other|1|a"}, "request"},
        {"no request function: nothing, and no call of itself", callRequest, nullptr, "other", strings({"1"}), {}, "nil"},
        {"a throwing request function", callRequest, throwingRequest, "other", strings({"1"}), {}, "nil"},
        {"a request function that is no function", callRequest, "var __flash__request = 5;", "other", strings({"1"}), {},
            "nil"},
        {"no member for calls", fsCommand, definedRequest, "other", strings({"1"}), {}, "nil"},
        {"no delegate members at all", none, definedRequest, "other", strings({"1"}), {}, "nil"},
    };
    return cases;
}

TEST(FlashMovieCalls, EachCallReachesTheMemberItIsFor)
{
    for (const CallCase& row : callCases()) {
        // Each row has a view and a recorder of its own, so the counts and the recorded calls
        // start from nothing and no page function is left from the row before.
        auto view = CountingFlashView::create(NSMakeRect(0, 0, 10, 10));
        RecordingDelegate recorder(row.members);
        view->setDelegate(&recorder.delegate);
        if (row.page)
            evaluateIn(*view, row.page);
        // Called for its effect alone: rows without a page script would otherwise reach the hook
        // with the window object never asked for.
        view->globalObject();
        const HostValue name = row.name ? HostValue::string(row.name) : HostValue();
        const HostValue answer = view->pluginDidCallFunctionWithArguments(name, row.arguments);
        EXPECT_EQ(RecordingDelegate::text(answer), row.answer) << row.what;
        EXPECT_EQ(recorder.calls, row.delegateCalls) << row.what;
        // The direct call above is the one entry. With callRequest and no "__flash__request" in
        // the page, looking for that function must not enter the hook again.
        EXPECT_EQ(view->hookCalls, 1) << row.what;
    }
}

TEST(FlashMovieCalls, WithBothCallMembersThePageIsNotAsked)
{
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    RecordingDelegate recorder(callWithArguments | callRequest);
    view->setDelegate(&recorder.delegate);
    evaluateIn(*view, definedRequest);
    view->pluginDidCallFunctionWithArguments(HostValue::string("f"), strings({"x"}));
    EXPECT_THAT(recorder.calls, ElementsAre("call f (\n    x\n)"));
    // The counter in definedRequest tells a page function that ran, with its result dropped, from
    // one that was not called; the recorded calls alone could not.
    EXPECT_EQ(evaluateIn(*view, "requests").intValue(), 0);
}

TEST(FlashMovieCalls, ThePageGetsTheNameAndEveryArgumentConverted)
{
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    RecordingDelegate recorder(callRequest);
    view->setDelegate(&recorder.delegate);
    // The function reports what it received: the number of arguments and the typeof of each. The
    // answer is an object, and the test looks for both values in the description that the request
    // member records.
    evaluateIn(*view, "function __flash__request() { return {n: arguments.length, types: "
                      "Array.prototype.map.call(arguments, function (a) { return typeof a; }).join()}; }");
    // In JavaScript typeof gives object for null and for an array, so the four arguments read
    // number, object, object, object after the name's string. The last text has its length given:
    // b, a, d and the byte FF.
    HostValue arguments = HostValue::array({HostValue::numberWithInt(7), HostValue::null(), strings({"in"}),
        HostValue::string(std::string("bad\xFF", 4))});
    view->pluginDidCallFunctionWithArguments(HostValue::string("f"), arguments);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_THAT(recorder.calls[0], testing::HasSubstr("n = 5"));
    EXPECT_THAT(recorder.calls[0], testing::HasSubstr("\"string,number,object,object,object\""))
        << "text that is not UTF-8 arrives as null";
}

TEST(FlashMovieCalls, ADelegateSetThroughThePlainViewGetsNoFlashMessages)
{
    auto view = QZFlashView::create(NSMakeRect(0, 0, 10, 10));
    RecordingDelegate recorder(all);
    view->setDelegate(&recorder.delegate);
    QZNetscapePluginViewDelegate plain;
    // The qualified name runs the base class's setter even though the object is a QZFlashView.
    // flashDelegate() must then be null, or the view would go on sending Flash messages to the
    // recorder set before.
    view->QZNetscapePluginView::setDelegate(&plain);
    EXPECT_EQ(view->flashDelegate(), nullptr);
    EXPECT_TRUE(view->pluginDidCallFunctionWithArguments(HostValue::string("_DoFSCommand"), strings({"q"})).isNil());
    EXPECT_THAT(recorder.calls, IsEmpty());
    view->setDelegate(nullptr);
    EXPECT_EQ(view->delegate(), nullptr);
}

// The page's "__flash__request" sends an FSCommand whose delegate member stops the view (tearing
// its engine down under the running script) or drops the delegate: the request then ends with
// nil and its member is not called.
TEST(FlashMovieCalls, ARequestWhoseCommandStopsTheViewOrDropsTheDelegateEndsThere)
{
    const std::function<void(QZFlashView&)> actions[] = {
        [](QZFlashView& v) { v.stop(); },
        [](QZFlashView& v) { v.setDelegate(nullptr); },
    };
    for (const auto& action : actions) {
        FlashViewHost<> host;
        ASSERT_TRUE(host.view->start());
        // The constructor sets the request member only; the FSCommand member is written here
        // because it must run the action before it answers.
        RecordingDelegate recorder(callRequest);
        recorder.delegate.flashViewInvokeFSCommandWithArguments = [&](QZFlashView& v, const HostValue& c, const HostValue&) {
            recorder.calls.push_back("fs " + c.UTF8String());
            action(v);
            return HostValue::string("done");
        };
        host.view->setDelegate(&recorder.delegate);
        // With the name "x" the hook runs this function, which sends the FSCommand from inside it.
        // If the request went on after the action, the script's result would be "donex" and the
        // request member would be recorded with it.
        evaluateIn(*host.view, "function __flash__request(n) { return window._DoFSCommand('stop') + n; }");
        EXPECT_TRUE(host.view->pluginDidCallFunctionWithArguments(HostValue::string("x"), HostValue()).isNil());
        EXPECT_THAT(recorder.calls, ElementsAre("fs stop"));
    }
}

} // namespace
