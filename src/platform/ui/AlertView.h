#pragma once

#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertViewDelegate.h"

namespace ui {

// A modal alert with a title, a message and buttons. With a cancel button it is index 0 and the other buttons
// follow from 1; without one the others start at 0; added buttons come after. show() puts it on screen.
class AlertView : public AlertPresenter {
    struct CreateKey {
        explicit CreateKey() = default;
    };

public:
    AlertView(CreateKey, std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<AlertView> create(std::string title = {}, std::string message = {},
        std::weak_ptr<AlertViewDelegate> delegate = {}, std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});

    AlertKind kind() const override { return AlertKind::Alert; }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void show();

    AlertSnapshot snapshot() const override;

protected:
    void notifyClicked(int index) override;
    void notifyWillDismiss(int index) override;
    void notifyDidDismiss(int index) override;

private:
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
};

}
