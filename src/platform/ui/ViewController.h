#pragma once

#include "platform/ui/Forward.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// Manages one view tree. Made only through create() (subclasses through make<T>()), held by shared_ptr; a
// controller owns its view, its child controllers and the controller it presents, and points to its parent and
// its presenter without owning them. The appearance callbacks come from the window's root setting, the
// containers and presentations, in the platform's order, each once per transition. Main thread only.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
protected:
    struct CreateKey {
        explicit CreateKey() = default;
    };
    template<typename T, typename... Args>
    static std::shared_ptr<T> make(Args&&... args)
    {
        return std::make_shared<T>(CreateKey {}, std::forward<Args>(args)...);
    }

public:
    explicit ViewController(CreateKey);
    ~ViewController() override;

    static std::shared_ptr<ViewController> create();

    // The root view, loaded on first access: loadView(), then viewDidLoad().
    const ViewPtr& view();
    View* viewIfLoaded() const { return m_view.get(); }
    bool isViewLoaded() const { return m_view != nullptr; }
    // Makes `view` the root view (as loadView overrides do); the view's controller becomes this one.
    void setView(ViewPtr view);
    // The default makes a plain view with the main screen's application frame.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewDidUnload() { }
    virtual void didReceiveMemoryWarning() { }
    // Around each layout of the root view (its first one, a change of its size, or after setNeedsLayout).
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }

    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }
    // Drive the callbacks above; a call that would repeat the current direction is ignored. Appearance is
    // forwarded to the child controllers whose views lie inside this controller's view.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return m_appearance; }

    // Rotation. The front-most controller of a window decides whether it turns; the default keeps to portrait.
    // The window then calls willRotate, turns and lays out inside the rotation's animation with willAnimate,
    // and calls didRotate once that animation ran, on every controller whose view it shows.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation)
    {
        return orientation == InterfaceOrientation::Portrait;
    }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) { }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) { }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*from*/) { }
    // The orientation of the window showing the view (portrait without one).
    InterfaceOrientation interfaceOrientation() const;

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title) { m_title = std::move(title); }
    NavigationItem& navigationItem() { return m_navigationItem; }

    // Containment. A child is owned by its parent; the nearest NavigationController up the parents is the
    // navigation controller.
    ViewController* parentViewController() const { return m_parent; }
    NavigationController* navigationController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController*) { }
    virtual void didMoveToParentViewController(ViewController*) { }

    // Presentation. The presented controller's view covers the window, above everything; the top-most ancestor
    // presents and owns it until dismissed. Animated transitions finish after presentationDuration on the run
    // loop, others at once; completion runs after the appearance callbacks.
    static constexpr double presentationDuration = 0.3;
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
        std::function<void()> completion = {});
    void presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Dismisses what this controller (or its nearest ancestor) presents, or else this controller (or its
    // nearest presented ancestor) itself.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    void dismissModalViewControllerAnimated(bool animated);
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    ViewController* modalViewController() const { return presentedViewController(); }
    // Whether this controller's animated presentation or dismissal is under way; a presenter in either presents
    // and dismisses nothing else until it ends.
    bool isBeingPresented() const;
    bool isBeingDismissed() const;

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { m_wantsFullScreenLayout = wants; }

    // The view's superview, as the platform chains a controller.
    Responder* nextResponder() const override;

protected:
    // Runs fn after `seconds` on the main run loop, recorded as a view animation.
    static void afterTransition(double seconds, std::function<void()> fn);

private:
    void dismissPresented(bool animated, std::function<void()> completion);

    ViewPtr m_view;
    std::string m_title;
    NavigationItem m_navigationItem;
    ViewController* m_parent = nullptr;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::vector<std::weak_ptr<ViewController>> m_forwardedAppearance;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenting = nullptr;
    enum class PresentationMotion { None, Presenting, Dismissing };
    PresentationMotion m_presentationMotion = PresentationMotion::None;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_hidesBottomBarWhenPushed = false;
    bool m_wantsFullScreenLayout = false;
    bool m_loadingView = false;
};

}
