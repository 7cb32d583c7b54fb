/*
 * Slides the root controller's view sideways over the right controller's view by setting the root
 * frame's x between -menuWidth and 0. The pan and tap recognisers are created once, attached to
 * whichever root view is installed, and reach the container only through weak pointers.
 * m_showingRight is the logical state: a show method sets it at once while the view slides
 * afterwards; the right view is put under the root when opening or panning and taken out once a
 * close finishes. The right controller gets appearance callbacks only while the container is
 * itself appearing or appeared.
 */
#include "platform/kits/SideMenuContainer.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace kits {

SideMenuContainer::SideMenuContainer(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<SideMenuContainer> SideMenuContainer::create(std::shared_ptr<ui::ViewController> rootController)
{
    auto container = make<SideMenuContainer>();
    container->setRootController(std::move(rootController));
    return container;
}

void SideMenuContainer::loadView()
{
    ViewController::loadView();
    // Black shows wherever neither child's view covers the container.
    view()->setBackgroundColor(graphics::Color::black());
}

void SideMenuContainer::viewDidLoad()
{
    // A root set before the view loaded is installed here.
    installRoot();
}

void SideMenuContainer::setRootController(std::shared_ptr<ui::ViewController> controller)
{
    // Setting the current root again would otherwise take its view down and put it back.
    if (controller == m_rootController)
        return;
    if (m_rootController) {
        // viewIfLoaded avoids loading the old root's view just to remove it; the recognisers come
        // off so that installRoot can attach them to the new root.
        if (auto* rootView = m_rootController->viewIfLoaded()) {
            if (m_pan)
                rootView->removeGestureRecognizer(m_pan.get());
            if (m_tap)
                rootView->removeGestureRecognizer(m_tap.get());
            rootView->removeFromSuperview();
        }
        m_rootController->removeFromParentViewController();
    }
    m_rootController = std::move(controller);
    // A new root starts closed, at x = 0 once installed.
    m_showingRight = false;
    if (m_rootController)
        addChildViewController(m_rootController);
    if (isViewLoaded())
        installRoot();
}

void SideMenuContainer::installRoot()
{
    if (!m_rootController)
        return;
    const auto& rootView = m_rootController->view();
    rootView->setFrame(view()->bounds());
    view()->addSubview(rootView);

    // Weak, because the closures live in recognisers the container owns, and a strong capture
    // would keep the container alive through them.
    std::weak_ptr<SideMenuContainer> weakSelf = std::static_pointer_cast<SideMenuContainer>(shared_from_this());
    if (!m_pan) {
        m_pan = ui::PanGestureRecognizer::create([weakSelf](ui::GestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock())
                self->pan(static_cast<ui::PanGestureRecognizer&>(recognizer));
        });
    }
    if (!m_tap) {
        m_tap = ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& recognizer) {
            auto self = weakSelf.lock();
            if (self && recognizer.state() == ui::GestureRecognizerState::Recognized)
                self->showRootController(true);
        });
        // The tap stays off while closed so taps reach the root's own content; showRightController
        // turns it on.
        m_tap->setEnabled(false);
    }
    // Called on every install, so the same two recognisers follow the current root view.
    rootView->addGestureRecognizer(m_pan);
    rootView->addGestureRecognizer(m_tap);
}

void SideMenuContainer::setRightController(std::shared_ptr<ui::ViewController> controller)
{
    if (controller == m_rightController)
        return;
    if (m_rightController) {
        if (auto* rightView = m_rightController->viewIfLoaded())
            rightView->removeFromSuperview();
        m_rightController->removeFromParentViewController();
    }
    m_rightController = std::move(controller);
    if (!m_rightController)
        return;
    addChildViewController(m_rightController);
    // While closed the panel is placed later, by the next open or pan.
    if (m_showingRight && isViewLoaded())
        placeRight();
}

void SideMenuContainer::placeRight()
{
    const auto& rightView = m_rightController->view();
    rightView->setFrame(view()->bounds());
    // When the root view is in this container the panel goes directly below it so the root covers
    // it; otherwise it goes on top.
    if (auto* rootView = m_rootController ? m_rootController->viewIfLoaded() : nullptr; rootView && rootView->superview() == view().get())
        view()->insertSubviewBelow(rightView, rootView);
    else
        view()->addSubview(rightView);
}

void SideMenuContainer::slide(double offset, bool animated, std::function<void()> completion)
{
    if (!m_rootController)
        return;
    auto* rootView = m_rootController->view().get();
    auto frame = rootView->frame();
    frame.origin.x = offset;
    if (animated) {
        ui::View::animate(slideDuration, [&] { rootView->setFrame(frame); },
            [completion = std::move(completion)](bool) {
                if (completion)
                    completion();
            });
    } else {
        rootView->setFrame(frame);
        if (completion)
            completion();
    }
}

void SideMenuContainer::showRightController(bool animated)
{
    if (!m_rightController)
        return;
    // Keeps the container alive while callbacks run during this method.
    auto protector = shared_from_this();
    // Loads the container's view, which placeRight and slide need.
    view();
    placeRight();
    // The panel's controller hears it coming into sight, as a child whose view enters a shown window does.
    std::shared_ptr<ui::ViewController> appearing;
    // Only a change from closed while on screen sends callbacks, so opening an open panel sends
    // none.
    if (!m_showingRight && isOnScreen())
        appearing = m_rightController;
    m_showingRight = true;
    if (m_tap)
        m_tap->setEnabled(true);
    if (appearing)
        appearing->beginAppearanceTransition(true, animated);
    // With menuWidth 180 the root's x goes to -180, uncovering the panel's right-hand 180 points.
    slide(-menuWidth, animated, [appearing] {
        if (appearing)
            appearing->endAppearanceTransition();
    });
}

void SideMenuContainer::showRootController(bool animated)
{
    auto protector = shared_from_this();
    view();
    std::shared_ptr<ui::ViewController> disappearing;
    // A panel whose view never loaded was never shown, so it hears no disappearance.
    if (m_showingRight && m_rightController && m_rightController->viewIfLoaded() && isOnScreen())
        disappearing = m_rightController;
    m_showingRight = false;
    if (m_tap)
        m_tap->setEnabled(false);
    if (disappearing)
        disappearing->beginAppearanceTransition(false, animated);
    std::weak_ptr<SideMenuContainer> weakSelf = std::static_pointer_cast<SideMenuContainer>(shared_from_this());
    // Weak, since an animated close may finish after the container is gone.
    slide(0, animated, [weakSelf, disappearing] {
        if (disappearing)
            disappearing->endAppearanceTransition();
        // The panel leaves the tree once the root covers it again (unless it was reopened meanwhile).
        auto self = weakSelf.lock();
        if (self && !self->m_showingRight && self->m_rightController) {
            if (auto* rightView = self->m_rightController->viewIfLoaded())
                rightView->removeFromSuperview();
        }
    });
}

bool SideMenuContainer::isOnScreen() const
{
    // Appearing counts too, so a panel opened while the container comes on screen still hears its
    // callbacks.
    return appearanceState() == ui::AppearanceState::Appeared || appearanceState() == ui::AppearanceState::Appearing;
}

void SideMenuContainer::pan(ui::PanGestureRecognizer& recognizer)
{
    if (!m_rootController)
        return;
    auto* rootView = m_rootController->view().get();
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        // The start x is kept so that the drag moves the root relative to where it was, open or
        // closed.
        m_panStart = rootView->frame().origin.x;
        if (m_rightController)
            placeRight();
        [[fallthrough]];
    case ui::GestureRecognizerState::Changed: {
        if (!m_rightController)
            return;
        auto frame = rootView->frame();
        // Open at -180, a drag of +50 gives -130; a drag past 180 points to the right clamps at 0.
        frame.origin.x = std::clamp(m_panStart + recognizer.translationInView(view().get()).x, -menuWidth, 0.0);
        rootView->setFrame(frame);
        break;
    }
    case ui::GestureRecognizerState::Ended:
        // Past the halfway point, x below -90, the panel opens; otherwise, and always without a
        // right controller, it closes.
        if (m_rightController && rootView->frame().origin.x < -menuWidth / 2)
            showRightController(true);
        else
            showRootController(true);
        break;
    case ui::GestureRecognizerState::Cancelled:
        // A cancelled pan returns to the state that held before it.
        if (m_showingRight)
            showRightController(true);
        else
            showRootController(true);
        break;
    case ui::GestureRecognizerState::Possible:
    case ui::GestureRecognizerState::Failed:
        break;
    }
}

}
