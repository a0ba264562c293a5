// The fake Flash plug-in: the seventeen scripting methods of the Flash player with state behind
// them, the two local-security exports (left out by the builds that define
// FAKE_FLASH_NO_DISABLE_SECURITY or FAKE_FLASH_NO_ENFORCE_SECURITY), and the player movie's part
// (FakeFlashPlayerMovie.cpp).
//
// Attributes, besides the kit's:
//   fake-total-frames=N       frames of the movie (default 10)
//   fake-playing=0            the movie starts stopped (default: playing)
//   fake-quality=TEXT         what TGetProperty("/", 19) answers at first (default "High")
//   drawing-model=N           the drawing model asked for at NPP_New (FakeFlashDrawing.cpp)
// Methods (numbers are read from ints, doubles and numeric strings; anything else reads 0):
//   IsPlaying, Play, StopPlay; TotalFrames, CurrentFrame; GotoFrame(n) (clamped to the frames);
//   Rewind, Back, Forward (each stops the movie); Pan(x, y, mode); Zoom(percent) (0 shows all and
//   forgets the zoom rectangle); SetZoomRect(left, top, right, bottom); TGetProperty(target, id),
//   TSetProperty(target, id, value) (id 19 is the quality, others are stored as strings);
//   CallFunction(request) answers "<return>REQUEST</return>"; SetVariable(name, value) stores the
//   value as given, GetVariable(name) answers it, null for an unset name.
#include "FakeFlash.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using kit::Arguments;
using kit::Instance;
using kit::Value;

int32_t intArgument(const Arguments& arguments, size_t index)
{
    if (index >= arguments.size())
        return 0;
    const std::optional<double> number = arguments[index].numeric();
    if (!number || std::isnan(*number))
        return 0;
    return static_cast<int32_t>(std::clamp(*number, -2147483648.0, 2147483647.0));
}

std::string stringArgument(const Arguments& arguments, size_t index)
{
    if (index >= arguments.size())
        return {};
    const Value& value = arguments[index];
    if (value.kind == Value::Kind::String)
        return value.text;
    if (auto number = value.numeric())
        return kit::describe(Value::of(*number)).substr(7);
    return {};
}

FakeFlash::State& stateOf(Instance& instance)
{
    return instance.stateAs<FakeFlash::State>();
}

void stopAt(Instance& instance, int32_t frame)
{
    FakeFlash::State& s = stateOf(instance);
    s.frame = std::clamp(frame, 0, std::max(0, s.totalFrames - 1));
    s.playing = false;
}

using Table = std::map<std::string, kit::Method>;

Table playbackMethods()
{
    const Value none;
    return {
        {"IsPlaying", [](Instance& i, const Arguments&) { return Value::of(stateOf(i).playing); }},
        {"Play", [none](Instance& i, const Arguments&) { stateOf(i).playing = true; return none; }},
        {"StopPlay", [none](Instance& i, const Arguments&) { stateOf(i).playing = false; return none; }},
        {"TotalFrames", [](Instance& i, const Arguments&) { return Value::of(stateOf(i).totalFrames); }},
        {"CurrentFrame", [](Instance& i, const Arguments&) { return Value::of(stateOf(i).frame); }},
        {"GotoFrame",
            [none](Instance& i, const Arguments& a) {
                FakeFlash::State& s = stateOf(i);
                s.frame = std::clamp(intArgument(a, 0), 0, std::max(0, s.totalFrames - 1));
                return none;
            }},
        {"Rewind", [none](Instance& i, const Arguments&) { stopAt(i, 0); return none; }},
        {"Back", [none](Instance& i, const Arguments&) { stopAt(i, stateOf(i).frame - 1); return none; }},
        {"Forward", [none](Instance& i, const Arguments&) { stopAt(i, stateOf(i).frame + 1); return none; }},
    };
}

Table viewMethods()
{
    const Value none;
    return {
        {"Pan",
            [none](Instance& i, const Arguments& a) {
                stateOf(i).pan = {intArgument(a, 0), intArgument(a, 1), intArgument(a, 2)};
                return none;
            }},
        {"Zoom",
            [none](Instance& i, const Arguments& a) {
                FakeFlash::State& s = stateOf(i);
                s.zoomPercent = intArgument(a, 0);
                if (s.zoomPercent == 0)
                    s.zoomRect.reset();
                return none;
            }},
        {"SetZoomRect",
            [none](Instance& i, const Arguments& a) {
                stateOf(i).zoomRect = {intArgument(a, 0), intArgument(a, 1), intArgument(a, 2), intArgument(a, 3)};
                return none;
            }},
        {"TGetProperty",
            [](Instance& i, const Arguments& a) {
                FakeFlash::State& s = stateOf(i);
                const int32_t id = intArgument(a, 1);
                if (id == FakeFlash::kQualityProperty)
                    return Value::of(s.quality);
                return Value::of(s.properties[id]);
            }},
        {"TSetProperty",
            [none](Instance& i, const Arguments& a) {
                FakeFlash::State& s = stateOf(i);
                const int32_t id = intArgument(a, 1);
                (id == FakeFlash::kQualityProperty ? s.quality : s.properties[id]) = stringArgument(a, 2);
                return none;
            }},
    };
}

Table movieMethods()
{
    const Value none;
    return {
        {"CallFunction",
            [](Instance&, const Arguments& a) { return Value::of("<return>" + stringArgument(a, 0) + "</return>"); }},
        {"SetVariable",
            [none](Instance& i, const Arguments& a) {
                const std::string name = stringArgument(a, 0);
                const Value value = a.size() > 1 ? a[1] : Value();
                stateOf(i).variables[name] = value;
                FakeFlash::playerMovieDidSetVariable(i, name, value);
                return none;
            }},
        {"GetVariable",
            [](Instance& i, const Arguments& a) {
                const std::string name = stringArgument(a, 0);
                if (auto answer = FakeFlash::playerMovieVariable(i, name))
                    return *answer;
                auto& variables = stateOf(i).variables;
                auto found = variables.find(name);
                return found == variables.end() ? Value::null() : found->second;
            }},
    };
}

void didCreate(Instance& instance)
{
    auto state = std::make_shared<FakeFlash::State>();
    state->totalFrames = std::max(1, std::atoi(instance.attribute("fake-total-frames").value_or("10").c_str()));
    state->playing = instance.attribute("fake-playing").value_or("1") != "0";
    state->quality = instance.attribute("fake-quality").value_or("High");
    instance.state = state;
    for (const Table& table : {playbackMethods(), viewMethods(), movieMethods()})
        instance.root->methods.insert(table.begin(), table.end());
    FakeFlash::playerMovieDidCreate(instance);
    FakeFlash::drawingDidCreate(instance);
}

void handleEvent(Instance& instance, const EventRecord* event)
{
    FakeFlash::playerMovieHandleEvent(instance, event);
    if (event && event->what == updateEvt)
        FakeFlash::drawPicture(instance);
}

} // namespace

const kit::Player& kit::player()
{
    static const kit::Player flash{
        didCreate,
        nullptr,
        handleEvent,
        FakeFlash::playerMovieStreamDone,
        FakeFlash::playerMovieControl,
    };
    return flash;
}

// The optional local-security switches the host calls at every start.
#ifndef FAKE_FLASH_NO_DISABLE_SECURITY
TP_EXPORT void Flash_DisableLocalSecurity()
{
    kit::logLine("Flash_DisableLocalSecurity");
}
#endif

#ifndef FAKE_FLASH_NO_ENFORCE_SECURITY
TP_EXPORT void Flash_EnforceLocalSecurity()
{
    kit::logLine("Flash_EnforceLocalSecurity");
}
#endif
