#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Forward.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Base of the gesture recognisers. A view owns the recognisers added to it; a recogniser points back to its view
// without owning it. The window feeds it the touches of its view and the view's subviews before the view sees
// them; once it begins (or recognises) it fails the other recognisers of that touch unless they may work
// simultaneously, and with cancelsTouchesInView the view's touches are cancelled. Targets are called on every
// state change but to Failed. Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    // Set by the window while a touch sequence lasts: decides between recognisers of the same touch.
    class Arena {
    public:
        virtual ~Arena() = default;
        virtual bool mayBegin(GestureRecognizer& recognizer) = 0;
        virtual void didBegin(GestureRecognizer& recognizer) = 0;
    };

    GestureRecognizer() = default;
    // With no action the recogniser still claims the touches it recognises (a bare drag blocker).
    explicit GestureRecognizer(Action action);
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;
    virtual ~GestureRecognizer() = default;

    // The view it is attached to, or nullptr.
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    // Disabling a recogniser under way cancels it.
    void setEnabled(bool enabled);

    GestureRecognizerState state() const { return m_state; }
    void addTarget(Action action);
    void removeAllTargets() { m_actions.clear(); }

    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool delays) { m_delaysTouchesBegan = delays; }

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // This one recognises only once `other` failed; if `other` recognises, this one fails.
    void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other);

    // Where the touches are (their centre), in `view`'s coordinates (nullptr: window coordinates).
    graphics::Point locationInView(const View* view) const;
    int numberOfTouches() const { return m_touchCount; }

    // Called by the window's touch delivery.
    void deliverTouches(TouchPhase phase, const TouchSet& touches, const Event& event);
    void setArena(Arena* arena) { m_arena = arena; }
    // Back to Possible after an ended, cancelled or failed gesture; pending timers are dropped.
    void resetIfFinished();
    bool isFinished() const;
    // Called by the window when another recogniser took the touch: Possible fails, under way is cancelled.
    void fail();
    bool isActive() const { return m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed; }

protected:
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Clears subclass state when the gesture is over.
    virtual void reset() { }

    // Moves the state machine: leaving Possible asks the delegate and the arena first (a refusal fails it).
    void setState(GestureRecognizerState state);
    // The location of the touches in window coordinates.
    graphics::Point windowLocation() const { return m_location; }

private:
    friend class View;
    void applyState(GestureRecognizerState state);
    void fireActions();
    void dependencyFinished(GestureRecognizer& other);
    void reallyBegin(GestureRecognizerState state);

    View* m_view = nullptr;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    bool m_delaysTouchesBegan = false;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    std::vector<Action> m_actions;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::weak_ptr<GestureRecognizer> m_requiredToFail;
    std::vector<std::weak_ptr<GestureRecognizer>> m_dependents;
    // A recognition that waits for m_requiredToFail to fail.
    std::optional<GestureRecognizerState> m_waitingState;
    Arena* m_arena = nullptr;
    graphics::Point m_location;
    int m_touchCount = 0;
};

}
