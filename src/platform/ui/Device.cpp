/*
 * Holds the process-wide simulated phone: one Device lives behind current(), the setters replace
 * its answers, and reset() puts a freshly built default back. Reachability is not stored here; its
 * setters forward to net::Reachability, and reset clears the fixed host answers there as well.
 * Screen geometry is derived from the screen mode alone.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {

namespace {

foundation::Data defaultPushToken()
{
    // 32 bytes, as the push service hands out; fixed so that runs compare.
    foundation::Data token(32);
    for (std::size_t i = 0; i < token.size(); ++i)
        token[i] = static_cast<std::uint8_t>(0x10 + i * 7);
    return token;
}

}

Device::Device()
    : m_systemVersion("7.0")
    , m_pushToken(defaultPushToken())
    , m_schemes { "http", "https", "tel", "telprompt", "itms-services", "mailto", "sms" }
{
}

Device& Device::current()
{
    // NoDestructor keeps the device alive through process exit, so code running at shutdown can
    // still read it.
    static foundation::NoDestructor<Device> device { Device() };
    return device.get();
}

void Device::reset()
{
    // Assigns over the existing object rather than replacing it, so references already taken from
    // current() stay valid.
    current() = Device();
    net::Reachability::clearFixedAnswers();
}

int Device::majorSystemVersion() const
{
    // An empty version, or one starting with a non-digit such as "beta", gives 0.
    if (m_systemVersion.empty() || !std::isdigit(static_cast<unsigned char>(m_systemVersion[0])))
        return 0;
    return m_systemVersion[0] - '0';
}

double Device::systemVersionNumber() const
{
    // "6.1.3" reads as 6.1: the reading stops at the second dot.
    return foundation::doubleValue(m_systemVersion);
}

graphics::Size Device::screenModeSize() const
{
    switch (m_screenMode) {
    case ScreenMode::Size640x1136:
        return { 640, 1136 };
    case ScreenMode::Size640x960:
        return { 640, 960 };
    case ScreenMode::None:
        break;
    }
    return {};
}

graphics::Rect Device::mainScreenBounds() const
{
    // ScreenMode::None also falls back to the 480-point height.
    return { 0, 0, 320, m_screenMode == ScreenMode::Size640x1136 ? 568.0 : 480.0 };
}

graphics::Rect Device::applicationFrame() const
{
    graphics::Rect bounds = mainScreenBounds();
    // On the 4-inch mode this gives {0, 20, 320, 548}.
    return { 0, 20, bounds.width(), bounds.height() - 20 };
}

void Device::setReachability(const std::string& host, net::NetworkStatus status)
{
    net::Reachability::setFixedAnswer(host, status);
}

void Device::setDefaultReachability(std::optional<net::NetworkStatus> status)
{
    net::Reachability::setDefaultAnswer(status);
}

// The query is lowercased, so "HTTP" matches a stored "http".
bool Device::canOpenScheme(std::string_view scheme) const { return m_schemes.contains(foundation::asciiLowercased(scheme)); }

void Device::addOpenableScheme(std::string scheme) { m_schemes.insert(foundation::asciiLowercased(scheme)); }

bool isNewIOS() { return Device::current().majorSystemVersion() >= 7; }

bool isFourInch() { return Device::current().screenMode() == ScreenMode::Size640x1136; }

}
