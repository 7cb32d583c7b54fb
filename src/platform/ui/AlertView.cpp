/*
 * Implements the modal alert on top of AlertPresenter. create() builds it in a shared_ptr, show()
 * puts it on screen between will/didPresent, and the notify hooks pass clicks and dismissals to
 * the delegate while it is still alive.
 */
#include "platform/ui/AlertView.h"

namespace ui {

AlertView::AlertView(CreateKey, std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_message(std::move(message))
    , m_delegate(std::move(delegate))
{
    setTitle(std::move(title));
    // Example: cancel "OK" with others "A" and "B" gives OK 0, A 1 and B 2. With no cancel button,
    // A is 0.
    if (cancelButtonTitle)
        m_cancelButtonIndex = addButtonWithTitle(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles)
        addButtonWithTitle(std::move(other));
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
    std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    return std::make_shared<AlertView>(CreateKey {}, std::move(title), std::move(message), std::move(delegate),
        std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

void AlertView::show()
{
    if (isVisible())
        return;
    // An alert already on screen returns early, so the delegate never hears a second present. The
    // extra reference keeps the alert alive through the delegate callbacks.
    auto protector = shared_from_this();
    auto delegate = m_delegate.lock();
    if (delegate)
        delegate->willPresentAlertView(*this);
    present();
    if (delegate)
        delegate->didPresentAlertView(*this);
}

AlertSnapshot AlertView::snapshot() const
{
    // The message is added because the base snapshot leaves it empty.
    AlertSnapshot snapshot = AlertPresenter::snapshot();
    snapshot.message = m_message;
    return snapshot;
}

void AlertView::notifyClicked(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->clickedButtonAtIndex(*this, index);
}

void AlertView::notifyWillDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->willDismissWithButtonIndex(*this, index);
}

void AlertView::notifyDidDismiss(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->didDismissWithButtonIndex(*this, index);
}

}
