// The player movie's part, played by the fake Flash plug-in since no Flash runtime exists here.
//
// The player movie is recognised by its document class name "VantorelFLVPlayer" in the movie's
// bytes (inflated when the movie is compressed), or forced with the attribute fake-player-movie=1.
// Each loaded movie is logged: "movie url=... bytes=N signature=FWS|CWS|none player=yes|no".
//
// Then the variables of the player movie's contract:
//   myVars.movieName   opens that FLV: an absolute path as it stands, a relative one resolved
//                      against the folder of the movie's own (file:) URL, as a movie resolves it;
//                      reads its header and onMetaData (duration, width, height), starts playing
//                      from 0. Logged "FLV open PATH -> ok duration=D width=W height=H" or
//                      "-> error WHY"; the variable flvStatus then reads "ok" or "error: WHY", and
//                      a file that cannot be played gives 0 for every time and size.
//   myVars.playState   1 play, 3 stop, 4 rewind (time 0), 5 back and 6 forward (5 seconds),
//                      7 seek to seekTime; logged "FLV state N -> playing|stopped at T"
//   seekTime, autoRepeat (1 loops at the end, else playing stops at the end)
//   myVars.getSizes    1 makes movieWidth and movieHeight answer the video's size (0 before)
//   totTime, curTime   the duration and the current time, in seconds
// Time advances while playing by flv-step seconds (attribute, default 0.02) at every null event,
// and by the command "flv-advance SECONDS" for every player movie. The computed variables are
// answered as doubles, or as their text with the attribute flv-answers=string (the kit's
// answer-GetVariable:NAME overrides give any other kind).
#include "FakeFlash.h"
#include "FlvFile.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace FakeFlash {

namespace {

constexpr const char* kPlayerMarker = "VantorelFLVPlayer";
constexpr double kStepSeconds = 5;
constexpr size_t kMaxInflated = 16u << 20;

PlayerMovie& movieOf(kit::Instance& instance)
{
    return instance.stateAs<State>().movie;
}

std::string inflated(const std::string& body)
{
    std::string out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK && out.size() < kMaxInflated) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return out;
}

std::string timeText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The path of a file: URL, percent escapes decoded; empty for any other URL.
std::string filePath(const std::string& url)
{
    if (url.rfind("file://", 0) != 0)
        return {};
    std::string path;
    for (size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            path += static_cast<char>(std::strtol(url.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else if (url[i] == '?' || url[i] == '#')
            break;
        else
            path += url[i];
    }
    return path;
}

std::string resolved(const PlayerMovie& movie, const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return name;
    const std::string base = filePath(movie.movieURL);
    const size_t slash = base.rfind('/');
    return slash == std::string::npos ? name : base.substr(0, slash + 1) + name;
}

void logState(const PlayerMovie& movie, int32_t command)
{
    kit::logLine("FLV state " + std::to_string(command) + " -> " + (movie.playing ? "playing" : "stopped") + " at "
                 + timeText(movie.currentTime));
}

void openVideo(PlayerMovie& movie, const std::string& name)
{
    Video video;
    video.path = resolved(movie, name);
    const FlvInfo info = readFlvFile(video.path);
    video.open = info.ok;
    if (info.ok) {
        video.duration = std::max(0.0, info.duration);
        video.width = info.width;
        video.height = info.height;
        video.status = "ok";
        kit::logLine("FLV open " + video.path + " -> ok duration=" + timeText(video.duration) + " width="
                     + timeText(video.width) + " height=" + timeText(video.height));
    } else {
        video.status = "error: " + info.error;
        kit::logLine("FLV open " + video.path + " -> error " + info.error);
    }
    movie.video = video;
    movie.currentTime = 0;
    movie.playing = video.open;
}

void setPlayState(PlayerMovie& movie, int32_t command)
{
    const double end = movie.video.duration;
    switch (command) {
    case 1:
        movie.playing = movie.video.open;
        break;
    case 3:
        movie.playing = false;
        break;
    case 4:
        movie.currentTime = 0;
        break;
    case 5:
        movie.currentTime = std::max(0.0, movie.currentTime - kStepSeconds);
        break;
    case 6:
        movie.currentTime = std::min(end, movie.currentTime + kStepSeconds);
        break;
    case 7:
        movie.currentTime = std::clamp(std::isnan(movie.seekTime) ? 0.0 : movie.seekTime, 0.0, end);
        break;
    default:
        kit::logLine("FLV state " + std::to_string(command) + " unknown");
        return;
    }
    logState(movie, command);
}

void advance(PlayerMovie& movie, double seconds)
{
    if (!movie.active || !movie.playing || !(seconds > 0))
        return;
    const double end = movie.video.duration;
    movie.currentTime += seconds;
    if (movie.currentTime < end)
        return;
    if (movie.autoRepeat && end > 0) {
        movie.currentTime = std::fmod(movie.currentTime, end);
        kit::logLine("FLV looped");
    } else {
        movie.currentTime = end;
        movie.playing = false;
        kit::logLine("FLV ended");
    }
}

double numberOf(const kit::Value& value)
{
    const std::optional<double> number = value.numeric();
    return number && !std::isnan(*number) ? *number : 0;
}

int32_t commandOf(const kit::Value& value)
{
    return static_cast<int32_t>(std::clamp(numberOf(value), -2147483648.0, 2147483647.0));
}

} // namespace

void playerMovieDidCreate(kit::Instance& instance)
{
    PlayerMovie& movie = movieOf(instance);
    movie.active = instance.attribute("fake-player-movie") == "1";
    movie.stepPerNullEvent = std::atof(instance.attribute("flv-step").value_or("0.02").c_str());
    movie.answerForm = instance.attribute("flv-answers").value_or("double");
}

void playerMovieStreamDone(kit::Instance& instance, const std::string& url, const std::string& bytes)
{
    std::string signature = bytes.substr(0, 3);
    std::string body;
    if (signature == "FWS")
        body = bytes;
    else if (signature == "CWS")
        body = inflated(bytes.size() > 8 ? bytes.substr(8) : std::string());
    else
        signature = "none";
    if (signature != "none")
        instance.stateAs<State>().movieFrame = frameOf(signature == "FWS" ? bytes.substr(std::min<size_t>(8, bytes.size())) : body);
    PlayerMovie& movie = movieOf(instance);
    const bool isPlayer = body.find(kPlayerMarker) != std::string::npos;
    movie.active = movie.active || isPlayer;
    movie.movieURL = url;
    kit::logLine("movie url=\"" + kit::escaped(url) + "\" bytes=" + std::to_string(bytes.size()) + " signature="
                 + signature + " player=" + (movie.active ? "yes" : "no"));
}

void playerMovieHandleEvent(kit::Instance& instance, const EventRecord* event)
{
    PlayerMovie& movie = movieOf(instance);
    if (event && event->what == nullEvent)
        advance(movie, movie.stepPerNullEvent);
}

void playerMovieDidSetVariable(kit::Instance& instance, const std::string& name, const kit::Value& value)
{
    PlayerMovie& movie = movieOf(instance);
    if (!movie.active)
        return;
    if (name == "myVars.movieName")
        openVideo(movie, value.string().value_or(""));
    else if (name == "myVars.playState")
        setPlayState(movie, commandOf(value));
    else if (name == "seekTime")
        movie.seekTime = numberOf(value);
    else if (name == "autoRepeat")
        movie.autoRepeat = numberOf(value) == 1;
    else if (name == "myVars.getSizes")
        movie.sizesReady = numberOf(value) == 1;
}

std::optional<kit::Value> playerMovieVariable(kit::Instance& instance, const std::string& name)
{
    PlayerMovie& movie = movieOf(instance);
    if (!movie.active)
        return std::nullopt;
    const Video& video = movie.video;
    double number;
    if (name == "totTime")
        number = video.duration;
    else if (name == "curTime")
        number = movie.currentTime;
    else if (name == "movieWidth")
        number = movie.sizesReady ? video.width : 0;
    else if (name == "movieHeight")
        number = movie.sizesReady ? video.height : 0;
    else if (name == "flvStatus")
        return kit::Value::of(video.status);
    else
        return std::nullopt;
    if (movie.answerForm == "string")
        return kit::Value::of(timeText(number));
    return kit::Value::of(number);
}

std::optional<int> playerMovieControl(const std::vector<std::string>& words)
{
    if (words.size() != 2 || words[0] != "flv-advance")
        return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(words[1].c_str(), &end);
    if (*end)
        return -1;
    for (kit::Instance* instance : kit::liveInstances())
        advance(movieOf(*instance), seconds);
    return 0;
}

} // namespace FakeFlash
