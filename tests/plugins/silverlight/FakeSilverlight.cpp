// The fake Silverlight plug-in. At NPP_New it checks its "data" attribute (logged "silverlight
// data ok", "silverlight data missing" or "silverlight data wrong \"...\""), and when asked it
// requests its "source" and reports an error to the page's handler.
//
// Attributes, besides the kit's (page functions in general are the kit's movie-calls):
//   fake-error=VALUE...     queues a call of the handler named by "onerror" with these arguments
//                           (value words), made at the next NPP_HandleEvent
//   request-source=1        NPN_GetURL of the "source" attribute with no target, at NPP_New,
//                           logged "NPN_GetURL(source) -> ERROR"
// Methods: IsVersionSupported(version) answers true for a version string from "1" to "5.x".
#include "../kit/FakePlayerKit.h"

#include <cstdlib>

namespace {

using kit::Arguments;
using kit::Instance;
using kit::Value;

constexpr const char* kData = "data:application/x-silverlight-2,";

void checkData(const Instance& instance)
{
    const auto data = instance.attribute("data");
    if (!data)
        kit::logLine("silverlight data missing");
    else if (*data == kData)
        kit::logLine("silverlight data ok");
    else
        kit::logLine("silverlight data wrong \"" + kit::escaped(*data) + '"');
}

void reportError(const Instance& instance)
{
    const auto arguments = instance.attribute("fake-error");
    if (!arguments)
        return;
    kit::MovieCall call;
    call.name = instance.attribute("onerror").value_or("");
    for (const std::string& word : kit::words(*arguments))
        if (auto value = kit::parseValue(word))
            call.arguments.push_back(*value);
    kit::queueMovieCall(call);
}

void requestSource(const Instance& instance)
{
    if (instance.attribute("request-source") != "1")
        return;
    const auto source = instance.attribute("source");
    const NPError error = kit::browser.geturl(instance.npp, source ? source->c_str() : nullptr, nullptr);
    kit::logLine("NPN_GetURL(source) -> " + std::to_string(error));
}

void didCreate(Instance& instance)
{
    checkData(instance);
    instance.root->methods["IsVersionSupported"] = [](Instance&, const Arguments& a) {
        const std::string version = a.empty() ? std::string() : a[0].string().value_or("");
        const double major = std::atof(version.c_str());
        return Value::of(major >= 1 && major < 6);
    };
    reportError(instance);
    requestSource(instance);
}

} // namespace

const kit::Player& kit::player()
{
    static const kit::Player silverlight{didCreate, nullptr, nullptr, nullptr, nullptr};
    return silverlight;
}
