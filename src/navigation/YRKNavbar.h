#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The header bar of the account and scan screens: picture, back button with its arrow, a hidden right button and
// the centred title. Laid out for iOS 7 and later (a 20-point status bar above the content) or for older systems.
class YRKNavbar : public ui::View {
public:
    YRKNavbar(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<YRKNavbar> create(const graphics::Rect& frame);

    // Subviews of the bar; null once removed from it.
    std::shared_ptr<ui::ImageView> bacimgview() const { return m_bacimgview.lock(); }
    std::shared_ptr<ui::Button> leftbutton() const { return m_leftbutton.lock(); }
    std::shared_ptr<ui::ImageView> btnImgxx() const { return m_btnImgxx.lock(); }
    std::shared_ptr<ui::Button> rightbutton() const { return m_rightbutton.lock(); }
    std::shared_ptr<ui::Label> titlelabel() const { return m_titlelabel.lock(); }

private:
    void build();

    std::weak_ptr<ui::ImageView> m_bacimgview;
    std::weak_ptr<ui::Button> m_leftbutton;
    std::weak_ptr<ui::ImageView> m_btnImgxx;
    std::weak_ptr<ui::Button> m_rightbutton;
    std::weak_ptr<ui::Label> m_titlelabel;
};
