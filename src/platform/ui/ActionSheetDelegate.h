#pragma once

namespace ui {

class ActionSheet;

// What a sheet tells its delegate; every method is optional. Held weakly.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet&, int) { }
    virtual void willPresentActionSheet(ActionSheet&) { }
    virtual void didPresentActionSheet(ActionSheet&) { }
    virtual void willDismissWithButtonIndex(ActionSheet&, int) { }
    virtual void didDismissWithButtonIndex(ActionSheet&, int) { }
};

}
