/*
 * Builds a Flash view that reports on standard output what its movie asks of the host, and formats
 * the header of a loaded movie. makeView passes on the package and attributes, then fills the
 * callbacks of the delegate member before giving the view its address. The callbacks print their
 * values through PlayScripting::typedText, so types show as well.
 */
#include "PlayFlash.h"

#include "PlayScripting.h"

#include <cstdio>

namespace {

std::string argumentsText(const HostValue& arguments)
{
    if (arguments.isNil())
        return "(no arguments)";
    std::string text;
    // An int 5 and a string "a" read as: int 5, string "a".
    for (size_t index = 0; index < arguments.count(); ++index)
        text += (index ? ", " : "") + PlayScripting::typedText(arguments.objectAtIndex(index));
    return text;
}

} // namespace

std::shared_ptr<QZFlashView> PlayFlash::makeView(const NSRect& frame, const std::shared_ptr<QZNetscapePlugin>& package,
    const std::vector<std::pair<std::string, std::string>>& attributes)
{
    auto view = QZFlashView::create(frame);
    if (!view)
        return nullptr;
    view->setPluginPackage(package);
    // Two parallel lists: a key and its value share an index, and repeated keys stay in the order
    // given.
    std::vector<std::string> keys, values;
    for (const auto& [key, value] : attributes) {
        keys.push_back(key);
        values.push_back(value);
    }
    view->setAttributeKeysAndValues(keys, values);
    delegate.userAgentStringForNetscapeView = [](QZNetscapePluginView&) {
        return std::optional<std::string>("vantorel-play/" VANTOREL_VERSION);
    };
    delegate.flashViewInvokeFSCommandWithArguments = [](QZFlashView&, const HostValue& command, const HostValue& rest) {
        std::printf("FSCommand %s: %s\n", PlayScripting::typedText(command).c_str(), argumentsText(rest).c_str());
        return HostValue();
    };
    delegate.flashViewCallFunctionWithArguments = [](QZFlashView&, const HostValue& name, const HostValue& arguments) {
        std::printf("movie call %s: %s\n", name.UTF8String().c_str(), argumentsText(arguments).c_str());
        return HostValue();
    };
    view->setDelegate(&delegate);
    return view;
}

std::string PlayFlash::headerText(const QZFlashView& view)
{
    // Twips are twentieths of a pixel, so a right edge of 11000 stands at 550 pixels.
    const NPSignedRect& frame = view.originalRect();
    char text[200];
    std::snprintf(text, sizeof text, "swf: version %d, frame %d,%d to %d,%d twips, %.2f frames a second",
        view.swfVersion(), frame.left.count(), frame.top.count(), frame.right.count(), frame.bottom.count(),
        static_cast<double>(view.frameRate()));
    return text;
}
