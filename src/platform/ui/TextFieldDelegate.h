#pragma once

#include "platform/ui/KeyInput.h"

#include <string>

namespace ui {

class TextField;

// What a text field asks and tells its delegate; every method is optional. Main thread.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // `range` counts code points of the current text; false keeps the text as it is.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange /*range*/, const std::string& /*replacementString*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

}
