// A navigator a host places beside a Flash view: the whole movie scaled to fit, the part the
// Flash view does not show shaded, and a click or a drag in the picture moves the shown part.
// The picture is refreshed from the Flash view's whole-frame snapshot on a timer while the
// preview is started; the visible rectangle is recomputed from the Flash view at every draw.
//
// The view is not flipped (y grows upward) and opaque. Timers hold the preview weakly: a preview
// the host lets go stops its refresh and its animation by itself.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/NPSignedRect.h>
#include <Vantorel/System/MacTypes.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class NSEvent;
class NSImage;
class NSTimer;
class QZFlashView;
class QZFlashZoomPreview;

// An empty member is a delegate that does not respond to that message.
struct QZFlashZoomPreviewDelegate {
    // The visible part moved by the user, in fractions of the movie's picture (x from the left,
    // y from the top, width, height).
    std::function<void(QZFlashZoomPreview&, const NSRect& fractions)> flashZoomPreviewDidChangeZoomRectTo;
};

class QZFlashZoomPreview : public NSView {
public:
    static std::shared_ptr<QZFlashZoomPreview> create(const NSRect& frame);
    ~QZFlashZoomPreview() override;

    bool initWithFrame(const NSRect& frame) override;
    bool isFlipped() const override { return false; }
    bool isOpaque() const override { return true; }

    // Retained; nothing is refreshed.
    void setFlashView(const std::shared_ptr<QZFlashView>& view) { flashView_ = view; }
    const std::shared_ptr<QZFlashView>& flashView() const { return flashView_; }
    // Not retained.
    void setDelegate(QZFlashZoomPreviewDelegate* delegate) { delegate_ = delegate; }
    QZFlashZoomPreviewDelegate* delegate() const { return delegate_; }
    // Stored; it counts from the next refresh.
    void setImageInterpolation(int32_t interpolation) { imageInterpolation_ = interpolation; }
    int32_t imageInterpolation() const { return imageInterpolation_; }

    // The refresh interval in twentieths of a second (10, half a second, by default). A changed
    // interval restarts a started preview. A speed of 0 or less is refused: the interval stays.
    void setUpdateSpeed(int32_t speed);
    int32_t updateSpeed() const;
    double updateTimerInterval() const { return updateTimerInterval_; }

    bool isStarted() const { return updateTimer_ != nullptr; }
    // Stops, then, when the Flash view runs, refreshes once and starts the refresh timer (in the
    // default and the event-tracking modes).
    void restart();
    // The refresh timer ends; the picture stays.
    void stop();
    void stopAndClear();
    void clearZoomView();
    void updateZoomView() { setNeedsDisplay(true); }
    // One refresh; the refresh timer's action.
    void updateTimerAction(NSTimer* timer);

    // Where the pictures come from: by default the Flash view's snapshotOriginalSize.
    using SnapshotSource = std::function<std::shared_ptr<NSImage>(QZFlashView&)>;
    void setSnapshotSource(SnapshotSource source) { snapshotSource_ = std::move(source); }

    // Draws the whole view, whatever the rectangle, into the current context: black, the
    // picture, and the picture outside the visible part shaded with half-transparent grey.
    void drawRect(const NSRect& dirtyRect) override;
    void mouseDown(const std::shared_ptr<NSEvent>& event) override;
    void mouseDragged(const std::shared_ptr<NSEvent>& event) override;

    // ---- State, for hosts that draw around the preview.
    const std::shared_ptr<NSImage>& image() const { return image_; }
    NSRect imageRect() const { return imageRect_; }
    NSRect zoomRect() const { return zoomRect_; }
    bool isAnimating() const { return zoomRectMoveTimer_ != nullptr; }

    // Where a snapshot of the size lies in bounds of the size: fitted keeping its aspect ratio,
    // centred; empty for a snapshot or bounds without area.
    static NSRect fittedRect(const NSSize& snapshot, const NSSize& bounds);
    // The visible part of the movie in a picture rectangle; nullopt for a frame without area.
    static std::optional<NSRect> zoomRectFor(const NPSignedRect& original, const NPSignedRect& current, const NSRect& picture);
    // An origin for a rectangle of the size that keeps it inside the picture (right and top first,
    // then left and bottom, which win for a rectangle larger than the picture).
    static NSPoint clampedOrigin(NSPoint origin, const NSSize& size, const NSRect& picture);

protected:
    QZFlashZoomPreview() = default;

private:
    void drawInContext(CGContextRef context);
    void _updateZoomRect();
    void _zoomRectMoveAction(NSTimer& timer);
    void stopAnimation();
    NSPoint pointOf(const NSEvent& event) const;
    bool flashViewRuns() const;

    std::shared_ptr<NSImage> image_;
    NSRect imageRect_{};
    NSRect zoomRect_{};
    NPSignedRect original_{};
    NPSignedRect current_{};
    // The run loop holds the timer; invalidating it drops it there.
    std::shared_ptr<NSTimer> zoomRectMoveTimer_;
    NSPoint neededPoint_{};
    NSPoint prevPoint_{};
    std::shared_ptr<QZFlashView> flashView_;
    int32_t imageInterpolation_ = 0;
    double updateTimerInterval_ = 0.5;
    std::shared_ptr<NSTimer> updateTimer_;
    QZFlashZoomPreviewDelegate* delegate_ = nullptr;
    SnapshotSource snapshotSource_;
};
