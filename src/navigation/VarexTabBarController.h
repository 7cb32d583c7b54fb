#pragma once

#include "navigation/EntryScreen.h"
#include "navigation/VarexTabBar.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// The tab container over every entry screen: the shown screen's view lies over the transition view, the bar
// below it shows the first five entries. A telephone entry asks to call instead of showing a screen; every tab
// tap posts "urlclick" with the entry's "weburl".
class VarexTabBarController : public ui::ViewController, public VarexTabBarDelegate, public ui::AlertViewDelegate {
public:
    explicit VarexTabBarController(CreateKey key);
    // Becomes the container that varexTabBarController() returns; `entries` are the navigation entries.
    static std::shared_ptr<VarexTabBarController> create(std::vector<EntryScreen> viewControllers,
        const foundation::Array& imageArray, const std::vector<std::string>& title, foundation::Array entries);

    static constexpr double tabBarHeight = 45;
    static constexpr int callAlertTag = 1000000;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    unsigned selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(unsigned index);
    // Moves the bar just below the bottom edge or back, within a 0.3-second animation when animated.
    void hidesTabBar(bool hide, bool animated);
    void displayViewAtIndex(unsigned index);

    void didSelectIndex(VarexTabBar&, int index) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const std::vector<EntryScreen>& viewControllers() const { return m_viewControllers; }
    void setViewControllers(std::vector<EntryScreen> viewControllers) { m_viewControllers = std::move(viewControllers); }
    const ui::ViewPtr& containerView() const { return m_containerView; }
    void setContainerView(ui::ViewPtr view) { m_containerView = std::move(view); }
    const ui::ViewPtr& transitionView() const { return m_transitionView; }
    void setTransitionView(ui::ViewPtr view) { m_transitionView = std::move(view); }
    const std::shared_ptr<VarexTabBar>& tabBar() const { return m_tabBar; }
    void setTabBar(std::shared_ptr<VarexTabBar> tabBar) { m_tabBar = std::move(tabBar); }
    const std::string& strTel() const { return m_strTel; }
    void setStrTel(std::string strTel) { m_strTel = std::move(strTel); }

    // The container most recently made by create(), while it lives.
    static std::shared_ptr<VarexTabBarController> current();

private:
    void build(std::vector<EntryScreen> viewControllers, const foundation::Array& imageArray,
        const std::vector<std::string>& title, foundation::Array entries);
    bool isTelephoneEntry(unsigned index) const;
    std::shared_ptr<ui::NavigationController> screenAt(unsigned index) const;

    std::vector<EntryScreen> m_viewControllers;
    ui::ViewPtr m_containerView;
    ui::ViewPtr m_transitionView;
    std::shared_ptr<VarexTabBar> m_tabBar;
    unsigned m_selectedIndex = 0;
    std::string m_strTel;
};
