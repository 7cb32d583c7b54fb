#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>
#include <vector>

class VarexTabBar;

// Told of every tab button tap, after the bar selected the button. Held weakly.
class VarexTabBarDelegate {
public:
    virtual ~VarexTabBarDelegate() = default;
    virtual void didSelectIndex(VarexTabBar&, int index) { (void)index; }
};

// The bottom bar of the tab container: one button per navigation entry among the first five. Every selection of
// tab 0 posts "urlclick"; an entry whose "weburl" is present and empty locks its button while it is selected.
class VarexTabBar : public ui::View {
public:
    VarexTabBar(CreateKey key, const graphics::Rect& frame);
    // `buttonImages`: dictionaries naming the bundle pictures "Default" and "Seleted"; `myxmlArray`: the
    // navigation entries.
    static std::shared_ptr<VarexTabBar> create(const graphics::Rect& frame, const foundation::Array& buttonImages,
        const std::vector<std::string>& title, foundation::Array myxmlArray);

    void tabBarButtonClicked(ui::Control& button);
    void selectTabAtIndex(int index);

    const std::shared_ptr<ui::ImageView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<ui::ImageView> view) { m_backgroundView = std::move(view); }
    std::shared_ptr<VarexTabBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VarexTabBarDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return m_buttons; }
    void setButtons(std::vector<std::shared_ptr<ui::Button>> buttons) { m_buttons = std::move(buttons); }
    const foundation::Array& myxmlArray() const { return m_myxmlArray; }
    void setMyxmlArray(foundation::Array entries) { m_myxmlArray = std::move(entries); }
    const foundation::Value& myxmlDic() const { return m_myxmlDic; }
    void setMyxmlDic(foundation::Value entry) { m_myxmlDic = std::move(entry); }
    const foundation::Array& arrCount() const { return m_arrCount; }
    void setArrCount(foundation::Array list) { m_arrCount = std::move(list); }

    // Entry k of the navigation entries, absent past the end.
    const foundation::Value& entryAt(int index) const;

private:
    void build(const foundation::Array& buttonImages, const std::vector<std::string>& title);

    std::shared_ptr<ui::ImageView> m_backgroundView;
    std::weak_ptr<VarexTabBarDelegate> m_delegate;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
    foundation::Array m_myxmlArray;
    foundation::Value m_myxmlDic;
    foundation::Array m_arrCount;
};
