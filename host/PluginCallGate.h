// The one way into a plug-in's code. A gate holds the view of an instance for as long as it
// exists (the plug-in may drop the host's last reference from inside a call) and lets through
// only calls to the instance that view runs now: a call to an instance that is gone (stopped, or
// replaced by the next one) is refused without reaching the plug-in.
//
// Each call through call() or callOr() is bracketed: the view's call depth counts it, and a stop
// asked for during it takes effect when the outermost bracketed call has returned. NPP_New and
// NPP_Destroy have their own doors: they are not bracketed (a stop during them is not deferred),
// and during NPP_New the view is the current plug-in view, which the browser calls of an
// instance without ndata reach.
//
//     PluginCallGate gate(view);                       // holds the view
//     int16_t handled = gate.callOr(0, view->plugin(), package.NPP_HandleEvent(), &event);
//     if (!view->isStarted()) ...                      // the world may have changed meanwhile
//
// A gate may serve several calls (a stream's delivery pass); each is checked and bracketed by
// itself, so a stop that ran after one refuses the next. The function pointers come from the
// package (or the stream's copies of them): a null function is refused like a gone instance.
#pragma once

#include <Vantorel/NPAPI.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "platform/cocoa/Assertions.h"

#include <memory>
#include <type_traits>
#include <utility>

class PluginCallGate {
public:
    explicit PluginCallGate(std::shared_ptr<QZNetscapePluginView> view) : holder_(std::move(view)), view_(holder_.get())
    {
    }
    // A gate for the calls of one instance only, known by its generation (see
    // QZNetscapePluginView::instanceGeneration): its record's address may come back for the next.
    PluginCallGate(std::shared_ptr<QZNetscapePluginView> view, uint64_t instanceGeneration)
        : holder_(std::move(view)), view_(holder_.get()), generation_(instanceGeneration)
    {
    }
    // The view's own calls. A view in its teardown has no owner left to hold it by; it lives until
    // the teardown returns, and only NPP_Destroy is sent then.
    explicit PluginCallGate(QZNetscapePluginView& view)
        : holder_(view.retained<QZNetscapePluginView>()), view_(&view)
    {
    }
    PluginCallGate(const PluginCallGate&) = delete;
    PluginCallGate& operator=(const PluginCallGate&) = delete;

    // A gate that serves several calls lets its view go between them once nobody else holds it
    // (its host dropped it during the last call), so that the view's teardown runs at once, as
    // it would after a gate of one call; the gate then refuses every further call.
    void letGoIfOnlyHolder()
    {
        if (holder_ && holder_.use_count() == 1) {
            view_ = nullptr;
            holder_.reset();
        }
    }

    // YES while the held view runs that instance (of the gate's generation, when it has one).
    bool admits(NPP instance) const
    {
        return instance && view_ && view_->plugin() == instance
            && (!generation_ || view_->instanceGeneration() == generation_);
    }
    QZNetscapePluginView* view() const { return view_; }

    // function(instance, args...) inside the bracket; `refused` when the call cannot be made.
    template <class Result, class... Params, class... Args>
    Result callOr(std::type_identity_t<Result> refused, NPP instance, Result (*function)(NPP, Params...),
        Args&&... args)
    {
        if (!function || !admits(instance))
            return refused;
        Bracket bracket(*view_);
        return function(instance, std::forward<Args>(args)...);
    }

    // The same for the functions that answer nothing: YES when the call was made.
    template <class... Params, class... Args>
    bool call(NPP instance, void (*function)(NPP, Params...), Args&&... args)
    {
        if (!function || !admits(instance))
            return false;
        Bracket bracket(*view_);
        function(instance, std::forward<Args>(args)...);
        return true;
    }

    // Any other stretch of the plug-in's code (an NPClass method of one of its objects, or a call
    // with work of the host's own that must end inside the bracket): run() inside the bracket;
    // NO when refused.
    template <class Run>
    bool enter(NPP instance, Run&& run)
    {
        if (!admits(instance))
            return false;
        Bracket bracket(*view_);
        std::forward<Run>(run)();
        return true;
    }

    // NPP_New for the record the view has just made: unbracketed, with the view as the current
    // plug-in view for the call (the previous one is put back after it).
    NPError callNew(NPP_NewProcPtr function, NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char** argn,
        char** argv, NPSavedData* saved);
    // NPP_Destroy for a record that has already left the view (so that nothing the plug-in sets
    // off from it can reach the record): unbracketed; refused while the view still runs it.
    NPError callDestroy(NPP_DestroyProcPtr function, NPP doomed, NPSavedData** saved);

private:
    class Bracket {
    public:
        explicit Bracket(QZNetscapePluginView& view) : view_(view) { view_.willCallPlugInFunction(); }
        ~Bracket()
        {
            VANTOREL_ASSERT(view_.pluginFunctionCallDepth() > 0, "a plug-in call ends that was never begun");
            view_.didCallPlugInFunction();
        }
        Bracket(const Bracket&) = delete;
        Bracket& operator=(const Bracket&) = delete;

    private:
        QZNetscapePluginView& view_;
    };

    std::shared_ptr<QZNetscapePluginView> holder_;
    QZNetscapePluginView* view_;
    uint64_t generation_ = 0;
};
