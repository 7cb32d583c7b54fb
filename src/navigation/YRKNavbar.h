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

    const std::shared_ptr<ui::ImageView>& bacimgview() const { return m_bacimgview; }
    void setBacimgview(std::shared_ptr<ui::ImageView> view) { m_bacimgview = std::move(view); }
    const std::shared_ptr<ui::Button>& leftbutton() const { return m_leftbutton; }
    void setLeftbutton(std::shared_ptr<ui::Button> button) { m_leftbutton = std::move(button); }
    const std::shared_ptr<ui::ImageView>& btnImgxx() const { return m_btnImgxx; }
    void setBtnImgxx(std::shared_ptr<ui::ImageView> view) { m_btnImgxx = std::move(view); }
    const std::shared_ptr<ui::Button>& rightbutton() const { return m_rightbutton; }
    void setRightbutton(std::shared_ptr<ui::Button> button) { m_rightbutton = std::move(button); }
    const std::shared_ptr<ui::Label>& titlelabel() const { return m_titlelabel; }
    void setTitlelabel(std::shared_ptr<ui::Label> label) { m_titlelabel = std::move(label); }

private:
    void build();

    std::shared_ptr<ui::ImageView> m_bacimgview;
    std::shared_ptr<ui::Button> m_leftbutton;
    std::shared_ptr<ui::ImageView> m_btnImgxx;
    std::shared_ptr<ui::Button> m_rightbutton;
    std::shared_ptr<ui::Label> m_titlelabel;
};
