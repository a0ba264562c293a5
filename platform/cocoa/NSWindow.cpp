#include <Vantorel/Cocoa/NSWindow.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSView.h>

#include <utility>

std::shared_ptr<NSWindow> NSWindow::windowWithContentRect(const NSRect& contentRect)
{
    std::shared_ptr<NSWindow> window(new NSWindow);
    return window->initWithContentRect(contentRect) ? window : nullptr;
}

NSWindow::~NSWindow()
{
    if (contentView_)
        contentView_->moveToWindow(nullptr);
    if (NSApplication::sharedApplication()->keyWindow() == this)
        NSApplication::sharedApplication()->setKeyWindow(nullptr);
}

bool NSWindow::initWithContentRect(const NSRect& contentRect)
{
    frame_ = contentRect;
    return true;
}

void NSWindow::post(const char* name)
{
    NSNotificationCenter::defaultCenter().postNotificationName(name, retained());
}

void NSWindow::setFrame(const NSRect& frame)
{
    if (frame == frame_)
        return;
    const auto self = retained<NSWindow>();
    const bool resized = frame.size != frame_.size;
    frame_ = frame;
    if (!contentView_)
        return;
    if (resized)
        contentView_->setFrame({{0, 0}, frame.size});
    else
        contentView_->renewGStateTree();
}

void NSWindow::setContentView(const std::shared_ptr<NSView>& view)
{
    if (view == contentView_)
        return;
    const auto self = retained<NSWindow>();
    if (view) {
        view->removeFromSuperview();
        if (NSWindow* other = view->window(); other && other != this && other->contentView_ == view)
            other->contentView_.reset();
    }
    if (auto old = std::exchange(contentView_, nullptr))
        old->moveToWindow(nullptr);
    if (!view)
        return;
    contentView_ = view;
    view->frame_ = {{0, 0}, frame_.size};
    view->moveToWindow(this);
    view->renewGStateTree();
}

void NSWindow::makeKeyWindow()
{
    auto& application = NSApplication::sharedApplication();
    NSWindow* previous = application->keyWindow();
    if (previous == this)
        return;
    const auto self = retained<NSWindow>();
    if (previous)
        previous->resignKeyWindow();
    if (!application->isActive()) {
        // Becomes key when the application is activated.
        application->windowToRestore_ = weak_from_this();
        return;
    }
    application->setKeyWindow(this);
    post(NSWindowDidBecomeKeyNotification);
}

void NSWindow::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void NSWindow::resignKeyWindow()
{
    if (!isKeyWindow())
        return;
    const auto self = retained<NSWindow>();
    NSApplication::sharedApplication()->setKeyWindow(nullptr);
    post(NSWindowDidResignKeyNotification);
}

bool NSWindow::isKeyWindow() const
{
    return NSApplication::sharedApplication()->keyWindow() == this;
}

void NSWindow::orderOut()
{
    resignKeyWindow();
    visible_ = false;
}

void NSWindow::miniaturize()
{
    if (miniaturized_)
        return;
    const auto self = retained<NSWindow>();
    post(NSWindowWillMiniaturizeNotification);
    miniaturized_ = true;
}

void NSWindow::deminiaturize()
{
    if (!miniaturized_)
        return;
    const auto self = retained<NSWindow>();
    miniaturized_ = false;
    post(NSWindowDidDeminiaturizeNotification);
}

void NSWindow::close()
{
    const auto self = retained<NSWindow>();
    post(NSWindowWillCloseNotification);
    orderOut();
}

void NSWindow::display()
{
    if (const auto view = contentView_)
        view->display();
}

void NSWindow::displayIfNeeded()
{
    if (const auto view = contentView_)
        view->displayIfNeeded();
}
