#pragma once

#include "platform/kits/QrScanner.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
}

namespace kits {

class QrReader;

// What one read frame hands over: its codes, first the one to act on.
struct QrReaderInfo {
    std::vector<QrSymbol> results;
};

// What a reader tells its delegate, on the main thread. Held weakly. The defaults dismiss the reader.
class QrReaderDelegate {
public:
    virtual ~QrReaderDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(QrReader& reader, const QrReaderInfo& info);
    virtual void imagePickerControllerDidCancel(QrReader& reader);
};

// The camera code reader, presented modally by the application: a full-screen camera picture with the
// application's overlay on it and, when shown, the reader's own controls (a bottom bar with "Cancel"). There is
// no camera: the device (the shell or a test) feeds the front-most reader frames from picture files; every frame
// that holds a code goes to the delegate. Main thread only.
class QrReader : public ui::ViewController {
public:
    static constexpr double controlsHeight = 54;

    explicit QrReader(CreateKey);
    static std::shared_ptr<QrReader> create();

    // The scanner that decodes the frames; its settings apply from the next frame.
    QrScanner& scanner() { return m_scanner; }
    std::shared_ptr<QrReaderDelegate> readerDelegate() const { return m_delegate.lock(); }
    void setReaderDelegate(std::weak_ptr<QrReaderDelegate> delegate) { m_delegate = std::move(delegate); }
    bool showsZBarControls() const { return m_showsControls; }
    void setShowsZBarControls(bool shows);
    const std::shared_ptr<ui::View>& cameraOverlayView() const { return m_overlay; }
    // Laid over the camera picture, below the controls.
    void setCameraOverlayView(std::shared_ptr<ui::View> overlay);

    // The most recently created reader that is presented now; nullptr when none is.
    static std::shared_ptr<QrReader> frontMost();
    enum class FrameOutcome { Read, NoCode, NotAPicture };
    // Shows the picture file (PNG or JPEG) to the camera: when the scanner finds a code the delegate gets it.
    FrameOutcome scanImageFile(const std::string& imageFile);
    // The user's "Cancel": the delegate is told.
    void cancel();

    void loadView() override;

private:
    void placeControls();

    QrScanner m_scanner;
    std::weak_ptr<QrReaderDelegate> m_delegate;
    bool m_showsControls = true;
    std::shared_ptr<ui::View> m_overlay;
    std::shared_ptr<ui::View> m_controls;
};

}
