#pragma once

#include <memory>
#include <optional>

class KZCaptionView;
class KZPhotoBrowser;
class KZPhotoProtocol;

// The photo browser's data source, held weakly by the browser.
class KZPhotoBrowserDelegate {
public:
    virtual ~KZPhotoBrowserDelegate() = default;

    virtual unsigned numberOfPhotosInPhotoBrowser(KZPhotoBrowser& browser) = 0;
    // The photo at `index`, or nullptr (the browser then asks again the next time it needs it).
    virtual std::shared_ptr<KZPhotoProtocol> photoAtIndex(KZPhotoBrowser& browser, unsigned index) = 0;
    // Optional: the caption view of a page (nullptr for none). The default, nullopt, leaves it to the browser,
    // which builds a KZCaptionView from the photo's caption.
    virtual std::optional<std::shared_ptr<KZCaptionView>> captionViewForPhotoAtIndex(KZPhotoBrowser&, unsigned)
    {
        return std::nullopt;
    }
};
