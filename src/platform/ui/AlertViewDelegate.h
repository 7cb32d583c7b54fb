#pragma once

namespace ui {

class AlertView;

// What an alert tells its delegate; every method is optional. Held weakly.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView&, int) { }
    virtual void willPresentAlertView(AlertView&) { }
    virtual void didPresentAlertView(AlertView&) { }
    virtual void willDismissWithButtonIndex(AlertView&, int) { }
    virtual void didDismissWithButtonIndex(AlertView&, int) { }
};

}
