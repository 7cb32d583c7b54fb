#pragma once

#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <string>

namespace ui {

class TextView;

// What a text view asks and tells its delegate, which is also its scroll view's delegate; every method is
// optional. Main thread.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) { }
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) { }
    // `range` counts code points of the current text; false keeps the text as it is.
    virtual bool shouldChangeTextInRange(TextView&, TextRange /*range*/, const std::string& /*replacementText*/) { return true; }
    // After typing changed the text (not after setText).
    virtual void textViewDidChange(TextView&) { }
};

}
