#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/ViewController.h"

#include <optional>

namespace ui {

class NavigationBar;

// A stack of controllers showing the top one's view (below its bar unless the bar is hidden). The stack owns
// its controllers: a popped controller is released once its transition is over. While the navigation controller's
// view is in a window, transitions call the appearance callbacks (push: old will-disappear, new will-appear, then
// old did-disappear, new did-appear; pops likewise); animated ones finish after transitionDuration on the run loop,
// others at once. A push or pop during an animated transition first finishes the running one at once.
class NavigationController : public ViewController {
public:
    NavigationController(CreateKey key, std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);

    static constexpr double transitionDuration = 0.35;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // The popped controller (nullptr at the root).
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The popped controllers, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    ViewController* topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    // The presented controller when one is shown, else the top controller.
    ViewController* visibleViewController() const;
    bool isTransitioning() const { return m_transition.has_value(); }

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    NavigationBar& navigationBar() { return *m_navigationBar; }

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    // Places the bar and the top controller's view in the navigation controller's view.
    void layoutContent();

private:
    struct Transition {
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        std::vector<std::shared_ptr<ViewController>> removed;
        bool animated = false;
        bool onScreen = false;
        unsigned long id = 0;
    };

    void transition(std::shared_ptr<ViewController> from, std::vector<std::shared_ptr<ViewController>> removed,
        bool animated);
    void finishTransition();
    graphics::Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_navigationBar;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::optional<Transition> m_transition;
    unsigned long m_transitionCount = 0;
    bool m_navigationBarHidden = false;
};

}
