// vantorel-playmedia: plays a RealPlayer source and a Silverlight application the way a host does,
// and prints what reaches the host: the RealPlayer callbacks, the volume set through the
// preferences, and the page calls of the Silverlight application with the answers it gets.
//
//   vantorel-playmedia [--plugins FOLDER] [--volume V] [--time SECONDS] REALMEDIA XAP [NAME=VALUE...]
//
// The plug-ins are "FakeRealPlayer.plugin" and "FakeSilverlight.plugin" in FOLDER (the project's
// own fake players; a host points the preferences at the real ones). NAME=VALUE words are host
// attributes for the Silverlight view. Exits with 1 when a source cannot be played, 2 on a bad
// command line.
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZRealView.h>
#include <Vantorel/QZSilverLightView.h>
#include <Vantorel/QZVNLPreferences.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the command line settles, with a default for each option that is left out. Both players
// take it by const reference, so the second one sees the same settings as the first.
struct Options {
    std::string plugins = VANTOREL_PLUGIN_DIR;
    float volume = 0.29f;
    double seconds = 0.2;
    std::string media;
    std::string application;
    // keys[i] belongs to values[i]. parse appends to both together, so they stay equally long, and
    // a repeated NAME is kept as a second pair.
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // False for the last word. An option standing there without its value falls through to the
        // "--" test below, which refuses the whole command line, so argv[++i] does not run past
        // the last word.
        const bool hasValue = i + 1 < argc;
        if (word == "--plugins" && hasValue)
            options.plugins = argv[++i];
        else if (word == "--volume" && hasValue)
            options.volume = std::strtof(argv[++i], nullptr);
        else if (word == "--time" && hasValue)
            options.seconds = std::strtod(argv[++i], nullptr);
        else if (word.rfind("--", 0) == 0)
            return std::nullopt;
        else if (positional.size() >= 2 && word.find('=') != std::string::npos) {
            // Splits at the first '=': "a=b=c" gives the key "a" and the value "b=c", and "a="
            // gives an empty value. A word counts as an attribute only once both sources are
            // known, so either path may contain '=' itself.
            options.keys.push_back(word.substr(0, word.find('=')));
            options.values.push_back(word.substr(word.find('=') + 1));
        } else
            positional.push_back(word);
    }
    // A third plain word is refused here as well as a missing source.
    if (positional.size() != 2)
        return std::nullopt;
    options.media = positional[0];
    options.application = positional[1];
    return options;
}

// Nil gets a word of its own, so that the output tells a missing value from an empty string.
std::string text(const HostValue& value)
{
    return value.isNil() ? "nil" : value.description();
}

std::string list(const HostValue& arguments)
{
    std::string out;
    // The comma goes before each element but the first, so an empty list gives "" and the page
    // call prints as name().
    for (size_t i = 0; i < arguments.count(); ++i)
        out += (i ? ", " : "") + text(arguments.objectAtIndex(i));
    return out;
}

bool playReal(const Options& options, NSView& content)
{
    QZRealViewDelegate delegate;
    delegate.realViewChangePositionWithLength = [](QZRealView&, int32_t position, int32_t length) {
        std::printf("real: position %d of %d ms\n", position, length);
    };
    delegate.realViewReceiveErrorWithLevelRmaCodeUserCodeUserStringMoreInfo = [](QZRealView&, const HostValue& error,
        int32_t severity, int32_t rma, int32_t user, const HostValue& userString, const std::shared_ptr<NSURL>& url) {
        std::printf("real: error \"%s\" severity %d rma %d user %d \"%s\" %s\n", text(error).c_str(), severity, rma, user,
            text(userString).c_str(), url ? url->absoluteString().c_str() : "nil");
    };
    delegate.realViewDidCallFunctionWithArguments = [](QZRealView&, const HostValue& name, const HostValue& arguments) {
        std::printf("real: page call %s(%s)\n", name.UTF8String().c_str(), list(arguments).c_str());
    };
    auto view = QZRealView::create(NSMakeRect(0, 0, 320, 240));
    // The delegate and the callback flags are set before loading, so that a callback made during
    // the load already finds them.
    view->setDelegate(&delegate);
    view->setCallbackFlags(3);
    content.addSubview(view);
    const bool loaded = view->loadMovieAtPath(options.media);
    std::printf("real: %s %s\n", options.media.c_str(), loaded ? "playing" : "not played");
    if (!loaded)
        return false;
    view->doPlay();
    // The run loop is turned once before and once after the move to 1500, which gives the work
    // queued by each step time to run before the title, clip size and volume are read.
    NSRunLoop::currentRunLoop().runForTimeInterval(options.seconds);
    view->setPosition(1500);
    NSRunLoop::currentRunLoop().runForTimeInterval(options.seconds);
    std::printf("real: title \"%s\", clip %dx%d, volume %d\n", text(view->title()).c_str(), view->clipWidth(),
        view->clipHeight(), view->volumeLevel());
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    // The volume is changed while the view is still playing, and the level is read again to show
    // the effect on it. The preferences object is shared, so both settings are still in place when
    // playSilverlight runs.
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setSoundVolume(options.volume);
    std::printf("real: process volume %g gives level %d\n", double(options.volume), view->volumeLevel());
    view->removeFromSuperview();
    return true;
}

bool playSilverlight(const Options& options, NSView& content)
{
    QZSilverLightViewDelegate delegate;
    delegate.silverlightViewCallFunctionWithArguments = [](QZSilverLightView&, const HostValue& name,
                                                            const HostValue& arguments) {
        std::printf("silverlight: page call %s(%s) answered \"handled\"\n", name.UTF8String().c_str(),
            list(arguments).c_str());
        // The line printed above names this answer in a literal of its own, so the two texts have
        // to be changed together.
        return HostValue::string("handled");
    };
    auto view = QZSilverLightView::create(NSMakeRect(0, 0, 320, 240));
    view->setDelegate(&delegate);
    // The init parameters and the host attributes are handed over before loadMovieAtPath, so that
    // they are known when the application starts.
    view->setInitParams("from=vantorel-playmedia");
    view->setAttributeKeysAndValues(options.keys, options.values);
    content.addSubview(view);
    const bool loaded = view->loadMovieAtPath(options.application);
    std::printf("silverlight: %s %s\n", options.application.c_str(), loaded ? "running" : "not run");
    if (!loaded)
        return false;
    NSRunLoop::currentRunLoop().runForTimeInterval(options.seconds);
    view->removeFromSuperview();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: vantorel-playmedia [--plugins FOLDER] [--volume V] [--time SECONDS] "
                             "REALMEDIA XAP [NAME=VALUE...]\n");
        return 2;
    }
    // The plug-in paths are set before a view exists, so that both views find them when they load
    // their source.
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->setRealPlayerPluginPath(options->plugins + "/FakeRealPlayer.plugin");
    preferences->setSilverlightPluginPath(options->plugins + "/FakeSilverlight.plugin");
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 640, 480));
    auto content = NSView::viewWithFrame(NSMakeRect(0, 0, 640, 480));
    window->setContentView(content);
    window->makeKeyAndOrderFront();
    // Both results are stored before they are combined. Joining the two calls themselves with &&
    // would skip the Silverlight run after a failed RealPlayer one.
    const bool real = playReal(*options, *content);
    const bool silverlight = playSilverlight(*options, *content);
    window->close();
    return real && silverlight ? 0 : 1;
}
