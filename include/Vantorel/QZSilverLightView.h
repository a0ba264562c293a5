// The view that shows a Silverlight application ("application/x-silverlight-2"): its source, its
// start-up parameters, the minimal runtime version and the error handler as embed attributes, the
// host's own attributes merged in, and the plug-in's calls of page functions passed to the host's
// delegate, whose answer goes back to the plug-in.
//
// All views share one class-wide package, made from the preferences' Silverlight path. Settings
// are read at the next start (the next load).
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/QZScriptingPluginView.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QZSilverLightView;

// The host's delegate for a Silverlight view: the plug-in view's messages and the page calls. Set
// it with QZSilverLightView::setDelegate; an empty member does not respond.
struct QZSilverLightViewDelegate : QZNetscapePluginViewDelegate {
    // A page function the plug-in called that the script environment lacks ("onSilverlightError"
    // among them); the answer goes back to the plug-in (nil: no value).
    std::function<HostValue(QZSilverLightView&, const HostValue& name, const HostValue& arguments)>
        silverlightViewCallFunctionWithArguments;
};

class QZSilverLightView : public QZScriptingPluginView {
public:
    static std::shared_ptr<QZSilverLightView> create(const NSRect& frame);
    ~QZSilverLightView() override;
    bool initWithFrame(const NSRect& frame) override;

    // The class-wide package: made once from the preferences' Silverlight path; null while none
    // is set (a later call tries again).
    static std::shared_ptr<QZNetscapePlugin> netscapePluginObject();

    // Sets the plug-in view's delegate and the page calls together. A delegate set through the
    // plug-in view's setDelegate gets no page calls.
    void setDelegate(QZSilverLightViewDelegate* delegate);
    QZSilverLightViewDelegate* silverlightDelegate() const;

    // nullopt is nil: the attribute is left out.
    const std::optional<std::string>& initParams() const { return initParams_; }
    void setInitParams(std::optional<std::string> params) { initParams_ = std::move(params); }
    const std::optional<std::string>& minRuntimeVersion() const { return minRuntimeVersion_; }
    void setMinRuntimeVersion(std::optional<std::string> version) { minRuntimeVersion_ = std::move(version); }

    // Only keeps the host's names and values; they are merged into the built-in list at the next
    // start (lists of different lengths are logged there and left out).
    void setAttributeKeysAndValues(const std::vector<std::string>& keys, const std::vector<std::string>& values) override;
    const std::vector<std::string>& attributeKeys() const { return embedKeys_; }
    const std::vector<std::string>& attributeValues() const { return embedValues_; }

    // ---- Hooks.
    bool isOpaque() const override;
    bool canStart() override;
    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override;
    void makeAttributes();

protected:
    QZSilverLightView() = default;
    friend class QZNetscapePluginView;

private:
    std::optional<std::string> initParams_;
    std::optional<std::string> minRuntimeVersion_;
    std::vector<std::string> embedKeys_;
    std::vector<std::string> embedValues_;
    QZSilverLightViewDelegate* silverlightDelegate_ = nullptr;
};
