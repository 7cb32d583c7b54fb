#pragma once

class PWFocusImageFrame;
class PWFocusImageItem;

// Hears which carousel picture was tapped.
class PWFocusImageFrameDelegate {
public:
    virtual ~PWFocusImageFrameDelegate() = default;
    virtual void foucusImageFrame(PWFocusImageFrame& imageFrame, const PWFocusImageItem& item) = 0;
};
