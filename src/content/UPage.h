#pragma once

#include "platform/graphics/Forward.h"
#include "platform/ui/PageControl.h"

// Page dots drawn with two pictures, one for the current page and one for the others.
class UPage : public ui::PageControl {
public:
    UPage(CreateKey key, const graphics::Rect& frame);
    static std::shared_ptr<UPage> create(const graphics::Rect& frame = {});

    const graphics::ImagePtr& activeImage() const { return m_activeImage; }
    void setActiveImage(graphics::ImagePtr image) { m_activeImage = std::move(image); }
    const graphics::ImagePtr& inactiveImage() const { return m_inactiveImage; }
    void setInactiveImage(graphics::ImagePtr image) { m_inactiveImage = std::move(image); }

    void setCurrentPage(int page) override;
    void updateDots();

private:
    graphics::ImagePtr m_activeImage;
    graphics::ImagePtr m_inactiveImage;
};
