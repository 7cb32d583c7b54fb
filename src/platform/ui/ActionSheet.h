/*
 * Declares the action sheet: an AlertPresenter whose buttons are numbered destructive first, then
 * the other titles, then cancel. It holds its delegate weakly and remembers weakly the view it was
 * shown in. Construction goes through create(), and a private key type keeps outside code from
 * calling the constructor directly.
 */
#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Forward.h"

namespace ui {

enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

// A sheet of choices sliding up from the bottom. Buttons are numbered in order: the destructive button, the
// other buttons, the cancel button last; added buttons come after.
class ActionSheet : public AlertPresenter {
    // Only members can make a key, so the public constructor that make_shared needs can be reached
    // only through create().
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    ActionSheet(CreateKey, std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
        std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<ActionSheet> create(std::string title = {}, std::weak_ptr<ActionSheetDelegate> delegate = {},
        std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::optional<std::string> destructiveButtonTitle = std::nullopt, std::vector<std::string> otherButtonTitles = {});

    AlertKind kind() const override { return AlertKind::ActionSheet; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }
    int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveButtonIndex = index; }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle style) { m_style = style; }

    // Shows it over `view`'s window; the view is remembered weakly.
    void showInView(View* view);
    ViewPtr shownInView() const { return m_shownInView.lock(); }

protected:
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;

private:
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    // -1 means there is no destructive button. The setter takes any value without checking it
    // against the button count.
    int m_destructiveButtonIndex = -1;
    ActionSheetStyle m_style = ActionSheetStyle::Automatic;
    // Weak, so a sheet on screen never keeps its view alive, and shownInView() returns null once
    // the view is gone.
    std::weak_ptr<View> m_shownInView;
};

}
