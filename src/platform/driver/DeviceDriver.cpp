/*
 * Drives the app from outside, as a test runner would. It finds views on the key window, taps,
 * drags and types into them, steps the main run loop until things settle, feeds in device events,
 * and reports state as JSON. Finding rests on forEachVisible, which walks the visible view tree
 * together with the part of each view the window shows. findReachable adds a real finger's hit
 * test, so that tapping and waiting agree on what counts as shown. Steps on presented screens
 * first wait for any moving presentation, and device-event steps run the loop's pending work
 * before returning.
 */
#include "platform/driver/DeviceDriver.h"

#include "platform/driver/FrontMostTable.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AddressBook.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/QrReader.h"
#include "platform/kits/PullToRefreshHeader.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/kits/PushService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewDescription.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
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
    // Hidden or almost fully transparent views are skipped along with everything they hold.
    if (view.isHidden() || view.alpha() < 0.01)
        return;
    // Converted with no target view, the frame is compared against the clip, which starts as the
    // window's bounds.
    graphics::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    graphics::Rect shown = frame.intersection(clip);
    // A view lying wholly outside the clip is not visited itself.
    if (!shown.isEmpty())
        visit(const_cast<View&>(view), shown);
    // Subviews may stick out of a view that does not clip them.
    graphics::Rect childClip = view.clipsToBounds() ? shown : clip;
    // An empty clip means nothing in the subtree can be visible.
    if (childClip.isEmpty())
        return;
    for (const auto& child : view.subviews()) {
        // Subviews that ViewTreeDump counts as part of their parent's description are not visited
        // on their own.
        if (!ViewTreeDump::isDescriptionPart(view, *child))
            forEachVisible(*child, childClip, visit);
    }
}

void forEachVisibleInKeyWindow(const std::function<void(View&, const graphics::Rect&)>& visit)
{
    auto window = DeviceDriver::keyWindow();
    if (!window)
        return;
    // Layout is brought up to date first so that frames are current, and web views are refreshed
    // before the walk.
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    forEachVisible(*window, window->bounds(), visit);
}

bool showsExactly(const View& view, std::string_view text)
{
    ViewDescription d;
    view.describe(d);
    // Exact matching compares the text, title and placeholder. showsPart checks only the text and
    // title, so a placeholder matches only in full.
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

// Whether `a` is drawn after `b`, and so over it where they meet: a view is drawn before what it holds, and a
// later subview after an earlier one with all it holds.
bool drawnOver(const View& a, const View& b)
{
    // A container is drawn before what it holds. So when b lies inside a, a is not drawn over b,
    // and when a lies inside b, it is.
    if (b.isDescendantOf(&a))
        return false;
    if (a.isDescendantOf(&b))
        return true;
    std::vector<const View*> pathA;
    std::vector<const View*> pathB;
    // Both paths run from the root. The first index where they differ gives the two sibling
    // subtrees just below the nearest common ancestor.
    for (const View* v = &a; v; v = v->superview())
        pathA.insert(pathA.begin(), v);
    for (const View* v = &b; v; v = v->superview())
        pathB.insert(pathB.begin(), v);
    std::size_t i = 0;
    while (i < pathA.size() && i < pathB.size() && pathA[i] == pathB[i])
        ++i;
    if (i == 0)
        return false; // in different windows
    const auto& siblings = pathA[i - 1]->subviews();
    auto indexOf = [&](const View* child) {
        return std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == child; });
    };
    // Later in the subviews list means drawn later, and so on top. Example: siblings [x, y] with a
    // under y and b under x give index 1 > 0, so a is over b.
    return indexOf(pathA[i]) > indexOf(pathB[i]);
}

// Whether a finger at `point` reaches `view`: the touch goes to it or to a view inside it, or, for a view that
// takes no touches itself (a label, a picture, a page element), nothing drawn over it there takes the touch.
bool reaches(Window& window, const View& view, graphics::Point point)
{
    // The view that would receive a real touch at this point, or nullptr if there is none.
    View* hit = window.touchTarget(point);
    if (!hit)
        return false;
    if (hit->isDescendantOf(&view))
        return true;
    // A view that takes touches must be hit itself or through a view inside it. A view that takes
    // none is reached if the hit view is not drawn over it. Example: a label lying over a
    // full-screen background that takes the touch counts as reached.
    return !view.isUserInteractionEnabled() && !drawnOver(*hit, view);
}

enum class Match { None, Partial, Exact };

struct Reachable {
    std::shared_ptr<View> view;
    graphics::Point point;
};

// In one walk of the screen, the front-most visible view that `match` takes (an exact match before a partial
// one) and that a tap at the centre of its shown part, or of one of that part's halves, would reach, with that
// point. `seen` tells whether any view matched at all.
std::optional<Reachable> findReachable(const std::function<Match(const View&)>& match, bool& seen)
{
    // seen is reset so that a missing window reports no match.
    seen = false;
    auto window = DeviceDriver::keyWindow();
    if (!window)
        return std::nullopt;
    struct Candidate {
        std::shared_ptr<View> view;
        graphics::Rect shown;
    };
    std::vector<Candidate> exact;
    std::vector<Candidate> partial;
    // The lists fill in drawing order, so walking them backwards below tries the front-most view
    // first.
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect& shown) {
        Match m = match(view);
        if (m != Match::None)
            (m == Match::Exact ? exact : partial).push_back({ view.shared_from_this(), shown });
    });
    // seen is set before any reach check. Callers use it to tell a text that is not shown from one
    // that is covered.
    seen = !exact.empty() || !partial.empty();
    // Every exact match is tried before any partial one, however deep each lies.
    for (const auto* list : { &exact, &partial }) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            // The centre, or failing that the centre of one of its halves: a finger finds the part of a label that
            // a button beside it leaves free.
            const graphics::Rect& r = it->shown;
            // Worked example: a shown rect (0, 0, 200, 40) tries (100, 20) first. Then it tries
            // the centres of the top and bottom halves, (100, 10) and (100, 30), and then those of
            // the left and right halves, (50, 20) and (150, 20).
            const double w = r.width() / 2;
            const double h = r.height() / 2;
            for (const graphics::Rect& part : { r, graphics::Rect { r.x(), r.y(), r.width(), h }, graphics::Rect { r.x(), r.y() + h, r.width(), h },
                     graphics::Rect { r.x(), r.y(), w, r.height() }, graphics::Rect { r.x() + w, r.y(), w, r.height() } }) {
                if (reaches(*window, *it->view, part.center()))
                    return Reachable { it->view, part.center() };
            }
        }
    }
    return std::nullopt;
}

Match textMatch(const View& view, std::string_view text)
{
    // For a single view, an exact match wins over a partial one.
    return showsExactly(view, text) ? Match::Exact : showsPart(view, text) ? Match::Partial : Match::None;
}

DriveResult tapReachable(const std::function<Match(const View&)>& match, const std::string& what)
{
    bool seen = false;
    auto found = findReachable(match, seen);
    // The tap goes to the reachable point, not to the view, so it meets the same hit test a finger
    // would.
    if (found)
        return DeviceDriver::tap(found->point);
    if (!seen)
        return DriveResult::failure("no visible view " + what);
    // Views matched but none could be reached. If an alert or action sheet is in front, it is
    // named as the cover, by its title, or by its message when the title is empty.
    if (auto front = AlertPresenter::frontmost()) {
        AlertSnapshot alert = front->snapshot();
        return DriveResult::failure(std::string(alert.kind == ui::AlertKind::Alert ? "the alert " : "the action sheet ")
            + jsonQuoted(alert.title.empty() ? alert.message : alert.title) + " on screen takes the touches");
    }
    return DriveResult::failure("every visible view " + what + " lies under another view that takes the tap");
}

}

std::shared_ptr<Window> DeviceDriver::keyWindow() { return Application::sharedApplication().keyWindow(); }

std::optional<graphics::Rect> DeviceDriver::visibleRect(const View& target)
{
    std::optional<graphics::Rect> found;
    // A view appears at most once in a walk, so this gives its shown part, or nullopt when it is
    // hidden or clipped away.
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect& shown) {
        if (&view == &target)
            found = shown;
    });
    return found;
}

View* DeviceDriver::findView(std::string_view text)
{
    // Later views overwrite earlier ones, so each kind keeps the front-most match in drawing
    // order. Any exact match beats every partial one.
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
    // As with findView, the front-most view with the tag wins.
    View* found = nullptr;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect&) {
        if (view.tag() == tag)
            found = &view;
    });
    return found;
}

std::vector<View*> DeviceDriver::findViewsOfClass(std::string_view className)
{
    // Collected from back to front in drawing order; class names are compared as exact strings.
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
    // The tap is sent to the point whether or not anything there takes it.
    window->tap(point);
    return DriveResult::ok();
}

DriveResult DeviceDriver::tapText(std::string_view text)
{
    return tapReachable([text](const View& view) { return textMatch(view, text); }, "shows " + jsonQuoted(text));
}

DriveResult DeviceDriver::tapTag(int tag)
{
    auto match = [tag](const View& view) { return view.tag() == tag ? Match::Exact : Match::None; };
    return tapReachable(match, "has tag " + std::to_string(tag));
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
    // Typing goes to the first responder, which must accept key input.
    auto* input = dynamic_cast<KeyInput*>(Responder::firstResponder());
    if (!input)
        return DriveResult::failure("the first responder takes no typing");
    // One key per character, as a keyboard sends them.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 sequence gives its length: 0xF0 and up means 4 bytes, 0xE0 and
        // up 3, 0xC0 and up 2, anything else 1. For example, "é" (0xC3 0xA9) is sent as one 2-byte
        // key.
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut short at the end of the text is sent with whatever bytes remain.
        length = std::min(length, text.size() - i);
        // A key may change the first responder, so it is looked up again for each character.
        // Typing stops with a failure once no responder takes it.
        input = dynamic_cast<KeyInput*>(Responder::firstResponder());
        if (!input)
            return DriveResult::failure("the first responder stopped taking typing");
        input->insertText(std::string(text.substr(i, length)));
        i += length;
    }
    return DriveResult::ok();
}

namespace {

// Why `path` cannot be read as a file, if it cannot; a name resolves from the current folder, as the shell's user
// gives it.
std::optional<std::string> unreadableFile(const std::string& path)
{
    // status reports errors through error instead of throwing, and a failed status then reads as
    // not existing.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file: " + path;
    if (!std::filesystem::is_regular_file(status))
        return "not a file: " + path;
    return std::nullopt;
}

DriveResult pull(void (kits::PullToRefreshTable::*gesture)())
{
    auto window = DeviceDriver::keyWindow();
    // The gesture is a member pointer, so pull serves both pullDown and pullUp on the key window's
    // front-most pull-to-refresh table.
    auto* table = window ? kits::PullToRefreshTable::frontMost(*window) : nullptr;
    if (!table)
        return DriveResult::failure("no pull-to-refresh table on screen");
    (table->*gesture)();
    return DriveResult::ok();
}

// The front-most visible scroll view that holds a pull-down refresh header (a web view's, for example), with the
// part of it the window shows.
std::optional<std::pair<ScrollView*, graphics::Rect>> frontMostScrollViewWithHeader()
{
    std::optional<std::pair<ScrollView*, graphics::Rect>> found;
    forEachVisibleInKeyWindow([&](View& view, const graphics::Rect& shown) {
        // Each scroll view that holds a header overwrites the last one found, leaving the
        // front-most in drawing order.
        auto* scrollView = dynamic_cast<ScrollView*>(&view);
        if (!scrollView)
            return;
        for (const auto& subview : scrollView->subviews()) {
            if (dynamic_cast<kits::PullToRefreshHeader*>(subview.get()))
                found = { scrollView, shown };
        }
    });
    return found;
}

}

DriveResult DeviceDriver::pullDown()
{
    auto window = keyWindow();
    // A pull-to-refresh table on screen comes first. The drag path is used only when there is no
    // such table and some other scroll view holds a header.
    if (window && !kits::PullToRefreshTable::frontMost(*window)) {
        if (auto withHeader = frontMostScrollViewWithHeader()) {
            // A finger from the middle down far enough to pull past the trigger distance at half speed.
            auto [scrollView, shown] = *withHeader;
            // How far the content is already scrolled past its top; the drag must undo this before
            // it starts pulling.
            double pull = scrollView->contentOffset().y - scrollView->minimumContentOffset().y;
            // Worked example: with the content at its top (pull 0) and a trigger distance of 60,
            // travel is 10 + 2 × 70 = 150 points.
            double travel = 10 + 2 * (pull + kits::PullToRefreshHeader::triggerDistance + 10);
            // The drag starts 10 points below the top of the shown part, at its horizontal centre.
            graphics::Point from { shown.center().x, shown.y() + 10 };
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
    // The last web view visited is the front-most one. A shared pointer keeps it alive through the
    // script or the wait.
    return found ? std::static_pointer_cast<WebView>(found->shared_from_this()) : nullptr;
}

}

DriveResult DeviceDriver::webEval(std::string_view script, std::string& value)
{
    auto webView = frontMostWebView();
    if (!webView)
        return DriveResult::failure("no web view on screen");
    // The script's result comes back through value; this step fails only when no web view is
    // found.
    value = webView->stringByEvaluatingJavaScriptFromString(script);
    return DriveResult::ok();
}

DriveResult DeviceDriver::webWaitLoad(double seconds)
{
    auto webView = frontMostWebView();
    if (!webView)
        return DriveResult::failure("no web view on screen");
    // runUntil steps the main loop until loading stops or the time runs out, and it returns false
    // in the second case.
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
    // scrollToRow returns false for a row the table does not have.
    if (!scrollToRow(*table, row))
        return DriveResult::failure("no row " + std::to_string(row) + " in the table");
    return DriveResult::ok();
}

namespace {

// The presented screen whose animated presentation or dismissal is under way, nearest the window's root first.
ui::ViewController* movingPresentation()
{
    auto window = DeviceDriver::keyWindow();
    // Walks the chain of presented screens from the root and returns the first one that is still
    // moving.
    for (auto* controller = window ? window->rootViewController() : nullptr; controller; controller = controller->presentedViewController()) {
        if (controller->isBeingPresented() || controller->isBeingDismissed())
            return controller;
    }
    return nullptr;
}

// A presenter in motion ignores the next presentation or dismissal, so a step on a presented screen taken then
// would be lost: it waits, bounded as settle is, until none moves.
DriveResult waitForPresentations(double seconds = 10)
{
    // On timeout, the moving screen is looked up again to name it and its direction, since the one
    // moving now may differ.
    if (foundation::RunLoop::main().runUntil([] { return !movingPresentation(); }, seconds))
        return DriveResult::ok();
    const auto* moving = movingPresentation();
    const std::string what = moving ? moving->className() + " is still sliding " + (moving->isBeingPresented() ? "in" : "away")
                                    : std::string("presented screen is still moving");
    return DriveResult::failure("the " + what + " after " + ViewTreeDump::formatNumber(seconds) + " s");
}

// One step on the front-most presented `Screen` (an image picker, a code reader) once no presentation moves.
template<typename Screen>
DriveResult onPresented(const char* name, const std::function<DriveResult(Screen&)>& step)
{
    if (auto settled = waitForPresentations(); !settled)
        return settled;
    // The screen is looked up only after the wait, so a picker that was still sliding in is found
    // once it settles.
    const auto screen = Screen::frontMost();
    if (!screen)
        return DriveResult::failure(std::string("no ") + name + " on screen");
    return step(*screen);
}

}

DriveResult DeviceDriver::pickImage(const std::string& imageFile)
{
    return onPresented<kits::ImagePicker>("image picker", [&](kits::ImagePicker& picker) {
        // The path is checked before the picker sees it, so a missing file or a folder fails with
        // its own message.
        if (auto problem = unreadableFile(imageFile))
            return DriveResult::failure(*problem);
        return picker.pick(imageFile) ? DriveResult::ok() : DriveResult::failure("not a picture: " + imageFile);
    });
}

DriveResult DeviceDriver::pickCancel()
{
    return onPresented<kits::ImagePicker>("image picker", [](kits::ImagePicker& picker) {
        picker.cancel();
        return DriveResult::ok();
    });
}

DriveResult DeviceDriver::scanImage(const std::string& imageFile)
{
    return onPresented<kits::QrReader>("code reader", [&](kits::QrReader& reader) {
        if (auto problem = unreadableFile(imageFile))
            return DriveResult::failure(*problem);
        // Only a file that is not a picture fails here; any other outcome of scanImageFile counts
        // as done.
        if (reader.scanImageFile(imageFile) == kits::QrReader::FrameOutcome::NotAPicture)
            return DriveResult::failure("not a picture: " + imageFile);
        return DriveResult::ok();
    });
}

DriveResult DeviceDriver::scanCancel()
{
    return onPresented<kits::QrReader>("code reader", [](kits::QrReader& reader) {
        reader.cancel();
        return DriveResult::ok();
    });
}

void DeviceDriver::rotate(DeviceOrientation orientation)
{
    Application::sharedApplication().changeDeviceOrientation(orientation);
    // The main loop runs for the whole rotation duration before the next step.
    wait(Window::rotationDuration);
}

void DeviceDriver::setLocation(std::optional<ui::LocationFix> fix) { Device::current().setLocation(fix); }

void DeviceDriver::memoryWarning() { Application::sharedApplication().receiveMemoryWarning(); }

// Device events are handled before the step returns, as the main loop would at once.
DriveResult DeviceDriver::pushRegister(const std::string& clientId)
{
    // When no push client is running, the step fails without running the loop.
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
    // An empty token, or one with an odd number of digits, is refused before any byte is built.
    if (hex.empty() || hex.size() % 2 != 0)
        return DriveResult::failure("a token is an even number of hexadecimal digits");
    foundation::Data token;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = foundation::hexDigitValue(hex[i]);
        const int low = foundation::hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return DriveResult::failure("not a hexadecimal digit in the token");
        // Two digits make one byte, high digit first: "a5" gives 10 × 16 + 5 = 165.
        token.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    Application::sharedApplication().receiveDeviceToken(token);
    foundation::RunLoop::main().runPending();
    return DriveResult::ok();
}

void DeviceDriver::apnsFail()
{
    const auto& error = Device::current().pushRegistrationError();
    // A registration error set on the device is passed on if there is one; otherwise a fixed
    // message is used.
    Application::sharedApplication().failRemoteNotificationRegistration(
        error.value_or("remote notifications are not available on this device"));
    foundation::RunLoop::main().runPending();
}

DriveResult DeviceDriver::remoteNotification(std::string_view json)
{
    const auto userInfo = foundation::JsonReader::parse(json);
    // Only a JSON object is accepted as userInfo; an array, a single value or unparseable text
    // fails.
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

bool DeviceDriver::settle(double timeoutSeconds, RunningAnimations animations)
{
    // A wall-clock deadline bounds real waiting, while clockBudget bounds how much loop time the
    // animation steps may use.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    const auto secondsLeft = [&] { return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count(); };
    auto& loop = foundation::RunLoop::main();
    // Waits for the other threads to go idle, then runs whatever is already due on the main loop
    // without moving time on.
    bool idle = foundation::Thread::waitForIdle(timeoutSeconds);
    loop.runFor(0);
    // Running animations end too, each followed by what its end started: a screen still sliding in or away takes
    // taps meant for the one below. The clock's budget bounds it on the virtual clock, where time costs nothing.
    double clockBudget = timeoutSeconds;
    // Animations are waited out only with LetEnd; with any other choice, settle returns after the
    // first idle check.
    while (idle && animations == RunningAnimations::LetEnd && View::animationTimeLeft() > 0) {
        // Worked example: with 0.3 s of animation left and a 10 s timeout, the loop runs 0.3 s and
        // the budget drops to 9.7. The loop repeats if the end of that animation starts another.
        const double step = std::min(View::animationTimeLeft(), clockBudget);
        // If the clock budget or the wall time runs out while animations are still running, settle
        // fails.
        if (step <= 0 || secondsLeft() <= 0)
            return false;
        loop.runFor(step);
        clockBudget -= step;
        idle = foundation::Thread::waitForIdle(std::max(0.0, secondsLeft()));
        loop.runFor(0);
    }
    return idle;
}

DriveResult DeviceDriver::waitFor(std::string_view text, double seconds)
{
    // Shown means a finger could reach it, by the rule tap-text chooses by, so that a tap on it may follow.
    bool seen = false;
    const auto reachable = [&] {
        // Text shown in a visible alert's title, message or buttons also counts as shown.
        return findReachable([text](const View& view) { return textMatch(view, text); }, seen).has_value() || alertShows(text);
    };
    if (foundation::RunLoop::main().runUntil(reachable, seconds))
        return DriveResult::ok();
    const std::string within = " within " + ViewTreeDump::formatNumber(seconds) + " s";
    // seen is kept from the last check, which tells a covered match apart from no match at all.
    if (seen)
        return DriveResult::failure(jsonQuoted(text) + " stayed under another view that takes the touches" + within);
    return DriveResult::failure("nothing showed " + jsonQuoted(text) + within);
}

std::string DeviceDriver::tree(HiddenViews hidden)
{
    auto window = keyWindow();
    // With no key window, the tree is the JSON literal null.
    if (!window)
        return "null";
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    return ViewTreeDump::json(*window, hidden, alerts());
}

std::string DeviceDriver::screen()
{
    auto window = keyWindow();
    if (!window)
        return {};
    window->layoutIfNeeded();
    WebView::updateWebViewsIn(*window);
    return ViewTreeDump::outline(*window, alerts());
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
        // Each alert is written by hand as kind, title, message, buttons and tag. Example:
        // {"kind":"alert","title":"Delete?","message":"Sure","buttons":["OK","Cancel"],"tag":0}.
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
    // A button that presents or dismisses a screen does nothing while another presentation moves.
    if (auto settled = waitForPresentations(); !settled)
        return settled;
    auto front = AlertPresenter::frontmost();
    if (!front)
        return DriveResult::failure("no alert or action sheet is shown");
    const auto& buttons = front->buttonTitles();
    // The first button with exactly that title is tapped, by its index in buttonTitles.
    auto button = std::find(buttons.begin(), buttons.end(), title);
    if (button == buttons.end())
        return DriveResult::failure("the front-most alert has no button " + jsonQuoted(title));
    front->tapButtonAtIndex(static_cast<int>(button - buttons.begin()));
    return DriveResult::ok();
}

std::string DeviceDriver::openedJson()
{
    std::string out = "[";
    const auto& urls = Application::sharedApplication().openedURLs();
    // The URLs the app asked to open, in the order the application lists them, each quoted as a
    // JSON string.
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
    // Other, and any value the switch does not name, reads as "other".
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
        // Each person becomes a first name, a last name, and lists of phones and emails as {label,
        // value} pairs.
        people.push_back(foundation::Dictionary { { "firstName", person.firstName }, { "lastName", person.lastName },
            { "phones", labeled(person.phones) }, { "emails", labeled(person.emails) } });
    }
    return foundation::toJson(foundation::Value(std::move(people)));
}

namespace {

// "<29,742 bytes>": a stored picture would otherwise fill a screen with Base64.
std::string dataSize(std::size_t size)
{
    std::string digits = std::to_string(size);
    // Inserts a comma every three digits from the right: 29742 becomes "29,742" and 1234567
    // becomes "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return "<" + digits + " bytes>";
}

// Replaces data values with their size text at any depth, inside arrays and dictionaries too. All
// other values pass through unchanged.
foundation::Value withDataSizes(const foundation::Value& value)
{
    if (const auto* data = value.data())
        return foundation::Value(dataSize(data->size()));
    if (const auto* array = value.array()) {
        foundation::Array shown;
        for (const auto& item : *array)
            shown.push_back(withDataSizes(item));
        return foundation::Value(std::move(shown));
    }
    if (const auto* dictionary = value.dictionary()) {
        foundation::Dictionary shown;
        for (const auto& [key, item] : *dictionary)
            shown.set(key, withDataSizes(item));
        return foundation::Value(std::move(shown));
    }
    return value;
}

}

std::string DeviceDriver::defaultsJson()
{
    return foundation::toJson(withDataSizes(foundation::UserDefaults::standard().dictionaryRepresentation()));
}

std::string DeviceDriver::pasteboardJson()
{
    const auto& pasteboard = ui::Pasteboard::generalPasteboard();
    foundation::Dictionary copied;
    // Only what the pasteboard holds is written, so an empty pasteboard gives an empty object.
    if (pasteboard.string())
        copied.set("string", foundation::Value(*pasteboard.string()));
    if (pasteboard.URL())
        copied.set("url", foundation::Value(*pasteboard.URL()));
    return foundation::toJson(foundation::Value(std::move(copied)));
}

}
