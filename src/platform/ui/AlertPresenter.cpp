/*
 * Keeps the process-wide list of alerts and sheets on screen, along with the button list they
 * share. present() appends a shared_ptr, so the list owns the presenter. dismiss() calls the
 * subclass's notify hooks around removing it. All list access is expected on the main thread.
 */
#include "platform/ui/AlertPresenter.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ui {

namespace {

std::vector<std::shared_ptr<AlertPresenter>>& onScreen()
{
    static foundation::NoDestructor<std::vector<std::shared_ptr<AlertPresenter>>> list; // main thread only
    return list.get();
}

}

int AlertPresenter::addButtonWithTitle(std::string title)
{
    m_buttons.push_back(std::move(title));
    return static_cast<int>(m_buttons.size()) - 1;
}

std::optional<std::string> AlertPresenter::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= numberOfButtons())
        return std::nullopt;
    return m_buttons[static_cast<std::size_t>(index)];
}

int AlertPresenter::firstOtherButtonIndex() const
{
    // Example: with cancel at 0 and three buttons this gives 1. With only a cancel button it gives
    // -1.
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelButtonIndex)
            return i;
    }
    return -1;
}

bool AlertPresenter::isVisible() const
{
    const auto& list = onScreen();
    return std::any_of(list.begin(), list.end(), [this](const auto& shown) { return shown.get() == this; });
}

void AlertPresenter::present()
{
    foundation::RunLoop::assertMainThread();
    if (isVisible())
        return;
    onScreen().push_back(shared_from_this());
}

void AlertPresenter::dismissWithClickedButtonIndex(int index, bool) { dismiss(index, false); }

void AlertPresenter::tapButtonAtIndex(int index) { dismiss(index, true); }

void AlertPresenter::dismiss(int index, bool clicked)
{
    if (!isVisible())
        return;
    // Without this, the erase could destroy the object before didDismiss runs. The order is click,
    // willDismiss while it is still visible, removal, then didDismiss once isVisible is already
    // false.
    auto protector = shared_from_this();
    if (clicked)
        notifyClicked(index);
    notifyWillDismiss(index);
    std::erase_if(onScreen(), [this](const auto& shown) { return shown.get() == this; });
    notifyDidDismiss(index);
}

AlertSnapshot AlertPresenter::snapshot() const
{
    AlertSnapshot snapshot;
    snapshot.kind = kind();
    snapshot.title = m_title;
    snapshot.buttons = m_buttons;
    snapshot.tag = m_tag;
    return snapshot;
}

std::vector<std::shared_ptr<AlertPresenter>> AlertPresenter::visiblePresenters() { return onScreen(); }

std::shared_ptr<AlertPresenter> AlertPresenter::frontmost()
{
    const auto& list = onScreen();
    return list.empty() ? nullptr : list.back();
}

void AlertPresenter::reset()
{
    // Destroy outside the list: a destructor might show or look up alerts.
    auto dropped = std::move(onScreen());
    // A moved-from vector is left in an unspecified state, so it is cleared explicitly. The
    // dropped presenters are destroyed on return, when the list is already empty.
    onScreen().clear();
}

}
