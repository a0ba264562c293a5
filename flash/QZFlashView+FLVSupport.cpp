// FLV playback: the view loads the framework's player movie and drives it through its movie
// variables. The play state lives in the movie; the view keeps none.
//
// A command sent while no plug-in runs went nowhere, so it answers NO. Every command may stop
// or drop the view from inside the plug-in, so the multi-step ones hold the view and ask again
// before each step.
#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/QZFlashView.h>

#include <filesystem>
#include <system_error>

namespace {

// Play states of the player movie.
enum PlayState : int32_t { playState = 1, stopState = 3, rewindState = 4, backState = 5, forwardState = 6, seekState = 7 };

std::shared_ptr<NSData> playerMovieData()
{
    const auto bundle = NSBundle::bundleWithIdentifier(NSBundle::frameworkIdentifier);
    const auto path = bundle ? bundle->pathForResourceOfType("flv", "swf") : std::nullopt;
    const auto data = path ? NSData::dataWithContentsOfFile(*path) : nullptr;
    return data && data->length() ? data : nullptr;
}

// The movie resolves a relative name against its own URL, which is this very file's: it must get
// the path the URL was made from.
std::string absolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

bool QZFlashView::setPlayerVariable(const char* name, const HostValue& value)
{
    if (!isStarted())
        return false;
    setVariableToValue(HostValue::string(name), value);
    return true;
}

bool QZFlashView::loadFlvAtPath(const std::string& path)
{
    const auto self = retained<QZFlashView>();
    const auto movie = playerMovieData();
    if (!movie) {
        stop();
        return false;
    }
    const std::string absolute = absolutePath(path);
    const auto url = NSURL::fileURLWithPath(absolute);
    const bool loaded = loadMovieAtURLWithBaseURL(movie, url, url);
    setFlvName(absolute);
    setRepeatStyle(true);
    return loaded;
}

bool QZFlashView::setFlvName(const std::string& path)
{
    return setPlayerVariable("myVars.movieName", HostValue::string(path));
}

bool QZFlashView::playFlv()
{
    return setPlayerVariable("myVars.playState", HostValue::numberWithInt(playState));
}

bool QZFlashView::stopPlayFlv()
{
    return setPlayerVariable("myVars.playState", HostValue::numberWithInt(stopState));
}

bool QZFlashView::rewindFlv()
{
    return setPlayerVariable("myVars.playState", HostValue::numberWithInt(rewindState));
}

bool QZFlashView::backFlv()
{
    return setPlayerVariable("myVars.playState", HostValue::numberWithInt(backState));
}

bool QZFlashView::forwardFlv()
{
    return setPlayerVariable("myVars.playState", HostValue::numberWithInt(forwardState));
}

bool QZFlashView::gotoTime(double time)
{
    const auto self = retained<QZFlashView>();
    return setPlayerVariable("seekTime", HostValue::numberWithDouble(time))
        && setPlayerVariable("myVars.playState", HostValue::numberWithInt(seekState));
}

bool QZFlashView::setRepeatStyle(bool repeat)
{
    return setPlayerVariable("autoRepeat", HostValue::numberWithInt(repeat ? 1 : 0));
}

double QZFlashView::totalTime()
{
    return getVariable(HostValue::string("totTime")).doubleValue();
}

double QZFlashView::currentTime()
{
    return getVariable(HostValue::string("curTime")).doubleValue();
}

bool QZFlashView::getFlvWidthHeight(float& width, float& height)
{
    const auto self = retained<QZFlashView>();
    width = 0;
    height = 0;
    if (!setPlayerVariable("myVars.getSizes", HostValue::numberWithInt(1)))
        return false;
    width = getVariable(HostValue::string("movieWidth")).floatValue();
    height = getVariable(HostValue::string("movieHeight")).floatValue();
    return true;
}
