#include "platform/kits/QrReader.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

#include <algorithm>

namespace kits {

namespace {

// Every reader made, newest last; expired entries are dropped as the list is read.
std::vector<std::weak_ptr<QrReader>>& readers()
{
    static std::vector<std::weak_ptr<QrReader>> list;
    return list;
}

}

void QrReaderDelegate::didFinishPickingMediaWithInfo(QrReader& reader, const QrReaderInfo&)
{
    reader.dismissViewControllerAnimated(true);
}

void QrReaderDelegate::imagePickerControllerDidCancel(QrReader& reader)
{
    reader.dismissViewControllerAnimated(true);
}

QrReader::QrReader(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<QrReader> QrReader::create()
{
    auto reader = make<QrReader>();
    auto& list = readers();
    std::erase_if(list, [](auto& weak) { return weak.expired(); });
    list.push_back(reader);
    return reader;
}

std::shared_ptr<QrReader> QrReader::frontMost()
{
    foundation::RunLoop::assertMainThread();
    auto& list = readers();
    std::erase_if(list, [](auto& weak) { return weak.expired(); });
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto reader = it->lock();
        if (reader->presentingViewController())
            return reader;
    }
    return nullptr;
}

void QrReader::setShowsZBarControls(bool shows)
{
    m_showsControls = shows;
    if (m_controls)
        m_controls->setHidden(!shows);
}

void QrReader::setCameraOverlayView(std::shared_ptr<ui::View> overlay)
{
    if (m_overlay)
        m_overlay->removeFromSuperview();
    m_overlay = std::move(overlay);
    if (m_overlay && isViewLoaded()) {
        view()->addSubview(m_overlay);
        placeControls();
    }
}

void QrReader::loadView()
{
    ViewController::loadView();
    auto& root = *view();
    root.setBackgroundColor(graphics::Color::black());
    auto bounds = root.bounds();
    m_controls = ui::View::create({ 0, bounds.size.height - controlsHeight, bounds.size.width, controlsHeight });
    m_controls->setBackgroundColor(graphics::Color::fromWhite(0, 0.6));
    m_controls->setHidden(!m_showsControls);
    auto cancelButton = ui::Button::create({ 8, 10, 70, 34 });
    cancelButton->setTitle("Cancel", ui::ControlState::Normal);
    cancelButton->setTitleColor(graphics::Color::white(), ui::ControlState::Normal);
    cancelButton->addTarget(std::weak_ptr<QrReader>(std::static_pointer_cast<QrReader>(shared_from_this())),
        &QrReader::cancel, ui::ControlEvent::TouchUpInside);
    m_controls->addSubview(cancelButton);
    if (m_overlay)
        root.addSubview(m_overlay);
    placeControls();
}

void QrReader::placeControls()
{
    if (m_controls)
        view()->addSubview(m_controls);
}

QrReader::FrameOutcome QrReader::scanImageFile(const std::string& imageFile)
{
    auto picture = graphics::Image::fromFile(imageFile);
    if (!picture)
        return FrameOutcome::NotAPicture;
    QrReaderInfo info { m_scanner.scanImage(*picture) };
    if (info.results.empty())
        return FrameOutcome::NoCode;
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didFinishPickingMediaWithInfo(*this, info);
    else
        dismissViewControllerAnimated(true);
    return FrameOutcome::Read;
}

void QrReader::cancel()
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

}
