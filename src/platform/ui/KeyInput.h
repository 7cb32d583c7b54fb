#pragma once

#include <string>

namespace ui {

// A responder that takes typed text, as text fields and text views do; the device shell and the test harness
// type into the first responder through it. Main thread only.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    // One piece of typed text; "\n" is the return key.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

}
