#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/BitMask.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Which parts of a subview follow a change of its superview's size (springs and struts).
enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
template<>
struct EnableBitMask<AutoresizingMask> : std::true_type { };

enum class AnimationOptions : unsigned {
    None = 0,
    AllowUserInteraction = 1 << 1,
    BeginFromCurrentState = 1 << 2,
    Repeat = 1 << 3,
    Autoreverse = 1 << 4,
    CurveEaseInOut = 0,
    CurveEaseIn = 1 << 16,
    CurveEaseOut = 2 << 16,
    CurveLinear = 3 << 16,
};
template<>
struct EnableBitMask<AnimationOptions> : std::true_type { };

// One view animation as recorded by View::animate.
struct RecordedAnimation {
    double duration = 0;
    double delay = 0;
    AnimationOptions options = AnimationOptions::None;
    // Counts every animate call of the process, from 1.
    unsigned long sequence = 0;
    // Depth of animate blocks around this one (0 for an outermost block).
    int nesting = 0;
    // The begin/commit name; empty for block animations.
    std::string name;
};

// A rectangle of the screen that owns its subviews. Views are made only through create() (subclasses through
// make<T>()), owned by shared_ptr; a superview owns its subviews and a subview points back without owning.
// Main thread only (asserted in builds with assertions).
class View : public Responder, public std::enable_shared_from_this<View> {
protected:
    // Only make<T>() can produce one, so every view lives in a shared_ptr.
    struct CreateKey {
        explicit CreateKey() = default;
    };
    template<typename T, typename... Args>
    static std::shared_ptr<T> make(Args&&... args)
    {
        return std::make_shared<T>(CreateKey {}, std::forward<Args>(args)...);
    }

public:
    View(CreateKey, const graphics::Rect& frame);
    ~View() override;

    static ViewPtr create(const graphics::Rect& frame = {});

    // Geometry. The frame is in the superview's coordinates; the bounds' origin is the offset of this view's
    // content (a scroll view's content offset). A transform rotates or scales about the centre: the frame then
    // reports the bounding box, and conversions and hit tests follow it.
    graphics::Rect frame() const;
    void setFrame(const graphics::Rect& frame);
    graphics::Rect bounds() const { return { m_boundsOrigin, m_frame.size }; }
    // Keeps the centre when the size changes.
    void setBounds(const graphics::Rect& bounds);
    graphics::Point center() const { return m_frame.center(); }
    void setCenter(graphics::Point center);
    const graphics::AffineTransform& transform() const { return m_transform; }
    void setTransform(const graphics::AffineTransform& transform) { m_transform = transform; }

    // Hierarchy.
    View* superview() const { return m_superview; }
    const std::vector<ViewPtr>& subviews() const { return m_subviews; }
    // The root above this view when that root is a window, else nullptr.
    View* window() const;
    virtual bool isWindow() const { return false; }
    // Adds on top; a view already here moves to the top, a view elsewhere is taken from its old superview.
    void addSubview(ViewPtr view);
    // index past the end means on top.
    void insertSubview(ViewPtr view, std::size_t index);
    void insertSubviewAbove(ViewPtr view, const View* sibling);
    void insertSubviewBelow(ViewPtr view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    // True for the view itself and for anything below it.
    bool isDescendantOf(const View* view) const;
    // This view if it has the tag, else the first match depth-first through the subviews in order.
    View* viewWithTag(int tag) const;
    template<typename T>
    T* viewWithTag(int tag) const
    {
        return dynamic_cast<T*>(viewWithTag(tag));
    }

    // Appearance and behaviour.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    // nullopt: no background (the platform's nil colour).
    const std::optional<graphics::Color>& backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(std::optional<graphics::Color> color) { m_backgroundColor = std::move(color); }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    bool clipsToBounds() const { return m_layer.masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer.setMasksToBounds(clips); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) { m_contentMode = mode; }
    Layer& layer() { return m_layer; }
    const Layer& layer() const { return m_layer; }

    // Layout.
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    // Places the subviews; runs from layoutIfNeeded once the view was marked. The default does nothing.
    virtual void layoutSubviews() { }
    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view if marked, then its subviews, top-down.
    void layoutIfNeeded();
    // The size that suits the content within `size`; the default is the current size.
    virtual graphics::Size sizeThatFits(graphics::Size size) const;
    // Resizes to sizeThatFits(current size), keeping the origin.
    void sizeToFit();
    void setNeedsDisplay() { m_needsDisplay = true; }
    bool needsDisplay() const { return m_needsDisplay; }

    // Hooks around hierarchy changes; window arguments are the new root window or nullptr.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(View* newWindow);
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(View& subview);
    virtual void willRemoveSubview(View& subview);

    // Touches: the deepest visible, interactive view under `point` (in this view's coordinates), front-most
    // subviews first; nullptr when this view is hidden, nearly transparent (alpha < 0.01), not interactive or
    // the point is outside its bounds.
    virtual View* hitTest(graphics::Point point);
    virtual bool pointInside(graphics::Point point) const;

    // Coordinate conversion; a nullptr view means window coordinates (the root view's coordinates).
    graphics::Point convertPointToView(graphics::Point point, const View* view) const;
    graphics::Point convertPointFromView(graphics::Point point, const View* view) const;
    graphics::Rect convertRectToView(const graphics::Rect& rect, const View* view) const;
    graphics::Rect convertRectFromView(const graphics::Rect& rect, const View* view) const;

    // The view owns its recognisers; each learns its view.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // The controller that owns this view as its root (set by the controller, never owned); it comes next in
    // the responder chain, before the superview.
    void setViewDelegate(Responder* controller) { m_viewDelegate = controller; }
    Responder* viewDelegate() const { return m_viewDelegate; }
    Responder* nextResponder() const override;
    // Resigns the first responder when it is this view or below it; `force` also overrides a refusal.
    bool endEditing(bool force);

    // Fills what this view shows for the tree dump; overrides call the base first. The base sets controller.
    virtual void describe(ViewDescription& description) const;

    // Drawing into a recording context; the default draws nothing (subviews are not drawn here).
    virtual void draw(DrawContext& context) const;
    // Runs draw() into a fresh context and returns what it drew.
    std::vector<DrawOperation> displayDrawing() const;

    // Animations. Nothing moves on screen: `changes` runs at once (the end state is set immediately), the
    // animation is recorded, and `completion(true)` runs on the main run loop after delay + duration (at the next
    // loop turn when animations are disabled). Blocks may nest; each schedules its own completion.
    static void animate(double duration, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    // The begin/commit form: changes made between the two calls belong to the animation.
    static void beginAnimations(std::string name = {});
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationOptions curve);
    // Called like a completion once the committed animation has run.
    static void setAnimationDidStop(std::function<void()> didStop);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Seconds of the run loop's clock until the last animation begun so far ends; 0 when none runs.
    static double animationTimeLeft();
    // For tests: every animation recorded so far, oldest first.
    static const std::vector<RecordedAnimation>& recordedAnimations();
    static void clearRecordedAnimations();

protected:
    // For subclasses that keep their own subviews in order (the first argument becomes subview `index`).
    void insertSubviewAtIndex(ViewPtr view, std::size_t index);
    // For the views a subclass holds in a member (headers, backgrounds, accessories): takes the old one out of the
    // tree, stores `view` in `slot` and adds it in front of the others, or behind them with `atBack`.
    void replaceOwnedSubview(ViewPtr& slot, ViewPtr view, bool atBack = false);

private:
    graphics::Point toSuperview(graphics::Point point) const;
    graphics::Point fromSuperview(graphics::Point point) const;
    graphics::Point toRoot(graphics::Point point) const;
    graphics::Point fromRoot(graphics::Point point) const;
    const View* root() const;
    void resizeSubviews(graphics::Size oldSize);
    void autoresize(graphics::Size oldSuperSize, graphics::Size newSuperSize);
    void detachSubview(View& view, View* newWindow);
    static void notifyWillMoveToWindow(View& view, View* newWindow);
    static void notifyDidMoveToWindow(View& view);

    graphics::Rect m_frame; // untransformed: centre and size
    graphics::Point m_boundsOrigin;
    graphics::AffineTransform m_transform;
    View* m_superview = nullptr;
    Responder* m_viewDelegate = nullptr;
    std::vector<ViewPtr> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::optional<graphics::Color> m_backgroundColor;
    Layer m_layer;
    double m_alpha = 1;
    int m_tag = 0;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    AutoresizingMask m_autoresizingMask = AutoresizingMask::None;
    bool m_hidden = false;
    bool m_opaque = true;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    bool m_autoresizesSubviews = true;
    bool m_needsLayout = true;
    bool m_needsDisplay = true;
};

}
