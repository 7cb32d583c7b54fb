/*
 * Implements a picture picker controller that shows a title bar with a Cancel button. pick() loads
 * a file, optionally crops it to a centred square, and passes it with an info dictionary to the
 * delegate. Without a delegate, or with the default delegate methods, the picker dismisses itself.
 * create() registers each picker so frontMost() can find the one on screen.
 */
#include "platform/kits/ImagePicker.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kits/PresentedRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace kits {

void ImagePickerDelegate::didFinishPickingMediaWithInfo(ImagePicker& picker, const foundation::Value&, const PickedMedia&)
{
    // Default behaviour for delegates that do not override it: close the picker.
    picker.dismissViewControllerAnimated(true);
}

void ImagePickerDelegate::imagePickerControllerDidCancel(ImagePicker& picker)
{
    picker.dismissViewControllerAnimated(true);
}

ImagePicker::ImagePicker(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<ImagePicker> ImagePicker::create()
{
    auto picker = make<ImagePicker>();
    // Registration is what lets frontMost() find this picker later.
    PresentedRegistry::add(picker);
    return picker;
}

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type)
{
    auto& device = ui::Device::current();
    return type == ImagePickerSourceType::Camera ? device.isCameraAvailable() : device.isPhotoLibraryAvailable();
}

void ImagePicker::setSourceType(ImagePickerSourceType type)
{
    // Checked only in builds with assertions enabled; otherwise any source type is stored.
    assert(isSourceTypeAvailable(type) && "the device has no such picture source");
    m_sourceType = type;
    updateTitle();
}

std::shared_ptr<ImagePicker> ImagePicker::frontMost() { return PresentedRegistry::frontMost<ImagePicker>(); }

graphics::ImagePtr ImagePicker::squareCrop(const graphics::Image& image)
{
    int side = std::min(image.pixelWidth(), image.pixelHeight());
    // Centres the square. A 640×480 picture gives side 480, left 80 and top 0.
    int left = (image.pixelWidth() - side) / 2;
    int top = (image.pixelHeight() - side) / 2;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    auto& pixels = image.pixels();
    for (int y = 0; y < side; ++y) {
        auto from = pixels.begin() + (static_cast<std::ptrdiff_t>(top + y) * image.pixelWidth() + left) * 4;
        std::copy(from, from + side * 4, rgba.begin() + static_cast<std::ptrdiff_t>(y) * side * 4);
    }
    return std::make_shared<graphics::Image>(side, side, std::move(rgba), image.scale(), image.source());
}

bool ImagePicker::pick(const std::string& imageFile)
{
    auto original = graphics::Image::fromFile(imageFile);
    if (!original)
        return false;
    // Keeps the picker alive while the delegate may dismiss it and drop the last outside
    // reference.
    auto protector = shared_from_this();
    foundation::Value info;
    info.set(mediaTypeKey, "public.image");
    PickedMedia media { original, nullptr };
    if (m_allowsEditing) {
        media.edited = squareCrop(*original);
        int side = media.edited->pixelWidth();
        // The crop rectangle is x, y, width and height in pixels, the same centred square
        // squareCrop() cut.
        info.set(cropRectKey, foundation::Array { (original->pixelWidth() - side) / 2,
            (original->pixelHeight() - side) / 2, side, side });
    }
    if (auto delegate = m_delegate.lock())
        delegate->didFinishPickingMediaWithInfo(*this, info, media);
    else
        dismissViewControllerAnimated(true);
    return true;
}

void ImagePicker::cancel()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

void ImagePicker::loadView()
{
    ViewController::loadView();
    auto& root = *view();
    root.setBackgroundColor(graphics::Color::black());
    double width = root.bounds().size.width;
    auto bar = ui::View::create({ 0, 0, width, 44 });
    bar->setBackgroundColor(graphics::Color::white());
    // Inset 80 points on each side, leaving room for the Cancel button on the right.
    m_titleLabel = ui::Label::create({ 80, 0, width - 160, 44 });
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setFont(graphics::Font::boldSystemFont(17));
    updateTitle();
    bar->addSubview(m_titleLabel);
    auto cancelButton = ui::Button::create({ width - 70, 7, 62, 30 });
    cancelButton->setTitle("Cancel", ui::ControlState::Normal);
    cancelButton->setTitleColor(graphics::Color::black(), ui::ControlState::Normal);
    // The button holds the picker only weakly, so the view tree does not keep its own controller
    // alive.
    cancelButton->addTarget(std::weak_ptr<ImagePicker>(std::static_pointer_cast<ImagePicker>(shared_from_this())),
        &ImagePicker::cancel, ui::ControlEvent::TouchUpInside);
    bar->addSubview(cancelButton);
    root.addSubview(bar);
}

void ImagePicker::updateTitle()
{
    // The label exists only after loadView(); a source type set earlier is shown when loadView()
    // calls this.
    if (m_titleLabel)
        m_titleLabel->setText(m_sourceType == ImagePickerSourceType::Camera ? "Camera" : "Photos");
}

}
