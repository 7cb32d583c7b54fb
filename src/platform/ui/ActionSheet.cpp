/*
 * Builds action sheets and forwards their lifecycle to a weakly held delegate. create() wraps
 * construction so that each sheet lives in a shared_ptr, which the presenter's on-screen list
 * needs. showInView wraps present() between will/didPresent, and the base class calls the notify
 * hooks when a sheet is dismissed.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/View.h"

namespace ui {

ActionSheet::ActionSheet(CreateKey, std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
    std::vector<std::string> otherButtonTitles)
    : m_delegate(std::move(delegate))
{
    setTitle(std::move(title));
    // Example: destructive "Delete", others "A" and "B", and cancel "Cancel" get indices 0 to 3,
    // so the destructive index is 0 and the cancel index is 3.
    if (destructiveButtonTitle)
        m_destructiveButtonIndex = addButtonWithTitle(std::move(*destructiveButtonTitle));
    for (auto& other : otherButtonTitles)
        addButtonWithTitle(std::move(other));
    if (cancelButtonTitle)
        m_cancelButtonIndex = addButtonWithTitle(std::move(*cancelButtonTitle));
}

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<ActionSheet>(CreateKey {}, std::move(title), std::move(delegate),
        std::move(cancelButtonTitle), std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

void ActionSheet::showInView(View* view)
{
    if (isVisible())
        return;
    // Keeps the sheet alive if a delegate callback drops the last outside reference. The delegate
    // is locked once, so the same one hears both calls. A null view leaves the earlier view
    // remembered.
    auto protector = shared_from_this();
    if (view)
        m_shownInView = view->weak_from_this();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->willPresentActionSheet(*this);
    present();
    if (delegate)
        delegate->didPresentActionSheet(*this);
}

void ActionSheet::notifyClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
}

void ActionSheet::notifyWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->willDismissWithButtonIndex(*this, index);
}

void ActionSheet::notifyDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->didDismissWithButtonIndex(*this, index);
}

}
