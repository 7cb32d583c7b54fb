#pragma once

#include "platform/graphics/Forward.h"

#include <optional>
#include <string>

// Posted on the main thread by a photo when its loading has ended, with or without a picture. The sender is the
// photo, as its KZPhotoProtocol address.
inline constexpr const char* KZPHOTO_LOADING_DID_END_NOTIFICATION = "KZPHOTO_LOADING_DID_END_NOTIFICATION";

// What the photo browser asks of a photo (the protocol the class KZPhoto adopts). Main thread only.
class KZPhotoProtocol {
public:
    virtual ~KZPhotoProtocol() = default;

    // The loaded picture, or nullptr.
    virtual graphics::ImagePtr underlyingImage() const = 0;
    // Loads the picture, then posts KZPHOTO_LOADING_DID_END_NOTIFICATION.
    virtual void loadUnderlyingImageAndNotify() = 0;
    // Drops the picture and stops loading it.
    virtual void unloadUnderlyingImage() = 0;
    // The caption text; nullopt for none (also when the photo does not offer one).
    virtual std::optional<std::string> caption() const { return std::nullopt; }

    // The notification's sender for this photo.
    const void* notificationSender() const { return this; }
};
