// The RealPlayer view against the fake RealPlayer: its attributes, the wrappers, the volume of the
// preferences, the callbacks to the delegate, and the reload on a move to another window.
#include <Vantorel/QZRealView.h>

#include "PlayerViewFixture.h"
#include "TestHttpServer.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const NSRect frame = NSMakeRect(0, 0, 200, 100);

// A delegate that writes what it hears as text, and may act on each message.
struct RecordingRealDelegate : QZRealViewDelegate {
    RecordingRealDelegate()
    {
        realViewChangePositionWithLength = [this](QZRealView&, int32_t position, int32_t length) {
            heard.push_back("position(" + std::to_string(position) + "," + std::to_string(length) + ")");
            if (onMessage)
                onMessage();
        };
        realViewReceiveErrorWithLevelRmaCodeUserCodeUserStringMoreInfo = [this](QZRealView&, const HostValue& text,
            int32_t severity, int32_t rma, int32_t user, const HostValue& userString, const std::shared_ptr<NSURL>& url) {
            heard.push_back("error(" + text.description() + "," + std::to_string(severity) + "," + std::to_string(rma) +
                "," + std::to_string(user) + "," + userString.description() + "," +
                (url ? url->absoluteString() : std::string("nil")) + ")");
            if (onMessage)
                onMessage();
        };
        realViewDidCallFunctionWithArguments = [this](QZRealView&, const HostValue& name, const HostValue& arguments) {
            heard.push_back("call " + name.UTF8String() + "(" + std::to_string(arguments.count()) + ")");
            if (onMessage)
                onMessage();
        };
    }
    std::vector<std::string> heard;
    std::function<void()> onMessage;
};

class RealViewTest : public PlayerViewFixture {
protected:
    RealViewTest() : PlayerViewFixture("FakeRealPlayer") { }

    void SetUp() override
    {
        PlayerViewFixture::SetUp();
        QZVNLPreferences::sharedPreferences()->setRealPlayerPluginPath(testpaths::pluginBundle("FakeRealPlayer"));
        media = folder.writeFile("clip.rm", "fake RealMedia bytes");
        view = QZRealView::create(frame);
        ASSERT_TRUE(view);
        containers[0]->addSubview(view);
    }
    void TearDown() override
    {
        QZVNLPreferences::sharedPreferences()->setShouldOverrideSoundVolume(false);
        PlayerViewFixture::TearDown();
    }

    // Loaded and playing at 2500 ms, volume 40, muted; the log starts empty.
    void playing()
    {
        ASSERT_TRUE(view->loadMovieAtPath(media));
        ASSERT_TRUE(view->doPlay());
        ASSERT_TRUE(view->setPosition(2500));
        view->setVolumeLevel(40);
        ASSERT_TRUE(view->setMuted(true));
        log.clear();
    }
    int loads() const { return log.control("real-loads"); }

    std::string media;
    std::shared_ptr<QZRealView> view;
};

TEST_F(RealViewTest, TheAttributesReplaceTheHostsAndTheSourceComesLast)
{
    view->setAttributeKeysAndValues({"fake-length", "controls"}, {"9000", "All"});
    view->setCallbackFlags(3);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    const std::vector<std::string> created = lines("NPP_New ");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0],
        "NPP_New type=\"audio/x-pn-realaudio-plugin\" mode=1 argc=5 controls=\"ImageWindow\" "
        "type=\"audio/x-pn-realaudio-plugin\" IMAGESTATUS=\"false\" SCRIPTCALLBACKS=\"OnPosLength,OnErrorMessage\" src=\"" +
            NSURL::fileURLWithPath(media)->absoluteString() + "\"");
    EXPECT_EQ(view->length(), 60000) << "the host's fake-length never reached the plug-in";
    EXPECT_FALSE(view->isOpaque());
    // The flags are read at the next start.
    view->setCallbackFlags(0);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    EXPECT_EQ(lines("NPP_New ").back().find("SCRIPTCALLBACKS"), std::string::npos);
}

// The wrapper, the plug-in method it calls, and what it answers on a fresh player.
struct WrapperRow {
    const char* method;
    std::function<std::string(QZRealView&)> call;
    const char* fresh;
};

std::string text(bool value) { return value ? "YES" : "NO"; }
std::string text(int32_t value) { return std::to_string(value); }
std::string text(const HostValue& value) { return value.isNil() ? "nil" : value.description(); }
std::string text(const std::shared_ptr<NSURL>& url) { return url ? url->absoluteString() : "nil"; }

template <class F>
std::function<std::string(QZRealView&)> wrap(F f)
{
    return [f](QZRealView& v) { return text(f(v)); };
}

std::vector<WrapperRow> wrapperRows()
{
    const HostValue t = HostValue::string("T");
    return {
        {"CanPlay", wrap([](QZRealView& v) { return v.canPlay(); }), "YES"},
        {"CanPause", wrap([](QZRealView& v) { return v.canPause(); }), "NO"},
        {"CanStop", wrap([](QZRealView& v) { return v.canStop(); }), "NO"},
        {"DoPlay", wrap([](QZRealView& v) { return v.doPlay(); }), "YES"},
        {"DoPause", wrap([](QZRealView& v) { return v.doPause(); }), "YES"},
        {"DoStop", wrap([](QZRealView& v) { return v.doStop(); }), "YES"},
        {"GetBufferingTimeElapsed", wrap([](QZRealView& v) { return v.bufferingTimeElapsed(); }), "1500"},
        {"GetBufferingTimeRemaining", wrap([](QZRealView& v) { return v.bufferingTimeRemaining(); }), "0"},
        {"GetLastMessage", wrap([](QZRealView& v) { return v.lastMessage(); }), ""},
        {"GetPlayState", wrap([](QZRealView& v) { return v.playState(); }), "0"},
        {"GetLength", wrap([](QZRealView& v) { return v.length(); }), "60000"},
        {"SetPosition", wrap([](QZRealView& v) { return v.setPosition(1234); }), "YES"},
        {"GetPosition", wrap([](QZRealView& v) { return v.position(); }), "1234"},
        {"SetTitle", wrap([t](QZRealView& v) { return v.setTitle(t); }), "YES"},
        {"GetTitle", wrap([](QZRealView& v) { return v.title(); }), "T"},
        {"SetAuthor", wrap([](QZRealView& v) { return v.setAuthor(HostValue::string("A")); }), "YES"},
        {"GetAuthor", wrap([](QZRealView& v) { return v.author(); }), "A"},
        {"SetCopyright", wrap([](QZRealView& v) { return v.setCopyright(HostValue::numberWithInt(7)); }), "YES"},
        {"GetCopyright", wrap([](QZRealView& v) { return v.copyright(); }), "7"},
        {"GetClipHeight", wrap([](QZRealView& v) { return v.clipHeight(); }), "240"},
        {"GetClipWidth", wrap([](QZRealView& v) { return v.clipWidth(); }), "320"},
        {"SetWantErrors", wrap([](QZRealView& v) { return v.setWantErrors(false); }), "YES"},
        {"GetWantErrors", wrap([](QZRealView& v) { return v.wantErrors(); }), "NO"},
        {"GetLastErrorSeverity", wrap([](QZRealView& v) { return v.lastErrorSeverity(); }), "0"},
        {"GetLastErrorUserCode", wrap([](QZRealView& v) { return v.lastErrorUserCode(); }), "0"},
        {"GetLastErrorUserString", wrap([](QZRealView& v) { return v.lastErrorUserString(); }), ""},
        {"GetLastErrorRMACode", wrap([](QZRealView& v) { return v.lastErrorRMACode(); }), "0"},
        {"GetLastErrorMoreInfoURL", wrap([](QZRealView& v) { return v.lastErrorMoreInfoURL(); }), "nil"},
        {"GetOriginalSize", wrap([](QZRealView& v) { return v.isOriginalSize(); }), "NO"},
        {"SetOriginalSize", wrap([](QZRealView& v) { return v.makeOriginalSize(); }), "YES"},
        {"SetMute", wrap([](QZRealView& v) { return v.setMuted(true); }), "YES"},
        {"GetMute", wrap([](QZRealView& v) { return v.isMuted(); }), "YES"},
        {"SetVolume", wrap([](QZRealView& v) { v.setVolumeLevel(33); return HostValue(); }), "nil"},
        {"GetVolume", wrap([](QZRealView& v) { return v.volumeLevel(); }), "33"},
        {"GetStereoState", wrap([](QZRealView& v) { return v.isStereo(); }), "YES"},
    };
}

TEST_F(RealViewTest, EachOfTheThirtyFiveWrappersCallsItsMethod)
{
    const std::vector<WrapperRow> rows = wrapperRows();
    ASSERT_EQ(rows.size(), 35u);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    for (const WrapperRow& row : rows) {
        log.clear();
        EXPECT_EQ(row.call(*view), row.fresh) << row.method;
        const std::vector<std::string> invoked = lines("NPO_Invoke ");
        ASSERT_EQ(invoked.size(), 1u) << row.method;
        EXPECT_EQ(invoked[0].rfind(std::string("NPO_Invoke ") + row.method + "(", 0), 0u) << invoked[0];
    }
}

TEST_F(RealViewTest, ArgumentsReachThePluginInTheirKinds)
{
    ASSERT_TRUE(view->loadMovieAtPath(media));
    log.clear();
    view->setPosition(-5);
    view->setMuted(false);
    view->setWantErrors(true);
    view->setVolumeLevel(28);
    view->setTitle(HostValue::null());
    EXPECT_EQ(lines("NPO_Invoke "), (std::vector<std::string>{"NPO_Invoke SetPosition(int:-5) -> true",
                                         "NPO_Invoke SetMute(false) -> true", "NPO_Invoke SetWantErrors(true) -> true",
                                         "NPO_Invoke SetVolume(int:28) -> void", "NPO_Invoke SetTitle(null) -> true"}));
    // A nil object cannot be an argument: the plug-in is not called.
    log.clear();
    EXPECT_FALSE(view->setTitle(HostValue()));
    EXPECT_TRUE(lines("NPO_").empty());
}

TEST_F(RealViewTest, WrapperResultsByAnswerKind)
{
    const struct {
        const char* method;
        const char* answer;
        std::function<std::string(QZRealView&)> call;
        const char* expected;
    } rows[] = {
        {"GetPosition", "int:12", wrap([](QZRealView& v) { return v.position(); }), "12"},
        {"GetPosition", "double:7.9", wrap([](QZRealView& v) { return v.position(); }), "7"},
        {"GetPosition", "double:1e20", wrap([](QZRealView& v) { return v.position(); }), "2147483647"},
        {"GetPosition", "double:nan", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"GetPosition", "string:34ms", wrap([](QZRealView& v) { return v.position(); }), "34"},
        {"GetPosition", "true", wrap([](QZRealView& v) { return v.position(); }), "1"},
        {"GetPosition", "null", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"GetPosition", "object", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"GetPosition", "void", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"GetPosition", "fail", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"GetPosition", "missing", wrap([](QZRealView& v) { return v.position(); }), "0"},
        {"CanPlay", "int:2", wrap([](QZRealView& v) { return v.canPlay(); }), "YES"},
        {"CanPlay", "int:0", wrap([](QZRealView& v) { return v.canPlay(); }), "NO"},
        {"CanPlay", "string:YES", wrap([](QZRealView& v) { return v.canPlay(); }), "YES"},
        {"CanPlay", "string:0", wrap([](QZRealView& v) { return v.canPlay(); }), "NO"},
        {"CanPlay", "null", wrap([](QZRealView& v) { return v.canPlay(); }), "NO"},
        {"CanPlay", "fail", wrap([](QZRealView& v) { return v.canPlay(); }), "NO"},
        {"GetTitle", "string:A\\x20title", wrap([](QZRealView& v) { return v.title(); }), "A title"},
        {"GetTitle", "int:5", wrap([](QZRealView& v) { return v.title(); }), "5"},
        {"GetTitle", "null", wrap([](QZRealView& v) { return v.title(); }), "<null>"},
        {"GetTitle", "object", wrap([](QZRealView& v) { return v.title(); }), "<null>"},
        {"GetTitle", "void", wrap([](QZRealView& v) { return v.title(); }), "nil"},
        {"GetTitle", "fail", wrap([](QZRealView& v) { return v.title(); }), "nil"},
        {"GetLastErrorMoreInfoURL", "string:http://e/more", wrap([](QZRealView& v) { return v.lastErrorMoreInfoURL(); }),
            "http://e/more"},
        {"GetLastErrorMoreInfoURL", "string:not\\x20a\\x20url",
            wrap([](QZRealView& v) { return v.lastErrorMoreInfoURL(); }), "nil"},
        {"GetLastErrorMoreInfoURL", "int:5", wrap([](QZRealView& v) { return v.lastErrorMoreInfoURL(); }), "nil"},
    };
    ASSERT_TRUE(view->loadMovieAtPath(media));
    for (const auto& row : rows) {
        ASSERT_EQ(log.control(std::string("answer ") + row.method + " " + row.answer), 0) << row.answer;
        EXPECT_EQ(row.call(*view), row.expected) << row.method << " " << row.answer;
        log.control("answer-clear");
    }
}

TEST_F(RealViewTest, AViewThatDoesNotRunAnswersNothingAndCallsNothing)
{
    const auto check = [this](const char* when) {
        log.clear();
        for (const WrapperRow& row : wrapperRows()) {
            const std::string answer = row.call(*view);
            EXPECT_TRUE(answer == "NO" || answer == "0" || answer == "nil") << when << " " << row.method << " " << answer;
        }
        EXPECT_TRUE(lines("NPO_").empty()) << when;
        EXPECT_TRUE(lines("NPP_GetValue").empty()) << when;
    };
    check("never started");
    ASSERT_TRUE(view->loadMovieAtPath(media));
    view->stop();
    check("stopped");
}

TEST_F(RealViewTest, TheErrorWishIsStoredWhileStoppedAndPushedAtEveryStart)
{
    EXPECT_TRUE(view->wantsErrors());
    EXPECT_FALSE(view->setWantErrors(false)) << "no plug-in runs";
    EXPECT_FALSE(view->wantsErrors());
    ASSERT_TRUE(view->loadMovieAtPath(media));
    EXPECT_EQ(lines("NPO_Invoke SetWantErrors"), std::vector<std::string>{"NPO_Invoke SetWantErrors(false) -> true"});
    EXPECT_FALSE(view->wantErrors());
    view->setWantErrors(true);
    log.clear();
    ASSERT_TRUE(view->loadMovieAtPath(media));
    EXPECT_EQ(lines("NPO_Invoke SetWantErrors"), std::vector<std::string>{"NPO_Invoke SetWantErrors(true) -> true"});
}

TEST_F(RealViewTest, ViewsShareOnePackageAndEveryLiveViewHearsTheProcessVolume)
{
    auto second = QZRealView::create(frame);
    ASSERT_TRUE(second);
    containers[1]->addSubview(second);
    EXPECT_EQ(view->pluginPackage(), second->pluginPackage());
    EXPECT_EQ(view->pluginPackage(), QZRealView::netscapePluginObject());
    ASSERT_TRUE(view->loadMovieAtPath(media));
    ASSERT_TRUE(second->loadMovieAtPath(media));
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    log.clear();
    preferences->setSoundVolume(0.29f);
    EXPECT_TRUE(lines("NPO_Invoke SetVolume").empty()) << "the volume switch is off";
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setSoundVolume(0.29f);
    EXPECT_EQ(lines("NPO_Invoke SetVolume"), std::vector<std::string>(2, "NPO_Invoke SetVolume(int:28) -> void"));
    EXPECT_EQ(view->volumeLevel(), 28);
    // A released view leaves the preferences' list.
    std::weak_ptr<QZRealView> gone = second;
    second->removeFromSuperview();
    second.reset();
    EXPECT_TRUE(gone.expired());
    log.clear();
    preferences->setSoundVolume(1.0f);
    EXPECT_EQ(lines("NPO_Invoke SetVolume"), std::vector<std::string>{"NPO_Invoke SetVolume(int:100) -> void"});
}

// A volume listener ahead of the view in the preferences' list drops the host's view.
class Dropper : public QZRealViewVolume {
public:
    explicit Dropper(std::shared_ptr<QZRealView>& held) : held_(held) { }
    void setVolumeLevel(int) override { held_.reset(); }

private:
    std::shared_ptr<QZRealView>& held_;
};

TEST_F(RealViewTest, AViewReleasedWhileThePreferencesWalkTheirListIsSkipped)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    std::shared_ptr<QZRealView> doomed = QZRealView::create(frame);
    auto dropper = std::make_shared<Dropper>(doomed);
    // The list is walked in the order of registration: the dropper must stand before doomed.
    preferences->removeRealView(view.get());
    preferences->addRealView(dropper);
    preferences->removeRealView(doomed.get());
    preferences->addRealView(doomed);
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setSoundVolume(0.5f);
    EXPECT_FALSE(doomed);
    preferences->removeRealView(dropper.get());
}

// In a process whose RealPlayer path was never pointed at a player: the package cannot load.
TEST(RealViewWithoutPlayer, AViewIsMadeButNeverRuns)
{
    QZVNLPreferences::sharedPreferences()->setRealPlayerPluginPath(std::nullopt);
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    auto view = QZRealView::create(frame);
    ASSERT_TRUE(view);
    window->setContentView(view);
    TemporaryFolder folder;
    EXPECT_FALSE(view->loadMovieAtPath(folder.writeFile("clip.rm", "bytes")));
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(view->position(), 0);
    EXPECT_FALSE(view->doPlay());
}

TEST_F(RealViewTest, CallbacksReachTheDelegateAsRouted)
{
    RecordingRealDelegate delegate;
    view->setDelegate(&delegate);
    view->setCallbackFlags(3);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    const auto after = [&](const std::function<void()>& act) {
        delegate.heard.clear();
        log.clear();
        act();
        view->sendNullEvent();
        return delegate.heard;
    };
    using Heard = std::vector<std::string>;
    EXPECT_EQ(after([&] { view->doPlay(); }), Heard{"position(0,60000)"});
    EXPECT_EQ(lines("NPN_Invoke"), std::vector<std::string>{"NPN_Invoke OnPosLength(int:0, int:60000) -> true void"});
    EXPECT_EQ(after([&] {
        log.control("real-error int:2 int:-5 string:9 string:user string:http://e/more string:Broken");
    }),
        (Heard{"error(Broken,2,-5,9,user,http://e/more)", "call OnErrorMessage(6)"}));
    EXPECT_EQ(after([&] { log.control("movie invoke OnPosLength int:1 int:2 int:3"); }), Heard{"call OnPosLength(3)"});
    EXPECT_EQ(after([&] { log.control("movie invoke OnPosLength"); }), Heard{"call OnPosLength(0)"});
    EXPECT_EQ(after([&] { log.control("movie invoke OnPosLength string:7 null"); }), Heard{"position(7,0)"});
    EXPECT_EQ(after([&] { log.control("movie invoke OnErrorMessage int:1 int:2 int:3 string:u int:0"); }),
        Heard{"call OnErrorMessage(5)"});
    EXPECT_EQ(after([&] { log.control("movie invoke showTitle string:x"); }), Heard{"call showTitle(1)"});
    EXPECT_EQ(after([&] { log.control("movie evaluate window.OnPosLength(5,\\x206)"); }), Heard{"position(5,6)"});
    // A call without a window before the name is a reference error in the script and reaches nobody.
    EXPECT_EQ(after([&] { log.control("movie evaluate OnPosLength(5,\\x206)"); }), Heard{});
}

TEST_F(RealViewTest, ADelegateWithoutThePlayersMessagesHearsNothing)
{
    RecordingRealDelegate partial;
    partial.realViewChangePositionWithLength = nullptr;
    view->setDelegate(&partial);
    view->setCallbackFlags(1);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    view->doPlay();
    view->sendNullEvent();
    EXPECT_EQ(partial.heard, std::vector<std::string>{"call OnPosLength(2)"});
    // A delegate set through the plug-in view's setDelegate is not a player delegate.
    QZNetscapePluginViewDelegate plain;
    view->QZNetscapePluginView::setDelegate(&plain);
    partial.heard.clear();
    view->doPlay();
    view->sendNullEvent();
    EXPECT_TRUE(partial.heard.empty());
    EXPECT_EQ(view->realDelegate(), nullptr);
}

TEST_F(RealViewTest, TheDelegateMayLetGoOfTheViewAndUnsetItselfInsideACallback)
{
    auto delegate = std::make_unique<RecordingRealDelegate>();
    view->setDelegate(delegate.get());
    view->setCallbackFlags(3);
    ASSERT_TRUE(view->loadMovieAtPath(media));
    std::weak_ptr<QZRealView> watch = view;
    delegate->onMessage = [&] {
        view->setDelegate(nullptr);
        view->removeFromSuperview();
        view.reset();
    };
    log.control("real-error int:2 int:-5 int:9 string:user string:http://e/more string:Broken");
    watch.lock()->sendNullEvent();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(delegate->heard.size(), 1u) << "the call after the error is not made once the delegate is gone";
}

TEST_F(RealViewTest, MovingToAnotherWindowReloadsAndRestoresPositionVolumeAndMute)
{
    playing();
    const int before = loads();
    containers[1]->addSubview(view);
    EXPECT_EQ(view->window(), windows[1].get());
    EXPECT_EQ(loads(), before + 1);
    EXPECT_TRUE(view->isStarted());
    EXPECT_EQ(view->position(), 2500);
    EXPECT_EQ(view->volumeLevel(), 40);
    EXPECT_TRUE(view->isMuted());
    EXPECT_EQ(lines("NPO_Invoke Set"), (std::vector<std::string>{"NPO_Invoke SetWantErrors(true) -> true",
                                           "NPO_Invoke SetPosition(int:2500) -> true",
                                           "NPO_Invoke SetVolume(int:40) -> void", "NPO_Invoke SetMute(true) -> true"}));
}

TEST_F(RealViewTest, AMoveOfAViewThatDoesNotRunDoesNothingMore)
{
    containers[1]->addSubview(view);
    EXPECT_EQ(view->window(), windows[1].get());
    EXPECT_TRUE(lines("NPP_").empty());
    EXPECT_TRUE(lines("NPO_").empty());
    EXPECT_FALSE(view->isStarted());
}

// A source that gives no bytes keeps the running instance (an empty one used to replace it).
TEST_F(RealViewTest, AReloadWhoseSourceGivesNothingKeepsTheRunningInstance)
{
    TestHttpServer server;
    server.respond("GET", "/private.rm", 401, "who are you");
    const auto bytes = NSData::dataWithString("fake RealMedia bytes");
    const struct {
        const char* what;
        std::function<bool()> load;
    } rows[] = {
        {"a removed file", [&] {
             const std::string doomed = folder.writeFile("doomed.rm", "fake RealMedia bytes");
             const bool loaded = view->loadMovieAtPath(doomed);
             std::remove(doomed.c_str());
             return loaded;
         }},
        {"bytes the host fed under a URL nobody serves",
            [&] {
                const auto url = NSURL::URLWithString("http://127.0.0.1:" + std::to_string(closedLocalPort()) + "/x.rm");
                return view->loadMovieAtURLWithBaseURL(bytes, url, url);
            }},
        {"a URL that needs the host's credentials",
            [&] {
                const auto url = NSURL::URLWithString(server.url("/private.rm"));
                return view->loadMovieAtURLWithBaseURL(bytes, url, url);
            }},
    };
    for (const auto& row : rows) {
        containers[0]->addSubview(view);
        ASSERT_TRUE(row.load()) << row.what;
        view->setPosition(2500);
        const NPP instance = view->plugin();
        const int before = loads();
        containers[1]->addSubview(view);
        EXPECT_EQ(loads(), before) << row.what;
        EXPECT_EQ(view->plugin(), instance) << row.what;
        EXPECT_TRUE(view->isStarted()) << row.what;
        EXPECT_EQ(view->position(), 2500) << row.what;
    }
}

// What the plug-in did not answer before the reload is not set afterwards (it used to be set to 0:
// silence, or the start of the media).
TEST_F(RealViewTest, OnlyWhatWasReadIsRestored)
{
    playing();
    ASSERT_EQ(log.control("answer GetVolume fail"), 0);
    ASSERT_EQ(log.control("answer GetPosition null"), 0);
    containers[1]->addSubview(view);
    log.control("answer-clear");
    EXPECT_EQ(lines("NPO_Invoke Set"),
        (std::vector<std::string>{"NPO_Invoke SetWantErrors(true) -> true", "NPO_Invoke SetMute(true) -> true"}));
    EXPECT_EQ(view->volumeLevel(), 40) << "the player's own volume stands";
}

// The new instance's first events make a page call whose delegate stops the view: the reload
// gives up and sets nothing on an instance that is gone.
TEST_F(RealViewTest, AHostThatStopsTheViewDuringTheReloadWins)
{
    playing();
    RecordingRealDelegate delegate;
    view->setDelegate(&delegate);
    delegate.onMessage = [&] { view->stop(); };
    ASSERT_EQ(log.control("movie invoke showTitle"), 0);
    containers[1]->addSubview(view);
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"call showTitle(0)"});
    EXPECT_FALSE(view->isStarted());
    EXPECT_TRUE(lines("NPO_Invoke SetPosition").empty());
    EXPECT_TRUE(lines("NPO_Invoke SetVolume").empty());
}

} // namespace
