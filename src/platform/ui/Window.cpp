/*
 * Simulates one finger at a time and runs the window's controller callbacks. sendTouch starts a
 * TouchSequence at the hit view, gathering the enabled recognisers of that view and its ancestors,
 * deepest first, with a ContentDragRecognizer for each scroll view on the way. The sequence is the
 * recognisers' arena: it decides which may begin, fails the ones a beginner prevents, and cancels
 * the view's touch when a claiming recogniser begins. The view's touchesBegan can be held back
 * while a recogniser that delays it is still possible. The timing and place of the last tap
 * survive across sequences, so the next touch can count as a repeat.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double distance(graphics::Point a, graphics::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Returns the presented controller only when it names `controller` as its presenter, and null
// otherwise; the walks below follow each presentation from the controller that made it.
ViewController* presentedBy(ViewController& controller)
{
    ViewController* presented = controller.presentedViewController();
    return presented && presented->presentingViewController() == &controller ? presented : nullptr;
}

// Every controller whose view the window shows, parents first.
void collectShown(ViewController& controller, const View& window, std::vector<std::shared_ptr<ViewController>>& out)
{
    // shared_from_this needs every visited controller to be owned by a shared_ptr; each parent
    // goes in before its children, and a presented controller goes in after them.
    out.push_back(controller.shared_from_this());
    for (const auto& child : controller.childViewControllers()) {
        // A child whose view is not loaded, or is not inside this window, is skipped along with
        // everything below it.
        if (View* view = child->viewIfLoaded(); view && view->isDescendantOf(&window))
            collectShown(*child, window, out);
    }
    if (ViewController* presented = presentedBy(controller))
        collectShown(*presented, window, out);
}

// The child controller whose root view is drawn last below `view`.
void frontMostChild(const View& view, const ViewController& parent, ViewController*& found)
{
    // A hidden view hides its whole subtree, so nothing below it can be front-most.
    if (view.isHidden())
        return;
    for (const auto& subview : view.subviews()) {
        auto* owner = dynamic_cast<ViewController*>(subview->viewDelegate());
        // Later matches overwrite earlier ones, so `found` ends as the last match in drawing
        // order: a view after its superview, later siblings after earlier ones.
        if (owner && owner->parentViewController() == &parent && !subview->isHidden())
            found = owner;
        frontMostChild(*subview, parent, found);
    }
}

// Follows presentations first, then the front-most child, until a controller has neither. Null in
// gives null out.
ViewController* frontMostController(ViewController* controller)
{
    while (controller) {
        if (ViewController* presented = presentedBy(*controller)) {
            controller = presented;
            continue;
        }
        ViewController* child = nullptr;
        if (View* view = controller->viewIfLoaded())
            frontMostChild(*view, *controller, child);
        if (!child)
            break;
        controller = child;
    }
    return controller;
}

// Whether `a`, once recognised, keeps `b` from recognising. As on the platform, a tap recogniser never stops one
// that needs more taps, so a double tap still comes through after the single tap.
bool canPrevent(GestureRecognizer& a, GestureRecognizer& b)
{
    auto* tapA = dynamic_cast<TapGestureRecognizer*>(&a);
    auto* tapB = dynamic_cast<TapGestureRecognizer*>(&b);
    // Example: a one-tap recogniser against a two-tap one gives false, so the double tap survives;
    // a two-tap recogniser against a one-tap one gives true.
    return !(tapA && tapB && tapB->numberOfTapsRequired() > tapA->numberOfTapsRequired());
}

bool simultaneous(GestureRecognizer& a, GestureRecognizer& b)
{
    auto da = a.delegate();
    auto db = b.delegate();
    // Either delegate may allow the pair, and each is asked with its own recogniser first.
    return (da && da->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        || (db && db->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a));
}

// A scroll view keeps the drag decision for its subclasses; the deliverer asks it the same question.
struct ScrollViewAccess : ScrollView {
    static bool wouldBeginDragging(const ScrollView& scrollView, graphics::Point translation)
    {
        // The pointer to member is formed through the derived class, which is what lets this code
        // call a protected member on any ScrollView object.
        return (scrollView.*&ScrollViewAccess::shouldBeginDragging)(translation);
    }
};

// Stands for a scroll view's own pan recogniser: once the finger moved far enough in a direction the scroll view
// drags, it takes the touch from the recognisers around it and, when the content view would keep the touch to
// itself, cancels the content's touch and hands the drag to the scroll view.
class ContentDragRecognizer : public GestureRecognizer {
public:
    ContentDragRecognizer(std::shared_ptr<ScrollView> scrollView, View* hitView, graphics::Point start)
        : m_scrollView(std::move(scrollView))
        , m_hitView(hitView)
        , m_start(start)
    {
    }

protected:
    void touchesMoved(const TouchSet& touches, const Event& event) override
    {
        const Touch& touch = *touches.front();
        if (state() == GestureRecognizerState::Possible) {
            // Each move measures from the down point, so a slow drag begins once its total
            // distance passes the minimum.
            graphics::Point translation = touch.locationInWindow - m_start;
            if (!m_scrollView->isScrollEnabled() || std::hypot(translation.x, translation.y) < PanGestureRecognizer::minimumMovement
                || !ScrollViewAccess::wouldBeginDragging(*m_scrollView, translation))
                return;
            // Touches on the scroll view itself, or passed up to it by its content, already reach it.
            bool reaches = m_hitView == m_scrollView.get() || m_scrollView->isTracking();
            // When the touch does not reach the scroll view and the content's touch cannot be
            // cancelled, this recogniser fails and the content keeps the drag.
            if (!reaches && !(m_scrollView->canCancelContentTouches() && m_scrollView->touchesShouldCancelInContentView(m_hitView))) {
                setState(GestureRecognizerState::Failed);
                return;
            }
            // The view's touch is cancelled only on a handover; when the touch already reaches the
            // scroll view, the view keeps getting it.
            setCancelsTouchesInView(!reaches);
            setState(GestureRecognizerState::Began);
            // Checked again after setState, in case it leaves the state somewhere other than
            // Began.
            if (state() != GestureRecognizerState::Began || reaches)
                return;
            m_handedOver = true;
            Touch handover = touch;
            // The handed-over move starts at the down point, so the scroll view gets the whole
            // translation: a start at (100,100) and a touch now at (100,130) give it 30 points at
            // once, not the last step.
            handover.previousLocationInWindow = m_start;
            TouchSet handed { &handover };
            m_scrollView->touchesMoved(handed, Event(EventType::Touches, event.timestamp(), handed));
            return;
        }
        // After Began, only a recogniser that is still active handles moves.
        if (!isActive())
            return;
        if (m_handedOver)
            m_scrollView->touchesMoved(touches, event);
        setState(GestureRecognizerState::Changed);
    }

    void touchesEnded(const TouchSet& touches, const Event& event) override
    {
        if (m_handedOver)
            m_scrollView->touchesEnded(touches, event);
        // A touch that ends before the drag began counts as a failure.
        setState(isActive() ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
    }

    void touchesCancelled(const TouchSet& touches, const Event& event) override
    {
        if (m_handedOver)
            m_scrollView->touchesCancelled(touches, event);
        GestureRecognizer::touchesCancelled(touches, event);
    }

private:
    std::shared_ptr<ScrollView> m_scrollView;
    View* m_hitView;
    graphics::Point m_start;
    bool m_handedOver = false;
};

}

// One finger from down to up: its touch, the recognisers that see it and whether the view still gets it.
class Window::TouchSequence : public GestureRecognizer::Arena {
public:
    // The one touch of the sequence, updated in place for every phase.
    Touch touch;
    // Where the finger went down, in window coordinates; endSequence measures taps from it.
    graphics::Point start;
    // In delivery order: the hit view's recognisers first, then its ancestors'. For each scroll
    // view, its drag recogniser comes before that view's own recognisers.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // The view got touchesBegan.
    bool viewBegan = false;
    // touchesBegan waits for recognisers that delay it.
    bool beganHeld = false;
    // A recogniser took the touch from the view.
    bool claimed = false;

    TouchSet touches() const { return { &touch }; }
    Event event() const { return Event(EventType::Touches, touch.timestamp, touches()); }

    // Refuses a recogniser while another one that has begun or recognised could prevent it, unless
    // the two may run together.
    bool mayBegin(GestureRecognizer& recognizer) override
    {
        for (auto& other : recognizers) {
            if (other.get() == &recognizer)
                continue;
            bool tookIt = other->isActive() || other->state() == GestureRecognizerState::Recognized;
            if (tookIt && canPrevent(*other, recognizer) && !simultaneous(recognizer, *other))
                return false;
        }
        // A control's own single tap wins over a single-tap recogniser of a view around it, as on the platform.
        if (auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer)) {
            // Example: a single-tap recogniser on the superview of a control is refused, while one
            // attached to the control itself is allowed.
            if (tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1 && tap->view() != touch.view.get()
                && dynamic_cast<Control*>(touch.view.get()))
                return false;
        }
        return true;
    }

    void didBegin(GestureRecognizer& recognizer) override
    {
        // Iterates a copy, so changes to the list made from inside these calls do not disturb the
        // loop.
        auto others = recognizers;
        for (auto& other : others) {
            // Fails every unfinished recogniser that this one can prevent and may not run together
            // with.
            if (other.get() != &recognizer && !other->isFinished() && canPrevent(recognizer, *other)
                && !simultaneous(recognizer, *other))
                other->fail();
        }
        // Only the first claiming recogniser cancels the view. Clearing beganHeld means a held
        // touchesBegan is never sent.
        if (!recognizer.cancelsTouchesInView() || claimed)
            return;
        claimed = true;
        beganHeld = false;
        if (viewBegan) {
            // The view is cancelled only if it saw touchesBegan. The phase reads Cancelled just
            // for that call and is then restored, so delivery goes on with the real phase.
            TouchPhase phase = touch.phase;
            touch.phase = TouchPhase::Cancelled;
            touch.view->touchesCancelled(touches(), event());
            touch.phase = phase;
        }
    }

    void deliverToRecognizers(TouchPhase phase)
    {
        auto list = recognizers;
        for (auto& recognizer : list) {
            // A recogniser no longer on a view gets no more touches. The drag recogniser is never
            // on a view, so it is let through by its type.
            if (recognizer->view() || dynamic_cast<ContentDragRecognizer*>(recognizer.get()))
                recognizer->deliverTouches(phase, touches(), event());
        }
    }

    bool delayingRecognizerPossible() const
    {
        return std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) {
            // The view's touchesBegan stays held while any delaying recogniser is still possible.
            return r->delaysTouchesBegan() && r->state() == GestureRecognizerState::Possible;
        });
    }

    void flushHeldBegan(bool force)
    {
        // force is passed when the touch ends or is cancelled. A held Began then goes out even if
        // a delaying recogniser is still possible, so the view gets Began before its Ended.
        if (!beganHeld || claimed || (!force && delayingRecognizerPossible()))
            return;
        beganHeld = false;
        viewBegan = true;
        TouchPhase phase = touch.phase;
        touch.phase = TouchPhase::Began;
        touch.view->touchesBegan(touches(), event());
        touch.phase = phase;
    }
};

Window::Window(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
    // Windows are hidden until shown, as on the platform.
    setHidden(true);
}

Window::~Window()
{
    // The recognisers hold the sequence as a plain pointer, so each is detached before the
    // sequence goes away.
    if (m_sequence) {
        for (auto& recognizer : m_sequence->recognizers)
            recognizer->setArena(nullptr);
    }
}

std::shared_ptr<Window> Window::create() { return create(Device::current().mainScreenBounds()); }

std::shared_ptr<Window> Window::create(const graphics::Rect& frame)
{
    auto window = make<Window>(frame);
    Application::sharedApplication().registerWindow(window);
    return window;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again runs no appearance callbacks.
    if (controller == m_rootViewController)
        return;
    // Keeps the window alive through controller callbacks that might release it.
    auto protector = shared_from_this();
    auto old = std::exchange(m_rootViewController, controller);
    bool visible = !isHidden();
    // Order: the old root begins disappearing, the new view goes in and begins appearing, the old
    // view comes out, then the old root ends, then the new one.
    if (old && visible)
        old->beginAppearanceTransition(false, false);
    // A hidden window installs its root's view when it is shown, so the view loads then, as on the phone.
    if (controller && visible) {
        installRootView();
        controller->beginAppearanceTransition(true, false);
    }
    if (old) {
        // The old view is removed only if it is still directly in this window.
        if (View* oldView = old->viewIfLoaded(); oldView && oldView->superview() == this)
            oldView->removeFromSuperview();
        if (visible)
            old->endAppearanceTransition();
    }
    if (controller && visible)
        controller->endAppearanceTransition();
}

void Window::installRootView()
{
    const ViewPtr& view = m_rootViewController->view();
    // A view already installed keeps its frame.
    if (view->superview() == this)
        return;
    view->setFrame(controllerFrame());
    // Index 0 puts it below every other subview.
    insertSubview(view, 0);
}

graphics::Rect Window::controllerFrame() const
{
    graphics::Rect frame = bounds();
    // On system 6 or below, with the status bar showing, the origin moves down by statusBarHeight
    // and the height shrinks by the same amount; otherwise the frame equals the bounds.
    if (Device::current().majorSystemVersion() <= 6 && !Application::sharedApplication().isStatusBarHidden()) {
        frame.origin.y += Application::statusBarHeight;
        frame.size.height -= Application::statusBarHeight;
    }
    return frame;
}

bool Window::rotate(InterfaceOrientation orientation)
{
    foundation::RunLoop::assertMainThread();
    auto protector = shared_from_this();
    ViewController* deciding = frontMostController(m_rootViewController.get());
    // Refusal is checked before the same-orientation test, so even a turn to the current
    // orientation returns false when refused.
    if (deciding && !deciding->shouldAutorotateToInterfaceOrientation(orientation))
        return false;
    InterfaceOrientation from = m_orientation;
    if (orientation == from)
        return true;
    std::vector<std::shared_ptr<ViewController>> shown;
    if (m_rootViewController)
        collectShown(*m_rootViewController, *this, shown);
    for (const auto& controller : shown)
        controller->willRotateToInterfaceOrientation(orientation, rotationDuration);
    m_orientation = orientation;
    graphics::Size screen = Device::current().mainScreenBounds().size;
    // Example: a 320×480 screen becomes 480×320 in either landscape orientation.
    if (isLandscape(orientation))
        std::swap(screen.width, screen.height);
    View::animate(rotationDuration, [&] {
        setFrame({ frame().origin, screen });
        for (const auto& subview : subviews()) {
            // Only subviews owned by a controller are refitted; other subviews keep their frames.
            if (dynamic_cast<ViewController*>(subview->viewDelegate()))
                subview->setFrame(controllerFrame());
        }
        layoutIfNeeded();
        for (const auto& controller : shown)
            controller->willAnimateRotationToInterfaceOrientation(orientation, rotationDuration);
    }, [shown = std::vector<std::weak_ptr<ViewController>>(shown.begin(), shown.end()), from](bool) {
        for (const auto& weak : shown) {
            if (auto controller = weak.lock())
                controller->didRotateFromInterfaceOrientation(from);
        }
    });
    return true;
}

void Window::makeKeyAndVisible()
{
    auto protector = shared_from_this();
    setHidden(false);
    makeKeyWindow();
    if (m_rootViewController)
        installRootView();
    // Appearance runs only from Disappeared, so a second call repeats no callbacks.
    if (m_rootViewController && m_rootViewController->appearanceState() == AppearanceState::Disappeared) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

void Window::makeKeyWindow()
{
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Application::sharedApplication().registerWindow(self);
    Application::sharedApplication().setKeyWindow(self);
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

Responder* Window::firstResponder() const
{
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    return view && view->isDescendantOf(this) ? view : nullptr;
}

View* Window::touchTarget(graphics::Point point)
{
    // While an alert is frontmost, every touch on the window is dropped.
    if (AlertPresenter::frontmost())
        return nullptr;
    return hitTest(point);
}

void Window::beginSequence(graphics::Point point)
{
    // Lays out first, so hit testing sees current frames.
    layoutIfNeeded();
    View* hit = touchTarget(point);
    if (!hit)
        return;
    double now = foundation::RunLoop::main().now();
    auto sequence = std::make_shared<TouchSequence>();
    sequence->start = point;
    Touch& touch = sequence->touch;
    touch.phase = TouchPhase::Began;
    touch.locationInWindow = point;
    touch.previousLocationInWindow = point;
    touch.timestamp = now;
    touch.view = hit->shared_from_this();
    // Example: with a tap ended at t=1.0 s, a down at 1.2 s within 20 points counts on as tapCount
    // 2, while one at 1.5 s starts again at 1.
    bool repeat = m_lastTapTime >= 0 && now - m_lastTapTime <= doubleTapInterval && distance(point, m_lastTapPoint) <= 20;
    touch.tapCount = repeat ? m_lastTapCount + 1 : 1;
    // Walks from the hit view up, so deeper recognisers come first.
    for (View* view = hit; view; view = view->superview()) {
        if (auto* scrollView = dynamic_cast<ScrollView*>(view)) {
            auto drag = std::make_shared<ContentDragRecognizer>(
                std::static_pointer_cast<ScrollView>(scrollView->shared_from_this()), hit, point);
            drag->setArena(sequence.get());
            sequence->recognizers.push_back(std::move(drag));
        }
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (!recognizer->isEnabled())
                continue;
            if (auto delegate = recognizer->delegate(); delegate && !delegate->shouldReceiveTouch(*recognizer, touch))
                continue;
            recognizer->setArena(sequence.get());
            sequence->recognizers.push_back(recognizer);
        }
    }
    m_sequence = sequence;
    sequence->deliverToRecognizers(TouchPhase::Began);
    // Stops if a recogniser claimed the touch during Began, or if a callback replaced or ended
    // this sequence.
    if (sequence->claimed || m_sequence != sequence)
        return;
    if (sequence->delayingRecognizerPossible()) {
        sequence->beganHeld = true;
        return;
    }
    sequence->viewBegan = true;
    touch.view->touchesBegan(sequence->touches(), sequence->event());
}

void Window::endSequence()
{
    // Moved out first, so m_sequence is already empty while the recognisers reset.
    auto sequence = std::move(m_sequence);
    if (!sequence)
        return;
    for (auto& recognizer : sequence->recognizers) {
        recognizer->setArena(nullptr);
        recognizer->resetIfFinished();
    }
    const Touch& touch = sequence->touch;
    // Only an end within 10 points of the start counts as a tap. A cancel or a drag sets
    // m_lastTapTime to -1, which breaks the repeat chain.
    if (touch.phase == TouchPhase::Ended && distance(touch.locationInWindow, sequence->start) <= 10) {
        m_lastTapTime = touch.timestamp;
        m_lastTapPoint = touch.locationInWindow;
        m_lastTapCount = touch.tapCount;
    } else {
        m_lastTapTime = -1;
    }
}

void Window::sendTouch(TouchPhase phase, graphics::Point point)
{
    foundation::RunLoop::assertMainThread();
    auto protector = shared_from_this();
    if (phase == TouchPhase::Began) {
        // With one finger, a new down first ends the touch in progress at its last location.
        if (m_sequence)
            sendTouch(TouchPhase::Ended, m_sequence->touch.locationInWindow);
        beginSequence(point);
        return;
    }
    // The local copy keeps the sequence alive even if a callback ends it.
    auto sequence = m_sequence;
    if (!sequence)
        return;
    Touch& touch = sequence->touch;
    touch.previousLocationInWindow = touch.locationInWindow;
    touch.locationInWindow = point;
    touch.timestamp = foundation::RunLoop::main().now();
    touch.phase = phase == TouchPhase::Stationary ? TouchPhase::Moved : phase;
    sequence->deliverToRecognizers(touch.phase);
    bool ending = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled;
    // Flushed before the view's own delivery, so a held Began reaches the view before this move or
    // end.
    sequence->flushHeldBegan(ending);
    if (!sequence->claimed && sequence->viewBegan) {
        switch (touch.phase) {
        case TouchPhase::Moved:
            touch.view->touchesMoved(sequence->touches(), sequence->event());
            break;
        case TouchPhase::Ended:
            touch.view->touchesEnded(sequence->touches(), sequence->event());
            break;
        case TouchPhase::Cancelled:
            touch.view->touchesCancelled(sequence->touches(), sequence->event());
            break;
        default:
            break;
        }
    }
    // Ends the sequence only if no callback has already replaced it.
    if (ending && m_sequence == sequence)
        endSequence();
}

void Window::cancelTouch()
{
    if (m_sequence)
        sendTouch(TouchPhase::Cancelled, m_sequence->touch.locationInWindow);
}

void Window::tap(graphics::Point point)
{
    sendTouch(TouchPhase::Began, point);
    sendTouch(TouchPhase::Ended, point);
}

void Window::drag(graphics::Point from, graphics::Point to, double seconds)
{
    auto protector = shared_from_this();
    auto& loop = foundation::RunLoop::main();
    seconds = std::max(0.0, seconds);
    // About one move per frame, within bounds that keep long drags cheap.
    int steps = std::clamp(static_cast<int>(seconds * 60), 4, 60);
    sendTouch(TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        // Running the loop between moves lets timers, such as a long press's or a delayed began,
        // fire during the drag.
        loop.runFor(seconds / steps);
        double f = double(i) / steps;
        // Linear steps; the last one lands exactly on `to`.
        sendTouch(TouchPhase::Moved, { from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f });
    }
    sendTouch(TouchPhase::Ended, to);
}

void Window::longPress(graphics::Point point, double seconds)
{
    auto protector = shared_from_this();
    sendTouch(TouchPhase::Began, point);
    foundation::RunLoop::main().runFor(std::max(0.0, seconds));
    sendTouch(TouchPhase::Ended, point);
}

}
