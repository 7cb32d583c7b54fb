#pragma once

#include "platform/ui/Forward.h"

#include <string>

namespace ui {

// Base of views and view controllers: the responder chain, the one first responder and the touch handlers.
// Main thread only.
class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    // The next object up the chain (a view's controller, else its superview); nullptr ends the chain.
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Asks the current first responder to resign first; false when this one cannot become it or that one refuses.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const { return s_firstResponder == this; }
    static Responder* firstResponder() { return s_firstResponder; }

    // Touch handlers; by default each passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // The most derived class name without namespaces ("Button", or an application's own subclass name).
    const std::string& className() const;

protected:
    // Drops the first responder without asking it (a forced end of editing).
    static void abandonFirstResponder() { s_firstResponder = nullptr; }

private:
    static inline Responder* s_firstResponder = nullptr;
};

}
