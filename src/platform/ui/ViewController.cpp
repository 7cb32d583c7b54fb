/*
 * Implements a view controller's lazily loaded root view, its appearance callbacks, child
 * containment and full-screen presentation. view() loads the root view on first access.
 * beginAppearanceTransition and endAppearanceTransition move m_appearance through Appearing to
 * Appeared, or Disappearing to Disappeared, and pass the same pair on to children whose views lie
 * inside this view. A parent owns its children through m_children and each child points back
 * through a raw m_parent; a presenter likewise owns m_presented, which points back through a raw
 * m_presenting. Presentation and dismissal begin both controllers' transitions together and end
 * them in a finish closure, run at once or after presentationDuration, while m_presentationMotion
 * blocks overlapping transitions on the presenter.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cassert>

namespace ui {

ViewController::ViewController(CreateKey) { }

// Children and the presented controller may outlive this controller through other shared
// references, so their raw back pointers to it are cleared here.
ViewController::~ViewController()
{
    for (auto& child : m_children)
        child->m_parent = nullptr;
    if (m_presented)
        m_presented->m_presenting = nullptr;
    // The delegate is cleared only if it still names this controller, since setView may have moved
    // the view to another controller.
    if (m_view && m_view->viewDelegate() == this)
        m_view->setViewDelegate(nullptr);
}

std::shared_ptr<ViewController> ViewController::create() { return make<ViewController>(); }

const ViewPtr& ViewController::view()
{
    if (!m_view) {
        // m_loadingView catches a loadView override that calls view() before setting a view, which
        // would otherwise recurse back into loadView.
        assert(!m_loadingView && "loadView must set a view without asking for it");
        m_loadingView = true;
        loadView();
        m_loadingView = false;
        // An override that sets no view falls back to a plain view with the application frame
        // before viewDidLoad runs.
        if (!m_view)
            setView(View::create(Device::current().applicationFrame()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(ViewPtr view)
{
    // The old view is detached only if it still delegates to this controller; passing a null view
    // just clears m_view.
    if (m_view && m_view->viewDelegate() == this)
        m_view->setViewDelegate(nullptr);
    m_view = std::move(view);
    if (m_view)
        m_view->setViewDelegate(this);
}

void ViewController::loadView()
{
    auto view = View::create(Device::current().applicationFrame());
    // Flexible width and height make the default view follow its superview's size.
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    setView(std::move(view));
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // A call in the direction already under way or reached is dropped, so calling with isAppearing
    // true while Appeared returns at once and viewWillAppear fires once per transition; reversing
    // from mid-transition, such as disappearing while Appearing, is accepted.
    if (isAppearing ? (m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared)
                    : (m_appearance == AppearanceState::Disappearing || m_appearance == AppearanceState::Disappeared))
        return;
    // Keeps this controller alive while overrides run, since one could drop the last owning
    // reference; this requires the controller to be held by a shared_ptr.
    auto protector = shared_from_this();
    m_appearanceAnimated = animated;
    if (isAppearing) {
        // Loads the view before viewWillAppear so the callback and the descendant check below both
        // see it.
        view();
        m_appearance = AppearanceState::Appearing;
        viewWillAppear(animated);
    } else {
        m_appearance = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
    m_forwardedAppearance.clear();
    // The forwarded list is rebuilt, and children are iterated over a copy, because a callback may
    // add or remove children meanwhile.
    auto children = m_children;
    for (auto& child : children) {
        // Only children with loaded views inside this controller's view are forwarded; they are
        // recorded weakly so end reaches exactly those that began without keeping them alive.
        if (child->isViewLoaded() && m_view && child->m_view->isDescendantOf(m_view.get())) {
            m_forwardedAppearance.push_back(child);
            child->beginAppearanceTransition(isAppearing, animated);
        }
    }
}

void ViewController::endAppearanceTransition()
{
    auto protector = shared_from_this();
    // An end without a matching begin, in state Appeared or Disappeared, returns without callbacks
    // or forwarding.
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    // Moving the list out empties it before children run, so a begin re-entered from a callback
    // starts a fresh list.
    auto forwarded = std::move(m_forwardedAppearance);
    for (auto& weakChild : forwarded) {
        // Children destroyed or moved to another parent since begin are skipped.
        if (auto child = weakChild.lock(); child && child->m_parent == this)
            child->endAppearanceTransition();
    }
}

InterfaceOrientation ViewController::interfaceOrientation() const
{
    if (m_view) {
        if (auto* window = dynamic_cast<Window*>(m_view->window()))
            return window->interfaceOrientation();
    }
    // Portrait also covers an unloaded view or one not inside a Window.
    return InterfaceOrientation::Portrait;
}

NavigationController* ViewController::navigationController() const
{
    // Starts at the parent, so a NavigationController asking finds an enclosing one, never itself.
    for (ViewController* vc = m_parent; vc; vc = vc->m_parent) {
        if (auto* navigation = dynamic_cast<NavigationController*>(vc))
            return navigation;
    }
    return nullptr;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    assert(child && child.get() != this);
    // Re-adding an existing child does nothing; a child of another parent is first removed from
    // it, so it sees didMoveToParentViewController(nullptr) before
    // willMoveToParentViewController(this).
    if (child->m_parent == this)
        return;
    if (child->m_parent)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = m_parent;
    if (!parent)
        return;
    // The parent's list may hold the last reference.
    auto protector = shared_from_this();
    std::erase_if(parent->m_children, [this](const auto& child) { return child.get() == this; });
    m_parent = nullptr;
    // Runs after unlinking, so the override already sees parentViewController() as null.
    didMoveToParentViewController(nullptr);
}

ViewController* ViewController::presentedViewController() const
{
    // Presentation lives on the top-most ancestor, so a child of a presenting container reports
    // the container's presented controller.
    for (const ViewController* vc = this; vc; vc = vc->m_parent) {
        if (vc->m_presented)
            return vc->m_presented.get();
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const
{
    for (const ViewController* vc = this; vc; vc = vc->m_parent) {
        if (vc->m_presenting)
            return vc->m_presenting;
    }
    return nullptr;
}

void ViewController::afterTransition(double seconds, std::function<void()> fn)
{
    // An animation with no changes serves as a timer whose completion runs fn; its finished flag
    // is ignored.
    View::animate(seconds, {}, [fn = std::move(fn)](bool) { fn(); });
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
    std::function<void()> completion)
{
    assert(controller && controller.get() != this);
    // As on the platform, the top-most ancestor presents full-screen controllers.
    ViewController* presenter = this;
    while (presenter->m_parent)
        presenter = presenter->m_parent;
    // Refused with only a log line when the top ancestor already presents or is mid-transition, or
    // when the controller is already presented or is someone's child.
    if (presenter->m_presented || presenter->m_presentationMotion != PresentationMotion::None || controller->m_presenting || controller->m_parent) {
        foundation::Log::write("Warning: attempt to present " + controller->className() + " on " + presenter->className()
            + " which is already presenting or being dismissed; ignored");
        return;
    }
    // Captured by finish, this keeps the presenter alive until a delayed finish runs.
    auto keepPresenter = presenter->shared_from_this();
    presenter->m_presented = controller;
    controller->m_presenting = presenter;

    std::shared_ptr<Window> window;
    // Uses the presenter's own window, else the key window; with neither, the view loads but is
    // added nowhere and the transition finishes at once even if animated.
    if (presenter->m_view)
        if (auto* w = dynamic_cast<Window*>(presenter->m_view->window()))
            window = std::static_pointer_cast<Window>(w->shared_from_this());
    if (!window)
        window = Application::sharedApplication().keyWindow();
    const ViewPtr& presentedView = controller->view();
    if (window) {
        presentedView->setFrame(window->controllerFrame());
        window->addSubview(presentedView);
    }

    // The presenter begins disappearing before the controller begins appearing; finish ends them
    // in the reverse order.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    auto finish = [keepPresenter, controller, completion = std::move(completion)] {
        // Motion is reset before the callbacks so a completion or viewDidAppear can present or
        // dismiss again.
        keepPresenter->m_presentationMotion = PresentationMotion::None;
        controller->endAppearanceTransition();
        keepPresenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated && window) {
        presenter->m_presentationMotion = PresentationMotion::Presenting;
        afterTransition(presentationDuration, std::move(finish));
    } else {
        finish();
    }
}

bool ViewController::isBeingPresented() const
{
    // True only while the presenter still presents this controller and waits out an animated
    // presentation's delay.
    return m_presenting && m_presenting->m_presented.get() == this && m_presenting->m_presentationMotion == PresentationMotion::Presenting;
}

bool ViewController::isBeingDismissed() const
{
    return m_presenting && m_presenting->m_presented.get() == this && m_presenting->m_presentationMotion == PresentationMotion::Dismissing;
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    presentViewController(std::move(controller), animated);
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // The first controller up the parents that presents something dismisses it; otherwise the
    // first one that is presented asks its presenter. With neither found, nothing happens and
    // completion never runs.
    for (ViewController* vc = this; vc; vc = vc->m_parent) {
        if (vc->m_presented) {
            vc->dismissPresented(animated, std::move(completion));
            return;
        }
        if (vc->m_presenting) {
            vc->m_presenting->dismissPresented(animated, std::move(completion));
            return;
        }
    }
}

void ViewController::dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    // Ignored, completion included, when nothing is presented or a transition is under way.
    if (!m_presented || m_presentationMotion != PresentationMotion::None)
        return;
    auto protector = shared_from_this();
    auto presented = m_presented;
    // Controllers presented above the dismissed one go with it, without callbacks of their own.
    for (auto above = presented->m_presented; above; above = above->m_presented) {
        if (above->m_view)
            above->m_view->removeFromSuperview();
    }
    // Only the direct link is cut; controllers further up the chain keep their links among
    // themselves.
    if (auto above = std::exchange(presented->m_presented, nullptr))
        above->m_presenting = nullptr;

    // Measured before the callbacks; a presented view off any window dismisses at once even when
    // animated.
    bool onScreen = presented->m_view && presented->m_view->window();
    presented->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
    // Captures keep the presenter and the dismissed controller alive until their callbacks ran.
    auto finish = [protector, presented, completion = std::move(completion)] {
        protector->m_presentationMotion = PresentationMotion::None;
        if (presented->m_view)
            presented->m_view->removeFromSuperview();
        // Cleared only if it still names the dismissed controller.
        if (protector->m_presented == presented)
            protector->m_presented = nullptr;
        presented->m_presenting = nullptr;
        protector->endAppearanceTransition();
        presented->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated && onScreen) {
        m_presentationMotion = PresentationMotion::Dismissing;
        afterTransition(presentationDuration, std::move(finish));
    } else {
        finish();
    }
}

Responder* ViewController::nextResponder() const
{
    // Null when the view is unloaded or has no superview, which ends the responder chain here.
    if (m_view && m_view->superview())
        return m_view->superview();
    return nullptr;
}

}
