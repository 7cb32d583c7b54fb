#include "platform/driver/DeviceDriver.h"

#include "platform/driver/FrontMostTable.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/kits/AddressBook.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/QrReader.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/kits/PushService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewDescription.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <functional>

namespace driver {

using ui::AlertKind;
using ui::AlertPresenter;
using ui::AlertSnapshot;
using ui::Application;
using ui::Device;
using ui::DeviceOrientation;
using ui::HiddenViews;
using ui::KeyInput;
using ui::Responder;
using ui::ScrollView;
using ui::View;
using ui::ViewDescription;
using ui::ViewTreeDump;
using ui::WebView;
using ui::Window;

namespace {

// Visits every visible view in drawing order with the part of it the window shows.
void forEachVisible(const View& view, const graphics::Rect& clip, const std::function<void(View&, const graphics::Rect&)>& visit)
{
    if (view.isHidden() || view.alpha() < 0.01)
        return;
    graphics::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    graphics::Rect shown = frame.intersection(clip);
    if (!shown.isEmpty())
        visit(const_cast<View&>(view), shown);
    // Subviews may stick out of a view that does not clip them.
    graphics::Rect childClip = view.clipsToBounds() ? shown : clip;
    if (childClip.isEmpty())
        return;
    for (const auto& child : view.subviews()) {
        if (!ViewTreeDump::isDescriptionPart(view, *child))
            forEachVisible(*child, childClip, visit);
    }
}

void forEachVisibleInKeyWindow(const std::function<void(View&, const graphics::Rect&)>& visit)
{
    auto window = DeviceDriver::keyWindow();
    if (!window)
        return;
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    forEachVisible(*window, window->bounds(), visit);
}

bool showsExactly(const View& view, std::string_view text)
{
    ViewDescription d;
    view.describe(d);
    return (d.text && *d.text == text) || (d.title && *d.title == text) || (d.placeholder && *d.placeholder == text);
}

bool showsPart(const View& view, std::string_view text)
{
    ViewDescription d;
    view.describe(d);
    return (d.text && d.text->find(text) != std::string::npos) || (d.title && d.title->find(text) != std::string::npos);
}

bool alertShows(std::string_view text)
{
    for (const auto& alert : AlertPresenter::visiblePresenters()) {
        AlertSnapshot s = alert->snapshot();
        if (s.title == text || s.message == text)
            return true;
        for (const auto& button : s.buttons) {
            if (button == text)
                return true;
        }
    }
    return false;
}

std::string jsonQuoted(std::string_view text)
{
    std::string out;
    foundation::appendJsonString(out, text);
    return out;
}

}

std::shared_ptr<Window> DeviceDriver::keyWindow() { return Application::sharedApplication().keyWindow(); }

std::optional<graphics::Rect> DeviceDriver::visibleRect(const View& target)
{
    std::optional<graphics::Rect> found;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect& shown) {
        if (&view == &target)
            found = shown;
    });
    return found;
}

View* DeviceDriver::findView(std::string_view text)
{
    View* exact = nullptr;
    View* partial = nullptr;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        if (showsExactly(view, text))
            exact = &view;
        else if (showsPart(view, text))
            partial = &view;
    });
    return exact ? exact : partial;
}

View* DeviceDriver::findViewWithTag(int tag)
{
    View* found = nullptr;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        if (view.tag() == tag)
            found = &view;
    });
    return found;
}

std::vector<View*> DeviceDriver::findViewsOfClass(std::string_view className)
{
    std::vector<View*> found;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        if (view.className() == className)
            found.push_back(&view);
    });
    return found;
}

DriveResult DeviceDriver::tap(graphics::Point point)
{
    auto window = keyWindow();
    if (!window)
        return DriveResult::failure("no key window");
    window->tap(point);
    return DriveResult::ok();
}

DriveResult DeviceDriver::tapText(std::string_view text)
{
    View* view = findView(text);
    if (!view)
        return DriveResult::failure("no visible view shows " + jsonQuoted(text));
    return tap(visibleRect(*view)->center());
}

DriveResult DeviceDriver::tapTag(int tag)
{
    View* view = findViewWithTag(tag);
    if (!view)
        return DriveResult::failure("no visible view has tag " + std::to_string(tag));
    return tap(visibleRect(*view)->center());
}

DriveResult DeviceDriver::drag(graphics::Point from, graphics::Point to, double seconds)
{
    auto window = keyWindow();
    if (!window)
        return DriveResult::failure("no key window");
    window->drag(from, to, seconds);
    return DriveResult::ok();
}

DriveResult DeviceDriver::longPress(graphics::Point point, double seconds)
{
    auto window = keyWindow();
    if (!window)
        return DriveResult::failure("no key window");
    window->longPress(point, seconds);
    return DriveResult::ok();
}

DriveResult DeviceDriver::type(std::string_view text)
{
    auto* input = dynamic_cast<KeyInput*>(Responder::firstResponder());
    if (!input)
        return DriveResult::failure("the first responder takes no typing");
    // One key per character, as a keyboard sends them.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        length = std::min(length, text.size() - i);
        input = dynamic_cast<KeyInput*>(Responder::firstResponder());
        if (!input)
            return DriveResult::failure("the first responder stopped taking typing");
        input->insertText(std::string(text.substr(i, length)));
        i += length;
    }
    return DriveResult::ok();
}

namespace {

DriveResult pull(void (kits::PullToRefreshTable::*gesture)())
{
    auto window = DeviceDriver::keyWindow();
    auto* table = window ? kits::PullToRefreshTable::frontMost(*window) : nullptr;
    if (!table)
        return DriveResult::failure("no pull-to-refresh table on screen");
    (table->*gesture)();
    return DriveResult::ok();
}

// The front-most visible scroll view that holds a pull-down refresh header (a web view's, for example).
ScrollView* frontMostScrollViewWithHeader()
{
    ScrollView* found = nullptr;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        auto* scrollView = dynamic_cast<ScrollView*>(&view);
        if (!scrollView)
            return;
        for (const auto& subview : scrollView->subviews()) {
            if (dynamic_cast<kits::PullToRefreshHeader*>(subview.get()))
                found = scrollView;
        }
    });
    return found;
}

}

DriveResult DeviceDriver::pullDown()
{
    auto window = keyWindow();
    if (window && !kits::PullToRefreshTable::frontMost(*window)) {
        if (ScrollView* scrollView = frontMostScrollViewWithHeader()) {
            // A finger from the middle down far enough to pull past the trigger distance at half speed.
            auto shown = visibleRect(*scrollView);
            double pull = scrollView->contentOffset().y - scrollView->minimumContentOffset().y;
            double travel = 10 + 2 * (pull + kits::PullToRefreshHeader::triggerDistance + 10);
            graphics::Point from { shown->center().x, shown->y() + 10 };
            window->drag(from, { from.x, from.y + travel });
            return DriveResult::ok();
        }
    }
    return pull(&kits::PullToRefreshTable::pullDown);
}

DriveResult DeviceDriver::pullUp() { return pull(&kits::PullToRefreshTable::pullUp); }

namespace {

std::shared_ptr<WebView> frontMostWebView()
{
    WebView* found = nullptr;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        if (auto* webView = dynamic_cast<WebView*>(&view))
            found = webView;
    });
    return found ? std::static_pointer_cast<WebView>(found->shared_from_this()) : nullptr;
}

}

DriveResult DeviceDriver::webEval(std::string_view script, std::string& value)
{
    auto webView = frontMostWebView();
    if (!webView)
        return DriveResult::failure("no web view on screen");
    value = webView->stringByEvaluatingJavaScriptFromString(script);
    return DriveResult::ok();
}

DriveResult DeviceDriver::webWaitLoad(double seconds)
{
    auto webView = frontMostWebView();
    if (!webView)
        return DriveResult::failure("no web view on screen");
    if (!foundation::RunLoop::main().runUntil([&] { return !webView->isLoading(); }, seconds))
        return DriveResult::failure("the web view still loads after " + ViewTreeDump::formatNumber(seconds) + " s");
    return DriveResult::ok();
}

DriveResult DeviceDriver::scrollTo(int row)
{
    auto window = keyWindow();
    auto* table = window ? frontMostTable(*window) : nullptr;
    if (!table)
        return DriveResult::failure("no table on screen");
    if (!scrollToRow(*table, row))
        return DriveResult::failure("no row " + std::to_string(row) + " in the table");
    return DriveResult::ok();
}

DriveResult DeviceDriver::pickImage(const std::string& imageFile)
{
    const auto picker = kits::ImagePicker::frontMost();
    if (!picker)
        return DriveResult::failure("no image picker on screen");
    if (!picker->pick(imageFile))
        return DriveResult::failure("not a picture: " + imageFile);
    return DriveResult::ok();
}

DriveResult DeviceDriver::pickCancel()
{
    const auto picker = kits::ImagePicker::frontMost();
    if (!picker)
        return DriveResult::failure("no image picker on screen");
    picker->cancel();
    return DriveResult::ok();
}

DriveResult DeviceDriver::scanImage(const std::string& imageFile)
{
    const auto reader = kits::QrReader::frontMost();
    if (!reader)
        return DriveResult::failure("no code reader on screen");
    if (reader->scanImageFile(imageFile) == kits::QrReader::FrameOutcome::NotAPicture)
        return DriveResult::failure("not a picture: " + imageFile);
    return DriveResult::ok();
}

DriveResult DeviceDriver::scanCancel()
{
    const auto reader = kits::QrReader::frontMost();
    if (!reader)
        return DriveResult::failure("no code reader on screen");
    reader->cancel();
    return DriveResult::ok();
}

void DeviceDriver::rotate(DeviceOrientation orientation)
{
    Application::sharedApplication().changeDeviceOrientation(orientation);
    wait(Window::rotationDuration);
}

void DeviceDriver::memoryWarning() { Application::sharedApplication().receiveMemoryWarning(); }

// Device events are handled before the step returns, as the main loop would at once.
DriveResult DeviceDriver::pushRegister(const std::string& clientId)
{
    if (!kits::PushService::shared().registerClient(clientId))
        return DriveResult::failure("no push client is running");
    foundation::RunLoop::main().runPending();
    return DriveResult::ok();
}

DriveResult DeviceDriver::pushMessage(const std::string& messageId, const std::string& payload)
{
    if (!kits::PushService::shared().deliverMessage(messageId, payload))
        return DriveResult::failure("no push client is running; the message is stored under " + messageId);
    foundation::RunLoop::main().runPending();
    return DriveResult::ok();
}

DriveResult DeviceDriver::apnsToken(std::string_view hex)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return DriveResult::failure("a token is an even number of hexadecimal digits");
    foundation::Data token;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = foundation::hexDigitValue(hex[i]);
        const int low = foundation::hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return DriveResult::failure("not a hexadecimal digit in the token");
        token.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    Application::sharedApplication().receiveDeviceToken(token);
    foundation::RunLoop::main().runPending();
    return DriveResult::ok();
}

void DeviceDriver::apnsFail()
{
    const auto& error = Device::current().pushRegistrationError();
    Application::sharedApplication().failRemoteNotificationRegistration(
        error.value_or("remote notifications are not available on this device"));
    foundation::RunLoop::main().runPending();
}

DriveResult DeviceDriver::remoteNotification(std::string_view json)
{
    const auto userInfo = foundation::JsonReader::parse(json);
    if (!userInfo || !userInfo->isDictionary())
        return DriveResult::failure("a remote notification is a JSON object");
    Application::sharedApplication().receiveRemoteNotification(*userInfo);
    foundation::RunLoop::main().runPending();
    return DriveResult::ok();
}

void DeviceDriver::background()
{
    Application::sharedApplication().enterBackground();
    foundation::RunLoop::main().runPending();
}

void DeviceDriver::foreground()
{
    Application::sharedApplication().enterForeground();
    foundation::RunLoop::main().runPending();
}

void DeviceDriver::wait(double seconds) { foundation::RunLoop::main().runFor(std::max(0.0, seconds)); }

bool DeviceDriver::settle(double timeoutSeconds)
{
    bool idle = foundation::Thread::waitForIdle(timeoutSeconds);
    foundation::RunLoop::main().runFor(0);
    return idle;
}

DriveResult DeviceDriver::waitFor(std::string_view text, double seconds)
{
    bool shown = foundation::RunLoop::main().runUntil([&] { return findView(text) || alertShows(text); }, seconds);
    if (!shown)
        return DriveResult::failure("nothing showed " + jsonQuoted(text) + " within " + ViewTreeDump::formatNumber(seconds) + " s");
    return DriveResult::ok();
}

std::string DeviceDriver::tree(HiddenViews hidden)
{
    auto window = keyWindow();
    if (!window)
        return "null";
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    return ViewTreeDump::json(*window, hidden);
}

std::string DeviceDriver::screen()
{
    auto window = keyWindow();
    if (!window)
        return {};
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    return ViewTreeDump::outline(*window);
}

std::vector<AlertSnapshot> DeviceDriver::alerts()
{
    std::vector<AlertSnapshot> snapshots;
    for (const auto& alert : AlertPresenter::visiblePresenters())
        snapshots.push_back(alert->snapshot());
    return snapshots;
}

std::string DeviceDriver::alertsJson()
{
    std::string out = "[";
    bool first = true;
    for (const auto& s : alerts()) {
        if (!first)
            out += ',';
        first = false;
        out += s.kind == AlertKind::Alert ? "{\"kind\":\"alert\"" : "{\"kind\":\"actionSheet\"";
        out += ",\"title\":" + jsonQuoted(s.title);
        out += ",\"message\":" + jsonQuoted(s.message);
        out += ",\"buttons\":[";
        for (std::size_t i = 0; i < s.buttons.size(); ++i)
            out += (i ? "," : "") + jsonQuoted(s.buttons[i]);
        out += "],\"tag\":" + std::to_string(s.tag) + "}";
    }
    return out + "]";
}

DriveResult DeviceDriver::alertTap(std::string_view title)
{
    if (!AlertPresenter::frontmost())
        return DriveResult::failure("no alert or action sheet is shown");
    if (!AlertPresenter::tapFrontmostButton(title))
        return DriveResult::failure("the front-most alert has no button " + jsonQuoted(title));
    return DriveResult::ok();
}

std::string DeviceDriver::openedJson()
{
    std::string out = "[";
    const auto& urls = Application::sharedApplication().openedURLs();
    for (std::size_t i = 0; i < urls.size(); ++i)
        out += (i ? "," : "") + jsonQuoted(urls[i]);
    return out + "]";
}

namespace {

const char* labelName(kits::ContactLabel label)
{
    switch (label) {
    case kits::ContactLabel::Mobile: return "mobile";
    case kits::ContactLabel::Work: return "work";
    case kits::ContactLabel::Home: return "home";
    case kits::ContactLabel::Other: break;
    }
    return "other";
}

foundation::Value labeled(const std::vector<kits::LabeledValue>& values)
{
    foundation::Array out;
    for (const auto& value : values)
        out.push_back(foundation::Dictionary { { "label", labelName(value.label) }, { "value", value.value } });
    return out;
}

}

std::string DeviceDriver::contactsJson()
{
    foundation::Array people;
    for (const auto& person : kits::AddressBook::allPeople()) {
        people.push_back(foundation::Dictionary { { "firstName", person.firstName }, { "lastName", person.lastName },
            { "phones", labeled(person.phones) }, { "emails", labeled(person.emails) } });
    }
    return foundation::toJson(foundation::Value(std::move(people)));
}

}
