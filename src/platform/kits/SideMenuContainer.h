#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
}

namespace kits {

// A container that slides its root controller's view aside to uncover a right-hand panel. The right controller's
// view fills the container below the root view; opening moves the root view `menuWidth` points to the left, so
// only the right-hand `menuWidth` points of the panel show; while the container is on screen the right controller
// hears its appearance callbacks as the panel opens and closes. A pan on the root view that no recogniser of the
// touched views claims drags it open or closed; a tap on the moved root view closes it. Owns both controllers.
// Main thread only.
class SideMenuContainer : public ui::ViewController {
public:
    explicit SideMenuContainer(CreateKey key);
    static std::shared_ptr<SideMenuContainer> create(std::shared_ptr<ui::ViewController> rootController);

    static constexpr double menuWidth = 180;
    static constexpr double slideDuration = 0.3;

    const std::shared_ptr<ui::ViewController>& rootController() const { return m_rootController; }
    void setRootController(std::shared_ptr<ui::ViewController> controller);
    const std::shared_ptr<ui::ViewController>& rightController() const { return m_rightController; }
    // Replaces the panel; while it is open the new panel shows at once.
    void setRightController(std::shared_ptr<ui::ViewController> controller);

    // Closes the panel.
    void showRootController(bool animated);
    // Opens the panel; nothing without a right controller.
    void showRightController(bool animated);
    bool isShowingRight() const { return m_showingRight; }

    void loadView() override;
    void viewDidLoad() override;

private:
    void installRoot();
    void placeRight();
    bool isOnScreen() const;
    void slide(double offset, bool animated, std::function<void()> completion);
    void pan(ui::PanGestureRecognizer& recognizer);

    std::shared_ptr<ui::ViewController> m_rootController;
    std::shared_ptr<ui::ViewController> m_rightController;
    std::shared_ptr<ui::PanGestureRecognizer> m_pan;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap;
    double m_panStart = 0;
    bool m_showingRight = false;
};

}
