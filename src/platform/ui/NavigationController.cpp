/*
 * Keeps a stack of child view controllers and shows the top one's view in a container view,
 * beneath the navigation bar. Every stack change (push, pop, pop-to, setViewControllers) first
 * settles any pending transition, then edits m_stack. It then passes the old top and the
 * controllers to drop to transition(), which inserts the new top view, begins the appearance calls
 * and records the pending state in m_transition. finishTransition() completes that state: it takes
 * the old views off, ends the appearance calls, detaches dropped children and tells the delegate.
 * The container's layoutSubviews calls back into layoutContent, which places the bar and sizes
 * stacked views to contentFrame().
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cassert>

namespace ui {

namespace {

// The navigation controller's own view; it lays out the bar and the top view when resized.
class NavigationContainerView : public View {
public:
    NavigationContainerView(CreateKey key, const graphics::Rect& frame)
        : View(key, frame)
    {
    }
    static std::shared_ptr<NavigationContainerView> create(const graphics::Rect& frame)
    {
        return make<NavigationContainerView>(frame);
    }

    void layoutSubviews() override
    {
        // When the view's delegate is a NavigationController, layout is handed to it; with any
        // other delegate the cast gives null and nothing is laid out here.
        if (auto* navigation = dynamic_cast<NavigationController*>(viewDelegate()))
            navigation->layoutContent();
    }
};

// Seconds, used only for the animated show or hide of the bar in setNavigationBarHidden.
constexpr double barHideShowDuration = 0.2;

}

NavigationController::NavigationController(CreateKey key, std::shared_ptr<ViewController> root)
    : ViewController(key)
    , m_navigationBar(NavigationBar::create({ 0, 20, Device::current().mainScreenBounds().width(), NavigationBar::height }))
{
    // Back pointer from the bar to this controller; the destructor clears it again.
    m_navigationBar->m_navigationController = this;
    if (root) {
        // The root is made a child before it enters the stack, like pushed controllers.
        addChildViewController(root);
        m_stack.push_back(std::move(root));
    }
}

NavigationController::~NavigationController() { m_navigationBar->m_navigationController = nullptr; }

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    return make<NavigationController>(std::move(root));
}

void NavigationController::loadView()
{
    auto container = NavigationContainerView::create(Device::current().applicationFrame());
    container->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // The view is set before subviews are added so that viewIfLoaded() already returns the
    // container when layoutContent runs at the end.
    setView(container);
    container->addSubview(m_navigationBar);
    // A root given at construction is already on the stack; its view goes below the bar so the bar
    // stays on top.
    if (ViewController* top = topViewController())
        container->insertSubviewBelow(top->view(), m_navigationBar.get());
    layoutContent();
}

graphics::Rect NavigationController::contentFrame() const
{
    View* container = viewIfLoaded();
    if (!container)
        return {};
    graphics::Rect bounds = container->bounds();
    if (m_navigationBarHidden)
        return bounds;
    double top = m_navigationBar->frame().maxY();
    return { bounds.x(), top, bounds.width(), std::max(0.0, bounds.height() - top) };
}

void NavigationController::layoutContent()
{
    View* container = viewIfLoaded();
    if (!container)
        return;
    // The bar sits below the status bar when this view starts under it.
    double inset = 0;
    if (!Application::sharedApplication().isStatusBarHidden()) {
        // top is the container's origin in window coordinates (0 outside a window). With
        // statusBarHeight 20, a container at window y 0 gets inset 20, one at y 8 gets 12, one at
        // y 20 or lower gets 0; the clamp also caps the inset at the bar height.
        double top = container->window() ? container->convertPointToView({}, nullptr).y : 0;
        inset = std::clamp(Application::statusBarHeight - top, 0.0, Application::statusBarHeight);
    }
    m_navigationBar->setFrame({ 0, inset, container->bounds().width(), NavigationBar::height });
    m_navigationBar->setHidden(m_navigationBarHidden);
    graphics::Rect content = contentFrame();
    // Only views still in the container are resized: during a transition both the outgoing and the
    // incoming view are there and both get the content frame, while lower controllers' views were
    // taken off and are skipped.
    for (const auto& controller : m_stack) {
        View* view = controller->viewIfLoaded();
        if (view && view->superview() == container)
            view->setFrame(content);
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    // The flag is stored first so layoutContent reads it now or once the view loads; without a
    // view only the bar's visibility changes.
    m_navigationBarHidden = hidden;
    if (!isViewLoaded()) {
        m_navigationBar->setHidden(hidden);
        return;
    }
    if (animated)
        View::animate(barHideShowDuration, [this] { layoutContent(); });
    else
        layoutContent();
}

ViewController* NavigationController::visibleViewController() const
{
    if (ViewController* presented = presentedViewController())
        return presented;
    return topViewController();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    assert(controller);
    // Like the non-null check above, this holds only where asserts are compiled in.
    assert(std::find(m_stack.begin(), m_stack.end(), controller) == m_stack.end() && "pushed twice");
    // Settling the pending transition first makes `from` the top that is really shown, and keeps
    // the new transition from replacing unfinished state in m_transition.
    finishTransition();
    std::shared_ptr<ViewController> from = m_stack.empty() ? nullptr : m_stack.back();
    addChildViewController(controller);
    m_stack.push_back(std::move(controller));
    // Nothing is removed on a push; `from` is null when the stack was empty, so the new top
    // appears without any disappearance call.
    transition(std::move(from), {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    finishTransition();
    // The root is never popped: with one or no controllers nothing changes and nullptr is
    // returned.
    if (m_stack.size() <= 1)
        return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    // The popped controller is both `from` and the only removed entry; the Transition holds it
    // until finishTransition takes its view off and detaches it.
    transition(popped, { popped }, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    // Passes the bottom controller to popToViewController, so a stack of one returns an empty
    // list.
    return popToViewController(m_stack.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
    bool animated)
{
    finishTransition();
    auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](const auto& vc) { return vc.get() == controller; });
    // Nothing changes when the controller is not on the stack or is already the top.
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    // Copied before the erase, bottom first: for stack A B C D and controller B, popped is C D and
    // `from` is D.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    transition(std::move(from), popped, animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    finishTransition();
    std::shared_ptr<ViewController> from = m_stack.empty() ? nullptr : m_stack.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    // Controllers leaving the stack are collected so their views and child links go in
    // finishTransition; kept ones, even if reordered, stay children.
    for (const auto& old : m_stack) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            removed.push_back(old);
    }
    for (const auto& controller : controllers) {
        if (controller->parentViewController() != this)
            addChildViewController(controller);
    }
    m_stack = std::move(controllers);
    // When the new list ends with the same controller, `from` equals the new top and transition
    // touches no views, only dropping the removed controllers.
    transition(std::move(from), std::move(removed), animated);
}

void NavigationController::transition(std::shared_ptr<ViewController> from,
    std::vector<std::shared_ptr<ViewController>> removed, bool animated)
{
    std::shared_ptr<ViewController> to = m_stack.empty() ? nullptr : m_stack.back();
    // Holds a strong reference to this controller while the delegate and appearance callbacks run.
    auto protector = shared_from_this();
    // Each transition takes a fresh id from the counter; the delayed finish below compares it.
    Transition t { from, to, std::move(removed), false, false, ++m_transitionCount };
    // With no loaded view, or an unchanged top, no view or appearance work happens, but the
    // transition is still recorded so finishTransition detaches removed controllers.
    if (isViewLoaded() && from != to) {
        t.onScreen = view()->window() != nullptr;
        // Animation happens only on screen; off screen the transition finishes at once below.
        t.animated = animated && t.onScreen;
        if (to) {
            const ViewPtr& toView = to->view();
            // willShow gets the caller's animated flag, while didShow later gets t.animated.
            if (auto delegate = m_delegate.lock())
                delegate->willShowViewController(*this, *to, animated);
            // The incoming view goes below the bar and is sized to the content frame at once; the
            // outgoing view stays until finishTransition.
            view()->insertSubviewBelow(toView, m_navigationBar.get());
            toView->setFrame(contentFrame());
        }
        if (t.onScreen) {
            if (from)
                from->beginAppearanceTransition(false, animated);
            if (to)
                to->beginAppearanceTransition(true, animated);
        }
    }
    m_transition = std::move(t);
    if (m_transition->animated) {
        // The delayed block holds only a weak reference, so a pending animation does not keep this
        // controller alive.
        std::weak_ptr<ViewController> weakThis = weak_from_this();
        unsigned long id = m_transition->id;
        afterTransition(transitionDuration, [weakThis, id] {
            auto self = std::static_pointer_cast<NavigationController>(weakThis.lock());
            // If a later change already finished this transition and began a newer one, the ids
            // differ and the newer one is left running.
            if (self && self->m_transition && self->m_transition->id == id)
                self->finishTransition();
        });
        return;
    }
    finishTransition();
}

void NavigationController::finishTransition()
{
    if (!m_transition)
        return;
    // The pending state is moved out and cleared before any callback runs, so a push or pop from
    // inside a callback sees no transition in progress and does not finish this one again.
    Transition t = std::move(*m_transition);
    m_transition.reset();
    auto protector = shared_from_this();
    View* container = viewIfLoaded();
    // A view is removed only if it is still in the container and its controller is not the new
    // top, so the top's view stays even when the top also appears as `from` or in removed.
    auto takeOff = [&](const std::shared_ptr<ViewController>& controller) {
        if (controller && controller != t.to && controller->viewIfLoaded()
            && controller->viewIfLoaded()->superview() == container)
            controller->viewIfLoaded()->removeFromSuperview();
    };
    if (container && t.from != t.to) {
        takeOff(t.from);
        for (const auto& controller : t.removed)
            takeOff(controller);
    }
    if (t.onScreen) {
        if (t.from)
            t.from->endAppearanceTransition();
        if (t.to)
            t.to->endAppearanceTransition();
    }
    // Dropped controllers are detached last, after their appearance calls end; one that already
    // has another parent is left alone.
    for (const auto& controller : t.removed) {
        if (controller->parentViewController() == this)
            controller->removeFromParentViewController();
    }
    // The delegate hears didShow under the same conditions in which willShow was sent: a loaded
    // view and a changed, non-null top.
    if (container && t.to && t.from != t.to) {
        if (auto delegate = m_delegate.lock())
            delegate->didShowViewController(*this, *t.to, t.animated);
    }
}

}
