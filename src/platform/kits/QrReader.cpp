/*
 * The modal code reader. create registers each reader so frontMost can find the presented one.
 * loadView builds a black root, adds the caller's overlay, then adds a bottom bar with a Cancel
 * button. scanImageFile decodes a picture synchronously through the scanner. Both a read and a
 * cancel go to the delegate, or dismiss the reader when no delegate is alive; the delegate's
 * default methods also dismiss.
 */
#include "platform/kits/QrReader.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/kits/PresentedRegistry.h"
#include "platform/ui/Button.h"

#include <algorithm>

namespace kits {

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
    // Registration is what lets the device feed frames to the reader through frontMost.
    PresentedRegistry::add(reader);
    return reader;
}

std::shared_ptr<QrReader> QrReader::frontMost() { return PresentedRegistry::frontMost<QrReader>(); }

void QrReader::setShowsZBarControls(bool shows)
{
    m_showsControls = shows;
    // Before loadView there is no bar; the flag alone is kept and applied when the bar is built.
    if (m_controls)
        m_controls->setHidden(!shows);
}

void QrReader::setCameraOverlayView(std::shared_ptr<ui::View> overlay)
{
    // The old overlay leaves the view hierarchy, so only one overlay is ever shown.
    if (m_overlay)
        m_overlay->removeFromSuperview();
    m_overlay = std::move(overlay);
    if (m_overlay && isViewLoaded()) {
        view()->addSubview(m_overlay);
        // The controls are added again after the new overlay, so they end up above it.
        placeControls();
    }
}

void QrReader::loadView()
{
    ViewController::loadView();
    auto& root = *view();
    root.setBackgroundColor(graphics::Color::black());
    auto bounds = root.bounds();
    // The bar spans the full width at the bottom; for a 320 by 568 root it covers y 514 to 568.
    m_controls = ui::View::create({ 0, bounds.size.height - controlsHeight, bounds.size.width, controlsHeight });
    m_controls->setBackgroundColor(graphics::Color::fromWhite(0, 0.6));
    m_controls->setHidden(!m_showsControls);
    auto cancelButton = ui::Button::create({ 8, 10, 70, 34 });
    cancelButton->setTitle("Cancel", ui::ControlState::Normal);
    cancelButton->setTitleColor(graphics::Color::white(), ui::ControlState::Normal);
    // The target is held weakly, so the button does not keep its reader alive.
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
    // This blocks the main thread until the scanner returns, at most its default budget of 2
    // seconds.
    QrReaderInfo info { m_scanner.scanImage(*picture) };
    if (info.results.empty())
        return FrameOutcome::NoCode;
    // The delegate may dismiss the reader and drop the last other reference, so this keeps the
    // reader alive until the method returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->didFinishPickingMediaWithInfo(*this, info);
    else
        dismissViewControllerAnimated(true);
    return FrameOutcome::Read;
}

void QrReader::cancel()
{
    // For the same reason as in scanImageFile, the reader is kept alive through the delegate call.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

}
