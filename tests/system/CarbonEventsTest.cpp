/*
 * These tests drive the Carbon event calls from the outside: parameters stored in events,
 * reference counts, the conversion of times to ticks, handler dispatch, and the classic record
 * made from a keyboard event. Events come from makeEvent or MacClientMakeRawKey, and each test
 * releases what it made. The dispatch tests share a fixture whose handlers are all the same
 * function, record; the Recorder passed as user data decides what is logged, done and answered.
 * Window targets are keyed by fake addresses that stay the same from test to test, so they must be
 * disposed of after use.
 */
#include "MacClient.h"

#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/SystemControls.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// A window reference the system has never heard of: targets are made on first use.
WindowRef fakeWindow(int n)
{
    // Only the addresses matter: each n from 0 to 7 gives a distinct, non-null reference that
    // stays the same for the whole run.
    static char windows[8];
    return reinterpret_cast<WindowRef>(&windows[n]);
}

// The caller owns the one reference and must release it. The time is fixed at 12.5 so that a test
// can recognise it in a copy.
EventRef makeEvent(OSType eventClass = kEventClassKeyboard, uint32_t kind = kEventRawKeyDown)
{
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, eventClass, kind, 12.5, kEventAttributeNone, &event), noErr);
    return event;
}

TEST(EventParameters, ReadBackAsStoredWithSizeAndType)
{
    EventRef event = makeEvent();
    ASSERT_EQ(SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 3, "abc"), noErr);

    // A zero-sized read with no buffer is how a caller asks for the size and type before fetching
    // the data.
    ByteCount size = 0;
    EventParamType type = 0;
    ASSERT_EQ(GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, &type, 0, &size, nullptr), noErr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, OSType(typeChar));

    // The dashes show how far the call wrote: with room for 2 of the 3 bytes, the third dash must
    // survive, so neither a further byte nor a terminator is added.
    char two[4] = "---";
    ASSERT_EQ(GetEventParameter(event, kEventParamKeyMacCharCodes, typeWildCard, nullptr, 2, &size, two), noErr);
    EXPECT_STREQ(two, "ab-") << "a short buffer gets what fits, the size stays whole";
    EXPECT_EQ(size, 3u);

    // The new value is shorter than the old one, so a size still at 3 would mean that the old data
    // was kept.
    ASSERT_EQ(SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, "z"), noErr);
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 0, &size, nullptr);
    EXPECT_EQ(size, 1u) << "setting again replaces";
    ReleaseEvent(event);
}

TEST(EventParameters, FailuresAnswerTheirCodes)
{
    EventRef event = makeEvent();
    uint32_t value = 7;
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof value, &value);
    struct Case {
        const char* what;
        EventRef event;
        EventParamName name;
        EventParamType type;
        OSStatus expected;
    } cases[] = {
        {"missing", event, kEventParamKeyModifiers, typeUInt32, eventParameterNotFoundErr},
        {"other type", event, kEventParamKeyCode, typeChar, errAECoercionFail},
        {"no event", nullptr, kEventParamKeyCode, typeUInt32, paramErr},
    };
    for (const Case& c : cases) {
        // Preset to a value no case stores, so that the second check proves a failed read leaves
        // the caller's buffer alone.
        uint32_t out = 99;
        EXPECT_EQ(GetEventParameter(c.event, c.name, c.type, nullptr, sizeof out, nullptr, &out), c.expected) << c.what;
        EXPECT_EQ(out, 99u) << c.what;
    }
    // Four bytes are announced but none are given, so the call must refuse instead of reading from
    // null.
    EXPECT_EQ(SetEventParameter(event, kEventParamKeyCode, typeUInt32, 4, nullptr), paramErr);
    EXPECT_EQ(SetEventParameter(nullptr, kEventParamKeyCode, typeUInt32, 4, &value), paramErr);
    ReleaseEvent(event);
}

// Storing an event as a parameter retains it. The raw event's count goes from 1 to 2 when the
// holder takes it and to 3 when the holder is copied, since the copy takes a reference of its own.
TEST(EventLifetime, AnEventParameterIsHeldByItsEventAndItsCopies)
{
    EventRef raw = makeEvent();
    EventRef holder = makeEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    ASSERT_EQ(SetEventParameter(holder, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw), noErr);
    EXPECT_EQ(GetEventRetainCount(raw), 2u);

    EventRef copy = CopyEvent(holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetEventRetainCount(raw), 3u);
    EXPECT_EQ(GetEventClass(copy), OSType(kEventClassTextInput));
    EXPECT_EQ(GetEventKind(copy), uint32_t(kEventTextInputUnicodeForKeyEvent));
    EXPECT_EQ(GetEventTime(copy), 12.5);

    // Dropping the test's reference and then the holder, which lets go of its own, takes the count
    // from 3 to 1. The raw pointer stays usable below only because the copy still holds the event.
    ReleaseEvent(raw);
    ReleaseEvent(holder);
    EventRef read = nullptr;
    ASSERT_EQ(GetEventParameter(copy, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof read, nullptr, &read), noErr);
    EXPECT_EQ(read, raw);
    EXPECT_EQ(GetEventRetainCount(raw), 1u) << "only the copy holds it now";
    uint32_t other = 0;
    SetEventParameter(copy, kEventParamTextInputSendKeyboardEvent, typeUInt32, sizeof other, &other);
    // The replaced parameter let go of the raw event (the sanitizer build sees a leak otherwise).
    ReleaseEvent(copy);
}

// An event that retained itself would never reach a count of zero, so the call must refuse and
// leave the count at 1.
TEST(EventLifetime, AnEventCannotHoldItself)
{
    EventRef event = makeEvent();
    EXPECT_EQ(SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof event, &event), paramErr);
    EXPECT_EQ(GetEventRetainCount(event), 1u);
    ReleaseEvent(event);
}

TEST(EventTime, SecondsToTicks)
{
    // A tick is a sixtieth of a second and fractions are cut off: 1000.5 seconds give 60030 ticks,
    // and 1/120 of a second, half a tick, gives 0. Negative times and NaN give 0, and times past
    // the 32-bit range stop at 4294967295 instead of wrapping.
    const struct {
        EventTime seconds;
        uint32_t ticks;
    } cases[] = {
        {0, 0},
        {1000.5, 60030},
        {1.0 / 120, 0},
        {-3, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {4294967295.0 / 60, 4294967295u},
        {1e12, 4294967295u},
        {std::numeric_limits<double>::infinity(), 4294967295u},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventTimeToTicks(c.seconds), c.ticks) << c.seconds;
}

// ---- Handlers and dispatch.

struct Recorder {
    // The default answer lets the dispatch go on to the next handler. The log pointer stays null
    // until install() sets it, so a recorder must be installed through the fixture before record()
    // can use it.
    explicit Recorder(std::string n, OSStatus a = eventNotHandledErr) : name(std::move(n)), answer(a) { }
    std::vector<std::string>* log = nullptr;
    std::string name;
    OSStatus answer;
    std::function<void()> action;
};

OSStatus record(EventHandlerCallRef call, EventRef, void* userData)
{
    EXPECT_NE(call, nullptr);
    auto* recorder = static_cast<Recorder*>(userData);
    // The name is logged before the action runs, so the log shows the order in which handlers were
    // entered, even when an action changes the handler list.
    recorder->log->push_back(recorder->name);
    if (recorder->action)
        recorder->action();
    return recorder->answer;
}

// Handlers installed here write to one shared log, so a test can check order across handlers and
// windows.
class Dispatch : public testing::Test {
protected:
    // The recorder's address becomes the handler's user data, so the recorder must outlive every
    // event that can reach the handler. By default the handler listens for raw key-down events on
    // window 0.
    EventHandlerRef install(Recorder& recorder, WindowRef window = fakeWindow(0),
        EventTypeSpec type = {kEventClassKeyboard, kEventRawKeyDown})
    {
        recorder.log = &log;
        EventHandlerRef ref = nullptr;
        EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(record), 1, &type, &recorder, &ref), noErr);
        return ref;
    }
    OSStatus send(WindowRef window = fakeWindow(0), uint32_t kind = kEventRawKeyDown)
    {
        EventRef event = makeEvent(kEventClassKeyboard, kind);
        const OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window));
        // A count of 1 after the dispatch shows that sending the event leaves no reference behind,
        // whatever the handlers answered.
        EXPECT_EQ(GetEventRetainCount(event), 1u);
        ReleaseEvent(event);
        return status;
    }
    // Window 0 has the same address in every test, so handlers left on its target would be called
    // in the next test with a dead recorder. Targets of other windows are the test's own to
    // dispose of.
    void TearDown() override { VNLSystemDisposeWindowEventTarget(fakeWindow(0)); }

    std::vector<std::string> log;
};

TEST_F(Dispatch, LastInstalledFirstUntilOneHandlesIt)
{
    // The second recorder answers eventNotHandledErr, so the event moves on to the first, whose
    // noErr becomes the result of the send.
    Recorder first{"first", noErr}, second{"second"}, third{"third", 5};
    install(first);
    install(second);
    EXPECT_EQ(send(), noErr);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));

    log.clear();
    install(third);
    EXPECT_EQ(send(), 5) << "any answer but eventNotHandledErr ends the dispatch";
    EXPECT_EQ(log, (std::vector<std::string>{"third"}));
}

TEST_F(Dispatch, OnlyMatchingTypesAndTheirOwnWindow)
{
    // One handler matches the window but not the kind, the other the kind but not the window, so a
    // key-down event to window 0 must reach neither.
    Recorder up{"up"}, other{"other window"};
    install(up, fakeWindow(0), {kEventClassKeyboard, kEventRawKeyUp});
    install(other, fakeWindow(1));
    EXPECT_EQ(send(), eventNotHandledErr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(send(fakeWindow(0), kEventRawKeyUp), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"up"}));
    VNLSystemDisposeWindowEventTarget(fakeWindow(1));
}

TEST_F(Dispatch, HandlersChangingTheListDuringADispatch)
{
    // The remover is installed last and so runs first. It removes itself and the victim and
    // installs a new handler, all while the event is being dispatched. The victim must not be
    // called any more, and the new handler must wait for the next event.
    Recorder late{"installed during"}, victim{"removed by another"}, remover{"remover"};
    EventHandlerRef victimRef = install(victim);
    EventHandlerRef removerRef = install(remover);
    remover.action = [&] {
        EXPECT_EQ(RemoveEventHandler(removerRef), noErr);
        EXPECT_EQ(RemoveEventHandler(victimRef), noErr);
        install(late);
    };
    EXPECT_EQ(send(), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
    log.clear();
    EXPECT_EQ(send(), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"installed during"}));
}

TEST_F(Dispatch, AHandlerMayDisposeOfItsWindowsTarget)
{
    // The disposer runs first because it was installed last, and the target vanishes while the
    // dispatch is still under way. TearDown disposes of the same window again, so a repeated
    // disposal has to be accepted.
    Recorder disposer{"disposer"}, next{"next"};
    install(next);
    install(disposer);
    disposer.action = [] { VNLSystemDisposeWindowEventTarget(fakeWindow(0)); };
    EXPECT_EQ(send(), eventNotHandledErr);
    EXPECT_EQ(log, (std::vector<std::string>{"disposer"})) << "handlers of a disposed target are not called";
}

TEST_F(Dispatch, StaleAndBadReferencesAreRefused)
{
    Recorder recorder{"r"};
    EventHandlerRef ref = install(recorder);
    EXPECT_EQ(RemoveEventHandler(ref), noErr);
    // The same reference is given again after its handler is gone; it must be recognised as stale
    // and answered with an error.
    EXPECT_EQ(RemoveEventHandler(ref), paramErr);
    EXPECT_EQ(RemoveEventHandler(nullptr), paramErr);
    EventTypeSpec type{kEventClassKeyboard, kEventRawKeyDown};
    EXPECT_EQ(InstallEventHandler(nullptr, record, 1, &type, &recorder, nullptr), paramErr);
    EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(fakeWindow(0)), nullptr, 1, &type, &recorder, nullptr), paramErr);
    EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(fakeWindow(0)), record, 1, nullptr, &recorder, nullptr), paramErr);
    EXPECT_EQ(GetWindowEventTarget(nullptr), nullptr);
    EXPECT_EQ(SendEventToEventTarget(nullptr, GetWindowEventTarget(fakeWindow(0))), paramErr);
}

// ---- The classic record of a keyboard event.

TEST(ConvertToEventRecord, RawKeyboardEvents)
{
    // A Point lists the vertical coordinate first, so 40 is v and 30 is h; unequal values make a
    // swap show up.
    VNLSystemSetGlobalMouse({40, 30});
    // btnState is set while the mouse button is up, so the cases with button false expect it and
    // the one with the button pressed does not.
    const struct {
        uint32_t kind;
        bool button;
        EventKind what;
        EventModifiers modifiers;
    } cases[] = {
        {kEventRawKeyDown, false, keyDown, shiftKey | btnState},
        {kEventRawKeyRepeat, false, autoKey, shiftKey | btnState},
        {kEventRawKeyUp, true, keyUp, shiftKey},
    };
    for (const auto& c : cases) {
        VNLSystemSetButton(c.button);
        // The key code is wider than a byte on purpose: only 0x34 of 0x1234 reaches the message,
        // followed by 0xC3, the first of the two character bytes, which gives 0x34C3.
        EventRef event = MacClientMakeRawKey(c.kind, 0x1234, "\xC3\xA9", 2, nullptr);
        const uint32_t modifiers = shiftKey;
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        EventRecord record;
        // Filled with junk so that a field the conversion forgets to set fails its check instead
        // of passing as zero.
        std::memset(&record, 0xAB, sizeof record);
        ASSERT_TRUE(ConvertEventRefToEventRecord(event, &record));
        EXPECT_EQ(EventKind(record.what), c.what);
        EXPECT_EQ(uint32_t(record.message), 0x34C3u) << "key code's low byte, then the first character byte";
        EXPECT_EQ(int16_t(record.where.v), 40);
        EXPECT_EQ(int16_t(record.where.h), 30);
        EXPECT_EQ(EventModifiers(record.modifiers), c.modifiers);
        EXPECT_EQ(uint32_t(record.when), EventTimeToTicks(GetEventTime(event)));
        ReleaseEvent(event);
    }
}

TEST(ConvertToEventRecord, OtherEventsGiveANullRecord)
{
    EventRef modifiers = makeEvent(kEventClassKeyboard, kEventRawKeyModifiersChanged);
    EventRef text = makeEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    for (EventRef event : {modifiers, text, EventRef(nullptr)}) {
        EventRecord record;
        // The record starts out looking like a real key-down event, so the checks below prove that
        // a refused conversion clears it and does not just leave it alone.
        record.what = keyDown;
        record.message = 5;
        EXPECT_FALSE(ConvertEventRefToEventRecord(event, &record));
        EXPECT_EQ(EventKind(record.what), nullEvent);
        EXPECT_EQ(uint32_t(record.message), 0u);
    }
    // A missing record must be refused without a write, even though the event itself exists.
    EXPECT_FALSE(ConvertEventRefToEventRecord(modifiers, nullptr));
    ReleaseEvent(modifiers);
    ReleaseEvent(text);
}

} // namespace
