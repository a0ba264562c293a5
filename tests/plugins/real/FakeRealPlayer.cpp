// The fake RealPlayer plug-in: the 35 scripting methods of the player with state behind them, and
// the "OnPosLength" and "OnErrorMessage" callbacks to the page as SCRIPTCALLBACKS asks.
//
// State lives in the process, not in the instance, so a reload (a new instance) can be observed:
// volume, mute, title, author, copyright, clip size, the error wish and the error record persist;
// a new instance restarts the media (position 0, stopped) and counts one more load.
//
// Attributes, besides the kit's:
//   SCRIPTCALLBACKS=OnPosLength,OnErrorMessage   the callbacks to make (either, both, or none)
//   fake-length=MS          length of the media in milliseconds (default 60000)
//   fake-clip=WxH           clip size (default 320x240)
//   callback-form=evaluate  callbacks as NPN_Evaluate of "Name(args)" (default: NPN_Invoke)
//   callback-args=fewer|more|strings|null   wrong argument counts or kinds (default: right)
// Methods: CanPlay, DoPlay, CanPause, DoPause, CanStop, DoStop; GetPlayState (0 stopped, 3 playing,
// 4 paused); GetPosition, SetPosition(ms) (clamped to the length), GetLength;
// GetBufferingTimeElapsed, GetBufferingTimeRemaining; GetLastMessage; Get/SetTitle, Get/SetAuthor,
// Get/SetCopyright (values stored as given); GetClipWidth, GetClipHeight; Get/SetWantErrors;
// GetLastErrorSeverity, GetLastErrorRMACode, GetLastErrorUserCode, GetLastErrorUserString,
// GetLastErrorMoreInfoURL; GetOriginalSize, SetOriginalSize; Get/SetMute; GetVolume, SetVolume
// (the value stored as given); GetStereoState. Setters answer true, SetVolume nothing.
// Callbacks are queued and made at the next NPP_HandleEvent: OnPosLength(position, length) after
// DoPlay, DoStop and SetPosition; OnErrorMessage(severity, rmaCode, userCode, userString,
// moreInfoURL, errorText) after the command below while errors are wanted.
// Commands: "real-error SEVERITY RMA USER USERSTRING URL TEXT" (value words) sets the error
// record; "real-poslength" queues OnPosLength; "real-loads" answers the number of instances made.
#include "../kit/FakePlayerKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using kit::Arguments;
using kit::Instance;
using kit::Value;

struct ErrorRecord {
    Value severity = Value::of(int32_t(0));
    Value rmaCode = Value::of(int32_t(0));
    Value userCode = Value::of(int32_t(0));
    Value userString = Value::of(std::string());
    Value moreInfoURL = Value::of(std::string());
    Value text = Value::of(std::string());
};

struct RealState {
    int32_t playState = 0;
    int32_t position = 0;
    int32_t length = 60000;
    Value volume = Value::of(int32_t(50));
    bool mute = false;
    Value title = Value::of(std::string("Fake title"));
    Value author = Value::of(std::string("Fake author"));
    Value copyright = Value::of(std::string("Fake copyright"));
    int32_t clipWidth = 320;
    int32_t clipHeight = 240;
    bool wantErrors = false;
    bool originalSize = false;
    ErrorRecord error;
    int loads = 0;
};

// Never destroyed: values it holds may be the host's objects, which are gone by the time the
// process runs its exit handlers.
RealState& real()
{
    static RealState& state = *new RealState;
    return state;
}

// The instance's callback wishes.
struct Callbacks {
    bool posLength = false;
    bool errorMessage = false;
    bool evaluate = false;
    std::string args = "right";
};

Callbacks& callbacksOf(Instance& instance)
{
    return instance.stateAs<Callbacks>();
}

bool flag(const Arguments& a)
{
    return !a.empty() && a[0].numeric().value_or(0) != 0;
}

int32_t intOf(const Arguments& a)
{
    const double number = a.empty() ? 0 : a[0].numeric().value_or(0);
    return std::isnan(number) ? 0 : static_cast<int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
}

// The arguments as callback-args asks: right, one fewer, one more, numbers as strings, or nulls.
Arguments shaped(Arguments arguments, const std::string& form)
{
    if (form == "fewer" && !arguments.empty())
        arguments.pop_back();
    else if (form == "more")
        arguments.push_back(Value::of(int32_t(0)));
    else if (form == "strings" || form == "null") {
        for (Value& argument : arguments) {
            if (form == "null")
                argument = Value::null();
            else if (argument.kind == Value::Kind::Int)
                argument = Value::of(std::to_string(argument.integer));
        }
    }
    return arguments;
}

// A script value as script source: numbers and strings as literals, anything else null.
std::string literal(const Value& value)
{
    if (value.kind == Value::Kind::Int)
        return std::to_string(value.integer);
    if (value.kind == Value::Kind::String)
        return '"' + value.text + '"';
    return "null";
}

void queueCallback(Instance& instance, const std::string& name, const Arguments& arguments)
{
    const Callbacks& wish = callbacksOf(instance);
    kit::MovieCall call;
    call.name = name;
    call.arguments = shaped(arguments, wish.args);
    if (wish.evaluate) {
        std::string script = name + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i)
            script += (i ? ", " : "") + literal(call.arguments[i]);
        call = {true, script + ")", {}};
    }
    kit::queueMovieCall(call);
}

void positionChanged(Instance& instance)
{
    if (callbacksOf(instance).posLength)
        queueCallback(instance, "OnPosLength", {Value::of(real().position), Value::of(real().length)});
}

void errorHappened(Instance& instance)
{
    const ErrorRecord& e = real().error;
    if (callbacksOf(instance).errorMessage && real().wantErrors)
        queueCallback(instance, "OnErrorMessage", {e.severity, e.rmaCode, e.userCode, e.userString, e.moreInfoURL, e.text});
}

using Table = std::map<std::string, kit::Method>;

kit::Method answer(Value (*get)())
{
    return [get](Instance&, const Arguments&) { return get(); };
}

Table playbackMethods()
{
    return {
        {"CanPlay", answer([] { return Value::of(real().playState != 3); })},
        {"DoPlay",
            [](Instance& i, const Arguments&) {
                real().playState = 3;
                positionChanged(i);
                return Value::of(true);
            }},
        {"CanPause", answer([] { return Value::of(real().playState == 3); })},
        {"DoPause",
            [](Instance&, const Arguments&) {
                const bool playing = real().playState == 3;
                if (playing)
                    real().playState = 4;
                return Value::of(playing);
            }},
        {"CanStop", answer([] { return Value::of(real().playState != 0); })},
        {"DoStop",
            [](Instance& i, const Arguments&) {
                real().playState = 0;
                real().position = 0;
                positionChanged(i);
                return Value::of(true);
            }},
        {"GetPlayState", answer([] { return Value::of(real().playState); })},
        {"GetPosition", answer([] { return Value::of(real().position); })},
        {"SetPosition",
            [](Instance& i, const Arguments& a) {
                real().position = std::clamp(intOf(a), 0, real().length);
                positionChanged(i);
                return Value::of(true);
            }},
        {"GetLength", answer([] { return Value::of(real().length); })},
        {"GetBufferingTimeElapsed", answer([] { return Value::of(int32_t(1500)); })},
        {"GetBufferingTimeRemaining", answer([] { return Value::of(int32_t(0)); })},
        {"GetLastMessage", answer([] { return real().error.text; })},
    };
}

// A getter and a setter storing the value as given.
void addStored(Table& table, const std::string& name, Value RealState::*field)
{
    table["Get" + name] = [field](Instance&, const Arguments&) { return real().*field; };
    table["Set" + name] = [field](Instance&, const Arguments& a) {
        real().*field = a.empty() ? Value() : a[0];
        return Value::of(true);
    };
}

Table clipMethods()
{
    Table table{
        {"GetClipWidth", answer([] { return Value::of(real().clipWidth); })},
        {"GetClipHeight", answer([] { return Value::of(real().clipHeight); })},
        {"GetOriginalSize", answer([] { return Value::of(real().originalSize); })},
        {"SetOriginalSize",
            [](Instance&, const Arguments&) {
                real().originalSize = true;
                return Value::of(true);
            }},
        {"GetStereoState", answer([] { return Value::of(true); })},
        {"GetMute", answer([] { return Value::of(real().mute); })},
        {"SetMute",
            [](Instance&, const Arguments& a) {
                real().mute = flag(a);
                return Value::of(true);
            }},
        {"GetVolume", answer([] { return real().volume; })},
        {"SetVolume",
            [](Instance&, const Arguments& a) {
                real().volume = a.empty() ? Value() : a[0];
                return Value();
            }},
    };
    addStored(table, "Title", &RealState::title);
    addStored(table, "Author", &RealState::author);
    addStored(table, "Copyright", &RealState::copyright);
    return table;
}

Table errorMethods()
{
    return {
        {"GetWantErrors", answer([] { return Value::of(real().wantErrors); })},
        {"SetWantErrors",
            [](Instance&, const Arguments& a) {
                real().wantErrors = flag(a);
                return Value::of(true);
            }},
        {"GetLastErrorSeverity", answer([] { return real().error.severity; })},
        {"GetLastErrorRMACode", answer([] { return real().error.rmaCode; })},
        {"GetLastErrorUserCode", answer([] { return real().error.userCode; })},
        {"GetLastErrorUserString", answer([] { return real().error.userString; })},
        {"GetLastErrorMoreInfoURL", answer([] { return real().error.moreInfoURL; })},
    };
}

void readCallbacks(Instance& instance)
{
    auto wish = std::make_shared<Callbacks>();
    const std::string names = instance.attribute("SCRIPTCALLBACKS").value_or("");
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, end - start);
        wish->posLength = wish->posLength || name == "OnPosLength";
        wish->errorMessage = wish->errorMessage || name == "OnErrorMessage";
        start = end + 1;
    }
    wish->evaluate = instance.attribute("callback-form") == "evaluate";
    wish->args = instance.attribute("callback-args").value_or("right");
    instance.state = wish;
}

void didCreate(Instance& instance)
{
    RealState& state = real();
    ++state.loads;
    state.playState = 0;
    state.position = 0;
    state.length = std::atoi(instance.attribute("fake-length").value_or("60000").c_str());
    std::sscanf(instance.attribute("fake-clip").value_or("320x240").c_str(), "%dx%d", &state.clipWidth, &state.clipHeight);
    readCallbacks(instance);
    for (const Table& table : {playbackMethods(), clipMethods(), errorMethods()})
        instance.root->methods.insert(table.begin(), table.end());
}

std::optional<int> control(const std::vector<std::string>& words)
{
    if (words.size() == 1 && words[0] == "real-loads")
        return real().loads;
    if (words.size() == 1 && words[0] == "real-poslength") {
        for (Instance* instance : kit::liveInstances())
            positionChanged(*instance);
        return 0;
    }
    if (words.size() == 7 && words[0] == "real-error") {
        std::vector<Value> values;
        for (size_t i = 1; i < words.size(); ++i) {
            auto value = kit::parseValue(words[i]);
            if (!value)
                return -1;
            values.push_back(*value);
        }
        real().error = {values[0], values[1], values[2], values[3], values[4], values[5]};
        for (Instance* instance : kit::liveInstances())
            errorHappened(*instance);
        return 0;
    }
    return std::nullopt;
}

} // namespace

const kit::Player& kit::player()
{
    static const kit::Player realPlayer{didCreate, nullptr, nullptr, nullptr, control};
    return realPlayer;
}
