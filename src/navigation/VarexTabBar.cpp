/*
 * Builds a tab bar with one custom button per tab, each tagged with its index and sending taps to
 * tabBarButtonClicked. A tap stores the tapped navigation entry and opens a call prompt for a
 * telephone entry. It then marks the button through selectTabAtIndex and finally tells the weakly
 * held delegate. selectTabAtIndex can also be called from outside; it clears every button's
 * selection and lock before marking one. entryAt guards each entry lookup against indices out of
 * range.
 */
#include "navigation/VarexTabBar.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

using foundation::Value;

VarexTabBar::VarexTabBar(CreateKey key, const graphics::Rect& frame)
    : View(key, frame)
{
}

std::shared_ptr<VarexTabBar> VarexTabBar::create(const graphics::Rect& frame, const foundation::Array& buttonImages,
    const std::vector<std::string>& title, foundation::Array myxmlArray)
{
    auto bar = make<VarexTabBar>(frame);
    bar->setBackgroundColor(graphics::Color::black());
    bar->m_myxmlArray = std::move(myxmlArray);
    bar->build(buttonImages, title);
    return bar;
}

void VarexTabBar::build(const foundation::Array& buttonImages, const std::vector<std::string>& title)
{
    m_backgroundView = ui::ImageView::create(bounds());
    addSubview(m_backgroundView);

    m_arrCount.clear();
    // The count is the smaller of the two list sizes, so title[i] and buttonImages[i] stay in
    // range below: 5 image sets and 4 titles give 4 buttons, each 80 points wide.
    if (buttonImages.size() > title.size())
        m_arrCount.assign(title.begin(), title.end());
    else
        m_arrCount = buttonImages;
    auto count = m_arrCount.size();
    // With no buttons the bar keeps only its background view.
    if (count == 0)
        return;

    double width = 320.0 / static_cast<double>(count);
    std::weak_ptr<VarexTabBar> weakSelf = std::static_pointer_cast<VarexTabBar>(shared_from_this());
    for (std::size_t i = 0; i < count; ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAdjustsImageWhenHighlighted(false);
        // The tag is the index that tabBarButtonClicked reads back to find the entry.
        button->setTag(static_cast<int>(i));
        button->setFrame({ static_cast<double>(i) * width, 0, width, frame().size.height });
        button->setTitle(title[i], ui::ControlState::Normal);
        button->titleLabel()->setFont(graphics::Font::systemFont(12));
        auto& pictures = buttonImages[i];
        button->setBackgroundImage(graphics::Image::named(pictures["Default"].textOr("")), ui::ControlState::Normal);
        button->setBackgroundImage(graphics::Image::named(pictures["Seleted"].textOr("")), ui::ControlState::Selected);
        button->addTarget(weakSelf, &VarexTabBar::tabBarButtonClicked, ui::ControlEvent::TouchUpInside);
        m_buttons.push_back(button);
        addSubview(button);
    }
}

const Value& VarexTabBar::entryAt(int index) const
{
    // A single shared empty value is returned by reference for any index out of range, so callers
    // can still look keys up in the result.
    static const Value absent;
    if (index < 0 || static_cast<std::size_t>(index) >= m_myxmlArray.size())
        return absent;
    return m_myxmlArray[static_cast<std::size_t>(index)];
}

void VarexTabBar::tabBarButtonClicked(ui::Control& button)
{
    auto protector = shared_from_this();
    int index = button.tag();
    m_myxmlDic = entryAt(index);
    if (m_myxmlDic["type"].textOr("") == "tel")
        ui::Application::sharedApplication().openURL("telprompt://" + foundation::describe(m_myxmlDic["weburl"]));
    // Selecting before telling the delegate lets the delegate see the bar already updated.
    selectTabAtIndex(index);
    if (auto delegate = m_delegate.lock())
        delegate->didSelectIndex(*this, index);
}

void VarexTabBar::selectTabAtIndex(int index)
{
    auto protector = shared_from_this();
    // Tab 0 posts its entry's "weburl" on every selection, before the range check, so a bar
    // without buttons still posts it.
    if (index == 0)
        foundation::NotificationCenter::defaultCenter().post("urlclick", Value(foundation::describe(entryAt(0)["weburl"])));
    // Every button is deselected and unlocked first, so only the one marked below stays selected;
    // an index out of range leaves none selected.
    for (auto& button : m_buttons) {
        button->setSelected(false);
        button->setUserInteractionEnabled(true);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_buttons.size())
        return;
    auto& button = m_buttons[static_cast<std::size_t>(index)];
    button->setSelected(true);
    // A selected tab with an empty web address stops taking touches until another tab is chosen,
    // and the loop above then unlocks it.
    if (foundation::describe(entryAt(index)["weburl"]).empty())
        button->setUserInteractionEnabled(false);
}
