#pragma once

#include "platform/ui/View.h"

#include <memory>

class KZPhotoProtocol;

namespace ui {
class Label;
}

// The caption over the lower part of a photo page: the caption text split at ":" into the title (up to three
// lines, with a shadow) and the counter at (270, 0). Made with create() (initWithPhoto), 320 × 44; the browser
// sizes it with sizeThatFits.
class KZCaptionView : public ui::View {
public:
    KZCaptionView(CreateKey key, std::shared_ptr<KZPhotoProtocol> photo);
    static std::shared_ptr<KZCaptionView> create(std::shared_ptr<KZPhotoProtocol> photo);

    static constexpr double labelPadding = 10;

    const std::shared_ptr<KZPhotoProtocol>& photo() const { return m_photo; }
    // The title label.
    ui::Label& label() const { return *m_label; }

    // Width as given; height of the title within that width less the padding, plus twice the padding.
    graphics::Size sizeThatFits(graphics::Size size) const override;
    void setupCaption();

private:
    std::shared_ptr<KZPhotoProtocol> m_photo;
    std::shared_ptr<ui::Label> m_label;
};
