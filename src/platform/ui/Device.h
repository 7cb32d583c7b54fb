#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/net/Reachability.h"
#include "platform/ui/InterfaceOrientation.h"

#include <optional>
#include <set>
#include <string>

namespace ui {

// The main screen's current mode in pixels; None is a screen that reports no mode.
enum class ScreenMode { Size640x1136, Size640x960, None };

enum class AddressBookAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
};

// The phone the application runs on: system version, screen, hardware, the answers the system gives
// (permissions, push registration, reachability) and the address schemes it can open. Process-wide;
// main thread (tests and the shell set it up before the launch).
class Device {
public:
    static Device& current();
    // Back to the default phone: iOS "7.0", 4-inch screen, camera and photo library present, no location fix,
    // address book authorised, a fixed push token, real reachability, the standard schemes.
    static void reset();

    const std::string& systemVersion() const { return m_systemVersion; }
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    // The first character read as a number, as the application compares it ("10.0" gives 1).
    int majorSystemVersion() const;
    // The leading number of the version text ("6.1.3" gives 6.1).
    double systemVersionNumber() const;
    std::string systemName() const { return "iPhone OS"; }
    std::string model() const { return "iPhone"; }

    ScreenMode screenMode() const { return m_screenMode; }
    void setScreenMode(ScreenMode mode) { m_screenMode = mode; }
    bool hasScreenMode() const { return m_screenMode != ScreenMode::None; }
    // Pixel size of the current mode; zero when none is reported.
    graphics::Size screenModeSize() const;
    double scale() const { return 2; }
    // 320x568 on the 4-inch mode, else 320x480.
    graphics::Rect mainScreenBounds() const;
    // The bounds below the 20-point status bar.
    graphics::Rect applicationFrame() const;

    // How the phone is held; Application::changeDeviceOrientation turns the interface to follow it.
    DeviceOrientation orientation() const { return m_orientation; }
    void setOrientation(DeviceOrientation orientation) { m_orientation = orientation; }

    bool isCameraAvailable() const { return m_cameraAvailable; }
    void setCameraAvailable(bool available) { m_cameraAvailable = available; }
    bool isPhotoLibraryAvailable() const { return m_photoLibraryAvailable; }
    void setPhotoLibraryAvailable(bool available) { m_photoLibraryAvailable = available; }

    // Where the location service finds the phone; none means no fix ever arrives.
    const std::optional<LocationFix>& location() const { return m_location; }
    void setLocation(std::optional<LocationFix> fix) { m_location = fix; }

    AddressBookAuthorization addressBookAuthorization() const { return m_addressBook; }
    void setAddressBookAuthorization(AddressBookAuthorization answer) { m_addressBook = answer; }

    // The token the push service hands out; registration fails with pushRegistrationError() when that is set.
    const foundation::Data& pushToken() const { return m_pushToken; }
    void setPushToken(foundation::Data token) { m_pushToken = std::move(token); }
    const std::optional<std::string>& pushRegistrationError() const { return m_pushError; }
    void setPushRegistrationError(std::optional<std::string> error) { m_pushError = std::move(error); }

    // Fixed reachability answers, forwarded to net::Reachability; none (the default) resolves names for real.
    void setReachability(const std::string& host, net::NetworkStatus status);
    void setDefaultReachability(std::optional<net::NetworkStatus> status);

    // Schemes some installed application opens (lower case).
    bool canOpenScheme(std::string_view scheme) const;
    const std::set<std::string>& openableSchemes() const { return m_schemes; }
    void setOpenableSchemes(std::set<std::string> schemes) { m_schemes = std::move(schemes); }
    void addOpenableScheme(std::string scheme);

private:
    Device();

    std::string m_systemVersion;
    ScreenMode m_screenMode = ScreenMode::Size640x1136;
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
    bool m_cameraAvailable = true;
    bool m_photoLibraryAvailable = true;
    std::optional<LocationFix> m_location;
    AddressBookAuthorization m_addressBook = AddressBookAuthorization::Authorized;
    foundation::Data m_pushToken;
    std::optional<std::string> m_pushError;
    std::set<std::string> m_schemes;
};

// Whether the current device runs iOS 7 or later, whose layouts put a 20-point status bar over the content.
bool isNewIOS();
// Whether the current device has the 4-inch screen (640×1136 pixels, 568 points high), which most layouts test.
bool isFourInch();

}
