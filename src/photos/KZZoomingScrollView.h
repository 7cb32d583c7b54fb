#pragma once

#include "photos/KZTapDetectingImageViewDelegate.h"
#include "photos/KZTapDetectingViewDelegate.h"
#include "platform/ui/ScrollView.h"

#include <memory>

class KZCaptionView;
class KZPhotoBrowser;
class KZPhotoProtocol;
class KZTapDetectingImageView;
class KZTapDetectingView;

namespace ui {
class ActivityIndicatorView;
}

// One page of the photo browser: the photo fitted to the page and zoomable, centred while smaller than the page,
// with a spinner while it loads. Its own scroll delegate and the tap delegate of its background and picture
// views: a single tap toggles the browser's controls 0.2 s later, a double tap zooms in around the point or back.
// Points to its browser without owning it; the caption view belongs to the browser's paging view.
class KZZoomingScrollView : public ui::ScrollView,
                            public ui::ScrollViewDelegate,
                            public KZTapDetectingViewDelegate,
                            public KZTapDetectingImageViewDelegate {
public:
    KZZoomingScrollView(CreateKey key, std::weak_ptr<KZPhotoBrowser> browser);
    // initWithPhotoBrowser
    static std::shared_ptr<KZZoomingScrollView> create(std::weak_ptr<KZPhotoBrowser> browser);

    static constexpr double singleTapDelay = 0.2;

    std::shared_ptr<KZPhotoBrowser> photoBrowser() const { return m_photoBrowser.lock(); }
    const std::shared_ptr<KZPhotoProtocol>& photo() const { return m_photo; }
    void setPhoto(std::shared_ptr<KZPhotoProtocol> photo);
    const std::shared_ptr<KZCaptionView>& captionView() const { return m_captionView; }
    void setCaptionView(std::shared_ptr<KZCaptionView> captionView) { m_captionView = std::move(captionView); }

    // Forgets the photo, its picture and the caption before the page is used again.
    void prepareForReuse();
    // Shows the photo's picture, or the spinner while it loads.
    void displayImage();
    // The load failed: the spinner stops and the page stays black.
    void displayImageFailure();
    void setMaxMinZoomScalesForCurrentBounds();

    KZTapDetectingImageView& photoImageView() const { return *m_photoImageView; }
    ui::ActivityIndicatorView& spinner() const { return *m_spinner; }

    void layoutSubviews() override;
    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override;

    void singleTapDetected(KZTapDetectingView& view, const ui::Touch& touch) override;
    void doubleTapDetected(KZTapDetectingView& view, const ui::Touch& touch) override;
    void singleTapDetected(KZTapDetectingImageView& view, const ui::Touch& touch) override;
    void doubleTapDetected(KZTapDetectingImageView& view, const ui::Touch& touch) override;
    void handleSingleTap(graphics::Point point);
    void handleDoubleTap(graphics::Point point);

private:
    void build();

    std::weak_ptr<KZPhotoBrowser> m_photoBrowser;
    std::shared_ptr<KZPhotoProtocol> m_photo;
    std::shared_ptr<KZCaptionView> m_captionView;
    std::shared_ptr<KZTapDetectingView> m_tapView;
    std::shared_ptr<KZTapDetectingImageView> m_photoImageView;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
};
