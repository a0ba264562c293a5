// A scripting view for tests of the bridge against the probe: its missing-function hook records
// each call as one line ("name(arg,arg)", "name nil" for no argument list) and answers what the
// test says.
#pragma once

#include <Vantorel/QZScriptingPluginView.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HookedScriptingView : public QZScriptingPluginView {
public:
    static std::shared_ptr<HookedScriptingView> create(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& keys, const std::vector<std::string>& values)
    {
        auto view = adopt(new HookedScriptingView);
        if (!view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, package, MIMEType,
                keys, values, false))
            return nullptr;
        return view;
    }

    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override
    {
        heard.push_back(line(name, arguments));
        return answer ? answer(name, arguments) : HostValue();
    }

    // A host value as one short text: strings bare, numbers with their objCType letter.
    static std::string text(const HostValue& value)
    {
        if (value.isNil())
            return "nil";
        if (value.isNumber())
            return value.description() + value.objCType();
        if (!value.isArray())
            return value.description();
        std::string joined;
        for (size_t i = 0; i < value.count(); ++i)
            joined += (i ? "," : "") + text(value.objectAtIndex(i));
        return "[" + joined + "]";
    }

    static std::string line(const HostValue& name, const HostValue& arguments)
    {
        return name.UTF8String() + (arguments.isNil() ? " nil" : "(" + text(arguments).substr(1, text(arguments).size() - 2) + ")");
    }

    std::vector<std::string> heard;
    std::function<HostValue(const HostValue&, const HostValue&)> answer;
};
