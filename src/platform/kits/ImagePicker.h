#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class Button;
}

namespace kits {

class ImagePicker;

enum class ImagePickerSourceType { PhotoLibrary, Camera };

// The pictures of one pick: the original, and the edited (cropped) one when editing is allowed.
struct PickedMedia {
    graphics::ImagePtr original;
    graphics::ImagePtr edited;
};

// What a picker tells its delegate, on the main thread. Held weakly. The defaults dismiss the picker, as the
// platform does for a delegate that does not answer.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    // `info` holds ImagePicker::mediaTypeKey ("public.image") and, when edited, ImagePicker::cropRectKey
    // ([x, y, width, height] in pixels of the original); the pictures come in `media`.
    virtual void didFinishPickingMediaWithInfo(ImagePicker& picker, const foundation::Value& info, const PickedMedia& media);
    virtual void imagePickerControllerDidCancel(ImagePicker& picker);
};

// The system's picture picker, presented modally by the application. Nothing is chosen on screen: the device
// (the shell or a test) answers the front-most picker through pick() or cancel(). Main thread only.
class ImagePicker : public ui::ViewController {
public:
    static constexpr const char* mediaTypeKey = "MediaType";
    static constexpr const char* cropRectKey = "CropRect";

    explicit ImagePicker(CreateKey);
    static std::shared_ptr<ImagePicker> create();

    // Whether the device offers the source (ui::Device's camera and photo-library availability).
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return m_sourceType; }
    // The source must be available (asserted).
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    std::shared_ptr<ImagePickerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The most recently created picker that is presented now; nullptr when none is.
    static std::shared_ptr<ImagePicker> frontMost();
    // Picks the picture file (PNG or JPEG) as if the user chose it: the delegate gets the picture, edited to the
    // centred square when editing is allowed. False (the delegate told nothing) when the file is no picture.
    bool pick(const std::string& imageFile);
    // The user's "Cancel": the delegate is told.
    void cancel();

    // The largest centred square of the picture.
    static graphics::ImagePtr squareCrop(const graphics::Image& image);

    void loadView() override;

private:
    void updateTitle();

    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    std::weak_ptr<ImagePickerDelegate> m_delegate;
    std::shared_ptr<ui::Label> m_titleLabel;
};

}
