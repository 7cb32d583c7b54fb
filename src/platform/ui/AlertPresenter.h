#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AlertKind { Alert, ActionSheet };

// What an alert or sheet on screen shows, for the `alerts` command and tests.
struct AlertSnapshot {
    AlertKind kind = AlertKind::Alert;
    std::string title;
    std::string message;
    // Button titles in index order.
    std::vector<std::string> buttons;
    int tag = 0;

    friend bool operator==(const AlertSnapshot&, const AlertSnapshot&) = default;
};

// Base of alert views and action sheets: their buttons and the process-wide list of those on screen, in show
// order (front-most last). A shown one is owned by that list until it is dismissed. Not views: the tree dump
// shows them over the window as nodes of their own. Main thread only.
class AlertPresenter : public std::enable_shared_from_this<AlertPresenter> {
public:
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;
    virtual ~AlertPresenter() = default;

    virtual AlertKind kind() const = 0;
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Appends a button and returns its index.
    int addButtonWithTitle(std::string title);
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(m_buttons.size()); }
    const std::vector<std::string>& buttonTitles() const { return m_buttons; }
    // -1 when there is none.
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index) { m_cancelButtonIndex = index; }
    int firstOtherButtonIndex() const;

    bool isVisible() const;
    // Takes it off screen as if button `index` had been chosen by code: the delegate hears will/didDismiss,
    // not a click.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The user's tap: the delegate hears the click, then will/didDismiss.
    void tapButtonAtIndex(int index);

    virtual AlertSnapshot snapshot() const;

    // The alerts and sheets on screen, front-most last.
    static std::vector<std::shared_ptr<AlertPresenter>> visiblePresenters();
    static std::shared_ptr<AlertPresenter> frontmost();
    // For tests: empties the list without telling anyone.
    static void reset();

protected:
    AlertPresenter() = default;
    void present();

    virtual void notifyClicked(int index) = 0;
    virtual void notifyWillDismiss(int index) = 0;
    virtual void notifyDidDismiss(int index) = 0;

    std::vector<std::string> m_buttons;
    int m_cancelButtonIndex = -1;

private:
    void dismiss(int index, bool clicked);

    std::string m_title;
    int m_tag = 0;
};

}
