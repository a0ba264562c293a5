// The one package a concrete player view class shares across the process, made from the
// preferences' path for its plug-in. Making the preferences makes the package already (their path
// setters ask the view class for it), so the slot is looked at again after asking for them: only
// one package is ever made.
#pragma once

#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZVNLPreferences.h>

#include <memory>
#include <optional>
#include <string>

class ClassWidePackage {
public:
    using PathGetter = const std::optional<std::string>& (QZVNLPreferences::*)() const;

    explicit ClassWidePackage(PathGetter path) : path_(path) { }

    // The package; made now from the path when there is none yet, null while no path is set.
    std::shared_ptr<QZNetscapePlugin> package();

private:
    PathGetter path_;
    std::shared_ptr<QZNetscapePlugin> package_;
};
