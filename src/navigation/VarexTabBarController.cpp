/*
 * Runs the tab container. create builds the container, transition and bar views and records the
 * container as current. loadView puts those views into the hierarchy, and viewDidLoad shows the
 * first entry that has a screen. Bar taps arrive in didSelectIndex, which shows the tapped screen
 * or pops the current one to its root, then posts "urlclick". displayViewAtIndex either asks to
 * call a telephone entry through an alert, answered in clickedButtonAtIndex, or lays the screen's
 * view over the transition view inside appearance calls. m_selectedIndex changes only when a
 * screen is actually shown.
 */
#include "navigation/VarexTabBarController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"

using foundation::describe;
using foundation::Value;

namespace {

std::weak_ptr<VarexTabBarController>& currentContainer()
{
    // A weak reference, so the record does not keep a container alive; current answers null once
    // the container is gone.
    static std::weak_ptr<VarexTabBarController> container;
    return container;
}

}

VarexTabBarController::VarexTabBarController(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<VarexTabBarController> VarexTabBarController::current() { return currentContainer().lock(); }

std::shared_ptr<VarexTabBarController> VarexTabBarController::create(std::vector<EntryScreen> viewControllers,
    const foundation::Array& imageArray, const std::vector<std::string>& title, foundation::Array entries)
{
    auto container = make<VarexTabBarController>();
    container->build(std::move(viewControllers), imageArray, title, std::move(entries));
    // The container is recorded only after build, so current never answers a half-built one; a
    // later create replaces the record.
    currentContainer() = container;
    return container;
}

void VarexTabBarController::build(std::vector<EntryScreen> viewControllers, const foundation::Array& imageArray,
    const std::vector<std::string>& title, foundation::Array entries)
{
    m_viewControllers = std::move(viewControllers);
    // The screens become children so that they learn their navigation and presentation context.
    for (auto& screen : m_viewControllers) {
        if (auto controller = navigationControllerOf(screen))
            addChildViewController(controller);
    }

    auto& device = ui::Device::current();
    // The bar sits at the bottom of a 568- or 480-point screen and goes 20 higher up to iOS 6,
    // where the view starts below the status bar: 568 - 45 gives 523, or 503 on iOS 6.
    double height = ui::isFourInch() ? 568 : 480;
    double barY = height - tabBarHeight;
    if (device.majorSystemVersion() <= 6)
        barY -= 20;

    m_containerView = ui::View::create({ 0, 0, 320, height });
    m_transitionView = ui::View::create({ 0, 0, 320, height - tabBarHeight });
    m_transitionView->setBackgroundColor(graphics::Color::groupTableViewBackground());
    m_tabBar = VarexTabBar::create({ 0, barY, 320, tabBarHeight }, imageArray, title, std::move(entries));
    // setDelegate keeps only a weak reference, so the bar does not keep its container alive.
    m_tabBar->setDelegate(std::static_pointer_cast<VarexTabBarController>(shared_from_this()));
    // Claims drags on the bar so that they do not reach the side menu behind it.
    m_tabBar->addGestureRecognizer(ui::PanGestureRecognizer::create());
}

void VarexTabBarController::loadView()
{
    // This adds the views that build made, so build must run first, as create ensures.
    ViewController::loadView();
    m_containerView->addSubview(m_transitionView);
    m_containerView->addSubview(m_tabBar);
    m_containerView->setBackgroundColor(graphics::Color::white());
    view()->addSubview(m_containerView);
}

void VarexTabBarController::viewDidLoad()
{
    // A telephone entry at 0 would ask to call at launch: start on the first entry that has a screen instead.
    unsigned first = 0;
    // Skips entries without a screen: with a telephone entry at 0 and a screen at 1, the container
    // starts on 1.
    while (first < m_viewControllers.size() && !screenAt(first))
        ++first;
    // When no entry has a screen nothing is shown; the log line is written only if entries exist.
    if (first == m_viewControllers.size()) {
        if (!m_viewControllers.empty())
            foundation::Log::write("no navigation entry has a screen to show");
        return;
    }
    setSelectedIndex(first);
}

void VarexTabBarController::viewDidUnload()
{
    m_tabBar.reset();
    m_viewControllers.clear();
}

bool VarexTabBarController::isTelephoneEntry(unsigned index) const
{
    // False while the bar is gone, as after viewDidUnload, since the entries live in the bar.
    return m_tabBar && m_tabBar->entryAt(static_cast<int>(index))["type"].textOr("") == "tel";
}

std::shared_ptr<ui::NavigationController> VarexTabBarController::screenAt(unsigned index) const
{
    if (index >= m_viewControllers.size())
        return nullptr;
    return navigationControllerOf(m_viewControllers[index]);
}

void VarexTabBarController::setSelectedIndex(unsigned index)
{
    // Keeps the container alive through the calls below, which may drop the last outside
    // reference.
    auto protector = shared_from_this();
    displayViewAtIndex(index);
    if (m_tabBar)
        m_tabBar->selectTabAtIndex(static_cast<int>(index));
}

void VarexTabBarController::displayViewAtIndex(unsigned index)
{
    auto protector = shared_from_this();
    if (isTelephoneEntry(index)) {
        // Kept in m_strTel because the alert answers later, in clickedButtonAtIndex, which dials
        // this text.
        m_strTel = "tel://" + describe(m_tabBar->entryAt(static_cast<int>(index))["weburl"]);
        auto alert = ui::AlertView::create("呼叫提醒", m_strTel,
            std::static_pointer_cast<VarexTabBarController>(shared_from_this()), "取消", { "呼叫" });
        alert->setTag(callAlertTag);
        alert->show();
        // Returns before m_selectedIndex changes, so the screen shown before the call prompt stays
        // selected.
        return;
    }
    auto screen = screenAt(index);
    if (!screen)
        return;
    // A repeat of the shown index does nothing. The empty check lets the first display go ahead
    // even for index 0, the initial m_selectedIndex.
    if (index == m_selectedIndex && !m_transitionView->subviews().empty())
        return;

    // Earlier screens stay below in the transition view; the one that goes out of sight and the one that comes
    // up hear of it while the container is on screen.
    auto previous = m_transitionView->subviews().empty() ? nullptr : screenAt(m_selectedIndex);
    bool onScreen = appearanceState() == ui::AppearanceState::Appeared;
    // Appearance calls go out only while the container itself is on screen, and never to the
    // outgoing screen when it is also the incoming one.
    bool hidesPrevious = onScreen && previous && previous != screen;
    m_selectedIndex = index;
    const auto& screenView = screen->view();
    screenView->setFrame(m_transitionView->frame());
    // Both transitions begin before the view moves and end after it, so each screen is told around
    // the actual change.
    if (hidesPrevious)
        previous->beginAppearanceTransition(false, false);
    if (onScreen)
        screen->beginAppearanceTransition(true, false);
    // A view already in the transition view is brought to the front rather than added again, so
    // each screen's view is added at most once.
    if (screenView->superview() == m_transitionView.get())
        m_transitionView->bringSubviewToFront(screenView.get());
    else
        m_transitionView->addSubview(screenView);
    if (hidesPrevious)
        previous->endAppearanceTransition();
    if (onScreen)
        screen->endAppearanceTransition();
}

void VarexTabBarController::didSelectIndex(VarexTabBar&, int index)
{
    auto protector = shared_from_this();
    auto k = static_cast<unsigned>(index);
    // Tapping the selected tab again pops its stack to the root instead of showing it again.
    if (k == m_selectedIndex) {
        if (auto screen = screenAt(k))
            screen->popToRootViewControllerAnimated(true);
    } else {
        displayViewAtIndex(k);
    }
    if (m_tabBar)
        foundation::NotificationCenter::defaultCenter().post("urlclick", Value(describe(m_tabBar->entryAt(index)["weburl"])));
}

void VarexTabBarController::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // The tag tells the call alert apart from other alerts; index 1 is "呼叫", the first button
    // after "取消".
    if (alertView.tag() == callAlertTag && buttonIndex == 1)
        ui::Application::sharedApplication().openURL(m_strTel);
}

void VarexTabBarController::hidesTabBar(bool hide, bool animated)
{
    if (!m_tabBar)
        return;
    auto changes = [this] (bool hidden) {
        auto size = view()->frame().size;
        // Uses the container view's current size: on a 568-point view the bar sits at 523 when
        // shown and at 568, just below the edge, when hidden.
        m_tabBar->setFrame({ 0, hidden ? size.height : size.height - tabBarHeight, size.width, tabBarHeight });
    };
    if (animated)
        ui::View::animate(0.3, [&] { changes(hide); });
    else
        changes(hide);
}
