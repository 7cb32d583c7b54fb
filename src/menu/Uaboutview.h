#pragma once

#include "platform/ui/Button.h"

// The about view: a full-screen button (its own tap does nothing, so nothing below it can be touched) with a
// header, "关于" and a back button that removes it. It shows the maker's logo and credit line when the rights
// notice setting names the credit marker, else the application's icon, name, version and a rights notice.
class Uaboutview : public ui::Button {
public:
    Uaboutview(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<Uaboutview> create(const graphics::Rect& frame);

    // Whether "banquaninfo" holds the "creditmarker" setting's text.
    bool panding() const;
    // The application layout: icon, name, version and rights notice.
    void nide();
    // The maker layout: logo and credit line.
    void wode();
    // The back button: removes the view.
    void goUpView();

private:
    void build();
};
