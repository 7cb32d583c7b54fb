#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Forward.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/ViewTreeDump.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Window;
}

namespace driver {

// The outcome of a driving step: empty error means it worked.
struct DriveResult {
    std::string error;

    explicit operator bool() const { return error.empty(); }
    static DriveResult ok() { return {}; }
    static DriveResult failure(std::string message) { return { std::move(message) }; }
};

// What settle does with the view animations running when the background work is done.
enum class RunningAnimations { LetEnd, Leave };

// Drives the device as a user would, on the key window: taps, drags, typing, waiting, and what the screen shows.
// The device shell's commands and the test harness share it. A view is visible when it and everything above it
// is shown (not hidden, alpha at least 0.01) and some of it lies inside the window and its clipping ancestors;
// the front-most is the last in drawing order. Main thread only; steps that wait run the main run loop.
class DeviceDriver {
public:
    static std::shared_ptr<ui::Window> keyWindow();

    static DriveResult tap(graphics::Point point);
    // Taps the centre of the visible part (or of one of its halves) of the front-most visible view showing `text` /
    // having `tag` that a finger there would reach (nothing that takes touches lies over it there, and no alert or
    // action sheet is up); the view and the point come from one reading of the screen.
    static DriveResult tapText(std::string_view text);
    static DriveResult tapTag(int tag);
    static DriveResult drag(graphics::Point from, graphics::Point to, double seconds = 0.3);
    static DriveResult longPress(graphics::Point point, double seconds);
    // Types each character into the first responder, which must take key input.
    static DriveResult type(std::string_view text);
    // A finger pulling the rows of the front-most pull-to-refresh table down (refresh) or up (load more).
    static DriveResult pullDown();
    static DriveResult pullUp();
    // The value of `script` in the front-most visible web view, as the web view gives it as text.
    static DriveResult webEval(std::string_view script, std::string& value);
    // Runs the main run loop until the front-most visible web view has no load under way.
    static DriveResult webWaitLoad(double seconds = 10);
    // Scrolls the front-most table the least distance that shows row `row` of its first section whole.
    static DriveResult scrollTo(int row);
    // The picker and reader steps, and alertTap, first wait (bounded) until no presented screen slides in or away,
    // since a presenter in motion ignores the next presentation or dismissal; they fail naming what still moves.
    // Answers the image picker on screen with a picture file (PNG or JPEG), or cancels it.
    static DriveResult pickImage(const std::string& imageFile);
    static DriveResult pickCancel();
    // Shows a picture file (PNG or JPEG) to the code reader on screen, whose delegate hears of a code found in it
    // (a picture without one changes nothing), or cancels the reader.
    static DriveResult scanImage(const std::string& imageFile);
    static DriveResult scanCancel();
    // Turns the phone; the interface follows when its front-most screen accepts, and the turn is over on return.
    static void rotate(ui::DeviceOrientation orientation);
    // Where the location service finds the phone from now on; nullopt: it finds it no more.
    static void setLocation(std::optional<ui::LocationFix> fix);
    // The system's low-memory warning.
    static void memoryWarning();
    // The push service registers the running push client / delivers a message to it (payload as sent, JSON or not).
    static DriveResult pushRegister(const std::string& clientId);
    static DriveResult pushMessage(const std::string& messageId, const std::string& payload);
    // The system's answer to the push registration: a token in hexadecimal digits, or a failure.
    static DriveResult apnsToken(std::string_view hex);
    static void apnsFail();
    // A remote notification (a JSON object) reaching the running application.
    static DriveResult remoteNotification(std::string_view json);
    // The application leaves for the background / comes back to the front.
    static void background();
    static void foreground();

    // Runs the main run loop for `seconds` of its clock.
    static void wait(double seconds);
    // Waits (real time, bounded) for background threads and the main queue and runs what is due now; then, unless
    // told to leave them, lets the running view animations end (the run loop's clock, bounded by the same seconds)
    // with the work their ends start.
    static bool settle(double timeoutSeconds = 10, RunningAnimations animations = RunningAnimations::LetEnd);
    // Runs the main run loop until a view showing `text` is one a finger could reach, as tapText chooses, or an
    // alert on screen shows it.
    static DriveResult waitFor(std::string_view text, double seconds = 7);

    // The front-most visible view whose text, title or placeholder is `text`; failing any, one whose text or
    // title contains it.
    static ui::View* findView(std::string_view text);
    static ui::View* findViewWithTag(int tag);
    // Every visible view of that class (most derived name), in drawing order.
    static std::vector<ui::View*> findViewsOfClass(std::string_view className);
    // The part of `view` the window shows, in window coordinates; nullopt when nothing of it is visible.
    static std::optional<graphics::Rect> visibleRect(const ui::View& view);

    static std::string tree(ui::HiddenViews hidden = ui::HiddenViews::Omit);
    static std::string screen();
    static std::vector<ui::AlertSnapshot> alerts();
    // [{"kind":"alert"|"actionSheet","title","message","buttons":[...],"tag"}, ...], front-most last.
    static std::string alertsJson();
    static DriveResult alertTap(std::string_view title);
    // The addresses the application asked to open, as a JSON array.
    static std::string openedJson();
    // JSON array of the address book's contacts: firstName, lastName, phones and emails as label and value.
    static std::string contactsJson();
    // The user defaults as a JSON object.
    static std::string defaultsJson();
    // The pasteboard as a JSON object: "string" (its text) and "url" (the address copied beside it) when set.
    static std::string pasteboardJson();
};

}
