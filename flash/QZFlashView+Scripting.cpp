// The Flash plug-in's own scripting methods, each one call of the scripting view's bridge by name.
// What an answer reads as is HostValue's business, so that every wrapper (and every player view)
// reads a wrong kind alike: null and objects arrive as null and read 0 and NO, strings their
// leading decimal number, and no answer reads as nil does.
#include <Vantorel/QZFlashView.h>

#include <strings.h>

#include <cstring>

namespace {

HostValue integers(std::initializer_list<int32_t> values)
{
    HostValue list = HostValue::arrayWithCapacity(values.size());
    for (int32_t value : values)
        list.addObject(HostValue::numberWithInt(value));
    return list;
}

// The target "/" and its property 19, the movie's quality.
HostValue qualityProperty()
{
    return HostValue::array({HostValue::string("/"), HostValue::numberWithInt(19)});
}

const char* qualityName(int32_t code)
{
    switch (code) {
    case QZFlashView::lowQuality:
        return "LOW";
    case QZFlashView::mediumQuality:
        return "MEDIUM";
    default:
        return "HIGH";
    }
}

bool namesQuality(const HostValue& answer, const char* name)
{
    // Strings may hold NULs; a name with one after "HIGH" is no quality name.
    const std::string& text = answer.UTF8String();
    return text.size() == strlen(name) && strncasecmp(text.c_str(), name, text.size()) == 0;
}

} // namespace

bool QZFlashView::isPlaying()
{
    return invokeFunction("IsPlaying").boolValue();
}

void QZFlashView::play()
{
    invokeFunction("Play");
}

void QZFlashView::stopPlay()
{
    invokeFunction("StopPlay");
}

int32_t QZFlashView::totalFrames()
{
    return invokeFunction("TotalFrames").intValue();
}

int32_t QZFlashView::currentFrame()
{
    return invokeFunction("CurrentFrame").intValue();
}

void QZFlashView::gotoFrame(int32_t frame)
{
    invokeFunctionWithArgument("GotoFrame", HostValue::numberWithInt(frame));
}

void QZFlashView::rewind()
{
    invokeFunction("Rewind");
}

void QZFlashView::back()
{
    invokeFunction("Back");
}

void QZFlashView::forward()
{
    invokeFunction("Forward");
}

void QZFlashView::pan(int32_t x, int32_t y, int32_t mode)
{
    invokeFunctionWithArguments("Pan", integers({x, y, mode}));
}

void QZFlashView::zoom(int32_t percent)
{
    invokeFunctionWithArgument("Zoom", HostValue::numberWithInt(percent));
}

void QZFlashView::setZoomRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    invokeFunctionWithArguments("SetZoomRect", integers({left, top, right, bottom}));
}

int32_t QZFlashView::flashQuality()
{
    const HostValue answer = invokeFunctionWithArguments("TGetProperty", qualityProperty());
    if (answer.isNil())
        return highQuality;
    if (namesQuality(answer, "HIGH"))
        return highQuality;
    return namesQuality(answer, "MEDIUM") ? mediumQuality : lowQuality;
}

void QZFlashView::setFlashQuality(int32_t code)
{
    HostValue arguments = qualityProperty();
    arguments.addObject(HostValue::string(qualityName(code)));
    invokeFunctionWithArguments("TSetProperty", arguments);
}

HostValue QZFlashView::callFunction(const HostValue& request)
{
    return invokeFunctionWithArgument("CallFunction", request);
}

void QZFlashView::setVariableToValue(const HostValue& name, const HostValue& value)
{
    HostValue arguments = HostValue::arrayWithCapacity(2);
    if (arguments.addObject(name))
        arguments.addObject(value);
    invokeFunctionWithArguments("SetVariable", arguments);
}

HostValue QZFlashView::getVariable(const HostValue& name)
{
    return invokeFunctionWithArgument("GetVariable", name);
}
