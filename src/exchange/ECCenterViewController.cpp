/*
 * Composes and sends a post. The screen has a text view, an emoji pager that slides up from below
 * the screen, a one-row table of picked pictures with an add button, and a header send button.
 * Sending runs in steps: show() raises the busy overlay on touch-down, then publicpostdata uploads
 * each kept picture as multipart form data and collects the returned addresses. postallinfo then
 * starts location updates with a timeout. m_waitingForFix lets only the first of the fix and the
 * timeout act; a fix posts the text, the picture tags and the coordinates as a form. Results come
 * back through tagged alerts whose buttons close the composer or send again.
 */
#include "exchange/ECCenterViewController.h"

#include "app/AppDelegate.h"
#include "app/RequestDeadline.h"
#include "app/RequestTimeout.h"
#include "app/ScreenSupport.h"
#include "exchange/Activityview.h"
#include "navigation/HeaderBackButton.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpHeaders.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using foundation::describe;
using graphics::Color;

namespace {

// Used both in the multipart body and in its Content-Type header; the two must match.
constexpr const char* boundary = "AaB03x";

// The emoji pager's frame uses this: its y is this height when lowered and 216 less when raised.
double screenHeight() { return ui::isFourInch() ? 568 : 480; }

// With the default tag of 0 and no delegate, nothing handles the alert's answer.
void alert(const std::string& message, const std::string& button, int tag = 0,
    std::weak_ptr<ui::AlertViewDelegate> delegate = {}, std::vector<std::string> others = {})
{
    auto view = ui::AlertView::create("温馨提示", message, std::move(delegate), button, std::move(others));
    view->setTag(tag);
    view->show();
}

// The upload reply with its first "_s" taken out: the full-size picture beside the thumbnail.
std::string fullSizeAddress(std::string address)
{
    // "x/a_s.jpg" becomes "x/a.jpg". Only the first "_s" is removed, and an address without one
    // stays as it is.
    if (auto at = address.find("_s"); at != std::string::npos)
        address.erase(at, 2);
    return address;
}

std::string sixDecimals(double value)
{
    // Coordinates go into the form with six decimals.
    return foundation::formatFixed(value, 6);
}

}

ECCenterViewController::ECCenterViewController(CreateKey key)
    : ViewController(key)
{
}

ECCenterViewController::~ECCenterViewController()
{
    // Cancels the pending location timeout for this object and stops any location updates still
    // running.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
}

std::shared_ptr<ECCenterViewController> ECCenterViewController::create() { return make<ECCenterViewController>(); }

const std::vector<std::string>& ECCenterViewController::symbolArray()
{
    // Indexed by the tag that a FacialView passes to selectedFacialView; a tag outside the table
    // is ignored there.
    static const std::vector<std::string> symbols = {
        "😄", "😊", "😃", "☺", "😉", "😍", "😘", "😚", "😳", "😌",
        "😁", "😜", "😝", "😒", "😏", "😓", "😔", "😞", "😖", "😥",
        "😰", "😨", "😣", "😢", "😭", "😂", "😲", "😱", "😠", "😡",
        "😪", "😷", "👿", "👽", "💛", "💙", "💜", "💗", "💚", "❤",
        "💔", "💓", "💘", "✨", "🌟", "💢", "❕", "❔", "💤", "💨",
        "💦", "🎶", "🎵", "🔥", "💩", "👍", "👎", "👌", "👊", "✊",
        "✌", "👋", "✋", "👐", "👆", "👇", "👉", "👈", "🙌", "🙏",
        "☝", "👏", "💪", "🚶", "🏃", "👫", "💃", "👯", "🙆", "🙅",
        "💁", "🙇", "💏", "💑", "💆", "💇", "💅", "👦", "👧", "👩",
        "👨", "👶", "👵", "👴", "👱", "👲", "👳", "👷", "👮", "👼",
        "👸", "💂", "💀", "👣", "💋", "👄", "👂", "👀", "👃",
    };
    return symbols;
}

std::string ECCenterViewController::encodeToPercentEscapeString(const std::string& text)
{
    return foundation::percentEscapeFormValue(text);
}

double ECCenterViewController::pictureRowHeight(std::size_t count)
{
    // Leaves room for the pictures plus the add button, four to a 70-point row, with a 20-point
    // margin. 0 to 3 pictures give 70 × 1 + 20 = 90; 4 give ceil(5/4) = 2 rows, so 160.
    return 70 * std::ceil((static_cast<double>(count) + 1) / 4) + 20;
}

void ECCenterViewController::loadView()
{
    // The root is a control, so a tap on empty space calls www, which lowers the keyboard and the
    // pager.
    auto root = ui::Control::create(ui::Device::current().applicationFrame());
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    // Held weakly so the view's handler does not keep its controller alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    root->addTarget([weak](ui::Control&) {
        if (auto composer = app::self<ECCenterViewController>(weak))
            composer->www();
    }, ui::ControlEvent::TouchUpInside);
    setView(root);
}

void ECCenterViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto me = std::static_pointer_cast<ECCenterViewController>(shared_from_this());
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto& root = *view();
    root.setBackgroundColor(Color(229.0 / 256, 229.0 / 256, 229.0 / 256, 1.0));
    bool newIOS = ui::isNewIOS();
    double headerHeight = newIOS ? 55 : 35;

    auto header = ui::View::create({ 0, 0, 320, headerHeight });
    auto backdrop = ui::ImageView::create({ 0, 0, 320, headerHeight });
    backdrop->setImage(graphics::Image::named("back.png"));
    header->addSubview(backdrop);
    HeaderBackButton::add(*header, newIOS ? 20 : 0)
        ->addTarget(weak_from_this(), &ECCenterViewController::goBackView, ui::ControlEvent::TouchUpInside);
    auto logo = ui::ImageView::create(graphics::Image::named("logo.png"));
    // The logo is centred in the header and lowered 10 points on a new system.
    logo->setCenter({ header->center().x, header->center().y + (newIOS ? 10 : 0) });
    header->addSubview(logo);
    auto send = ui::Button::create({ 280, 0, 40, 35 });
    send->setImage(graphics::Image::named("send.png"), ui::ControlState::Normal);
    // Sending uses two events. Touch-down raises the overlay through show(), and touch-up inside
    // runs publicpostdata, so the overlay is already up when the blocking uploads start.
    send->addTarget(weak_from_this(), &ECCenterViewController::show, ui::ControlEvent::TouchDown);
    send->addTarget(weak_from_this(), &ECCenterViewController::publicpostdata, ui::ControlEvent::TouchUpInside);
    header->addSubview(send);
    root.addSubview(header);

    auto separator = ui::ImageView::create({ 0, 35, 320, 2 });
    separator->setImage(graphics::Image::named("xwej_sjb.png"));
    root.addSubview(separator);

    Color grey(187.0 / 256, 187.0 / 256, 187.0 / 256, 1);
    auto editor = ui::View::create({ 10, 55, 300, 130 });
    editor->setBackgroundColor(Color::white());
    editor->layer().setCornerRadius(8);
    editor->layer().setBorderWidth(1.5);
    editor->layer().setBorderColor(grey);
    auto text = ui::TextView::create({ 0, 10, 300, 70 });
    text->setBackgroundColor(Color::clear());
    text->layer().setCornerRadius(5);
    text->setClipsToBounds(true);
    text->setDelegate(me);
    editor->addSubview(text);
    m_textview = text;
    auto emoji = ui::Button::create({ 20, 85, 30, 30 }, ui::ButtonType::RoundedRect);
    emoji->setBackgroundImage(graphics::Image::named("emoji.png"), ui::ControlState::Normal);
    emoji->addTarget(weak_from_this(), &ECCenterViewController::emjio, ui::ControlEvent::TouchUpInside);
    editor->addSubview(emoji);
    m_emojiBtn = emoji;
    root.addSubview(editor);

    auto table = ui::TableView::create({ 10, 200, 300, 90 }, ui::TableViewStyle::Plain);
    table->setBackgroundColor(Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setScrollEnabled(false);
    table->setDataSource(me);
    table->setDelegate(me);
    root.addSubview(table);
    m_aTableView = table;
    // The controller keeps this panel; cellForRowAtIndexPath moves it into each new cell and
    // redraws its contents.
    m_Cellview = ui::View::create({ 0, 0, 300, 90 });
    m_Cellview->setBackgroundColor(Color::white());
    m_Cellview->layer().setCornerRadius(8);
    m_Cellview->layer().setBorderWidth(1.5);
    m_Cellview->layer().setBorderColor(grey);
    // Kept by the controller too, and placed in the panel after the last thumbnail each time the
    // row is drawn.
    m_addBtn = ui::Button::create({ 10, 20, 50, 50 });
    m_addBtn->setBackgroundImage(graphics::Image::named("add.png"), ui::ControlState::Normal);
    m_addBtn->addTarget(weak_from_this(), &ECCenterViewController::addImage, ui::ControlEvent::TouchUpInside);

    // Starts just below the screen; its four 320-point pages lie side by side in a 1280-point
    // content width.
    auto pager = ui::ScrollView::create({ 0, screenHeight(), 320, 216 });
    pager->setBackgroundColor(Color::white());
    pager->setPagingEnabled(true);
    pager->setContentSize({ 1280, 216 });
    // Each page shows the symbols for its page index, and taps come back through
    // selectedFacialView.
    for (int page = 0; page < 4; ++page) {
        auto facial = FacialView::create({ 320.0 * page, 0, 315, 175 });
        facial->loadFacialView(page, { 45, 45 });
        facial->setDelegate(me);
        pager->addSubview(facial);
    }
    root.addSubview(pager);
    m_scrollView = pager;

    // Created once and reused for both the library and the camera.
    m_imgPicker = kits::ImagePicker::create();
    m_imgPicker->setDelegate(me);
    // Screen-sized, so that nothing of the composer (the send button included) takes a tap while it shows.
    auto activity = Activityview::create(ui::Device::current().mainScreenBounds());
    // Hidden until show() raises it for a send.
    activity->setHidden(true);
    root.addSubview(activity);
    m_Activity = activity;

    root.addGestureRecognizer(ui::PanGestureRecognizer::create());
    // The keyboard opens with the composer.
    text->becomeFirstResponder();
}

void ECCenterViewController::movePager(bool raised, bool animated)
{
    auto pager = m_scrollView.lock();
    if (!pager)
        return;
    // On a 480-point screen, raised gives y = 480 − 216 = 264 and lowered gives y = 480, just off
    // the screen.
    graphics::Rect frame { 0, screenHeight() - (raised ? 216 : 0), 320, 216 };
    if (!animated) {
        pager->setFrame(frame);
        return;
    }
    std::weak_ptr<ui::ScrollView> weak = pager;
    // The animation holds the pager weakly and moves it only if it still exists.
    ui::View::animate(0.3, [weak, frame] {
        if (auto view = weak.lock())
            view->setFrame(frame);
    });
}

void ECCenterViewController::lowerInput()
{
    if (auto text = m_textview.lock())
        text->resignFirstResponder();
    movePager(false, true);
}

void ECCenterViewController::www() { lowerInput(); }

void ECCenterViewController::goBackView()
{
    lowerInput();
    close();
}

void ECCenterViewController::close()
{
    // Keeps the controller alive while dismissing drops the reference that held it.
    auto protector = shared_from_this();
    dismissViewControllerAnimated(true);
    // Shows the tab bar again as the composer goes.
    if (auto tabs = varexTabBarController(*this))
        tabs->hidesTabBar(false, true);
}

void ECCenterViewController::emjio()
{
    auto text = m_textview.lock();
    auto button = m_emojiBtn.lock();
    if (!text || !button)
        return;
    // m_a records the input mode: 0 is the keyboard with the emoji icon, and 1 is the raised pager
    // with the keyboard icon.
    if (m_a == 0) {
        text->resignFirstResponder();
        button->setBackgroundImage(graphics::Image::named("key.png"), ui::ControlState::Normal);
        m_a = 1;
        movePager(true, true);
    } else {
        text->becomeFirstResponder();
        button->setBackgroundImage(graphics::Image::named("emoji.png"), ui::ControlState::Normal);
        m_a = 0;
        movePager(false, true);
    }
}

bool ECCenterViewController::textViewShouldBeginEditing(ui::TextView&)
{
    // A tap into the text returns to keyboard mode and drops the pager at once, without animation.
    if (auto button = m_emojiBtn.lock())
        button->setBackgroundImage(graphics::Image::named("emoji.png"), ui::ControlState::Normal);
    m_a = 0;
    movePager(false, false);
    return true;
}

bool ECCenterViewController::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange, const std::string& text)
{
    // The return key ends editing; returning true lets the newline go into the text as well.
    if (text == "\n")
        textView.resignFirstResponder();
    return true;
}

void ECCenterViewController::selectedFacialView(int tag)
{
    const auto& symbols = symbolArray();
    auto text = m_textview.lock();
    if (!text || tag < 0 || static_cast<std::size_t>(tag) >= symbols.size())
        return;
    // The symbol is appended to the end of the text, whatever the cursor position.
    text->setText(text->text() + symbols[static_cast<std::size_t>(tag)]);
}

void ECCenterViewController::addImage()
{
    lowerInput();
    std::string version;
    // The limit comes from the "Version" of the first navigation entry, read as an empty string
    // when it is missing.
    if (auto delegate = AppDelegate::shared(); delegate && !delegate->bartitle().empty())
        version = delegate->bartitle().front()["Version"].textOr("");
    // Version "2" allows one picture and version "3" allows eight; any other version adds no
    // picture and shows nothing.
    if (version == "2") {
        if (m_PhotosArray.size() == 1) {
            alert("最多只能添加1张图片", "确定");
            return;
        }
    } else if (version == "3") {
        if (m_PhotosArray.size() >= 8) {
            alert("最多只能添加8张图片", "确定");
            return;
        }
    } else {
        return;
    }
    // The sheet answers through clickedButtonAtIndex(ActionSheet): index 0 is the album and index
    // 1 the camera.
    auto sheet = ui::ActionSheet::create("", std::static_pointer_cast<ECCenterViewController>(shared_from_this()), "取消",
        std::nullopt, { "从相册添加", "拍照添加" });
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackOpaque);
    auto window = ui::Application::sharedApplication().keyWindow();
    sheet->showInView(window.get());
}

void ECCenterViewController::clickedButtonAtIndex(ui::ActionSheet&, int index)
{
    using Source = kits::ImagePickerSourceType;
    std::optional<Source> source;
    if (index == 0 && kits::ImagePicker::isSourceTypeAvailable(Source::PhotoLibrary))
        source = Source::PhotoLibrary;
    else if (index == 1 && kits::ImagePicker::isSourceTypeAvailable(Source::Camera))
        source = Source::Camera;
    // A source that is not available on the device opens nothing.
    if (!source)
        return;
    m_imgPicker->setSourceType(*source);
    presentViewController(m_imgPicker, true);
}

void ECCenterViewController::didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const foundation::Value&,
    const kits::PickedMedia& media)
{
    auto protector = shared_from_this();
    // The picker goes away before the picture is checked, whatever the outcome.
    picker.dismissViewControllerAnimated(true);
    if (!media.original)
        return;
    // The size check uses a quality 1.0 JPEG written to "imgdata" in the documents folder, which
    // each pick overwrites.
    auto full = media.original->encodeJpeg(1.0);
    auto file = foundation::Sandbox::documents() / "imgdata";
    if (!full || !foundation::Sandbox::writeFileAtomically(file, *full))
        return;
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error)
        return;
    // A picture at or above maximumPictureBytes is refused with an alert and is not kept.
    if (size >= maximumPictureBytes) {
        alert("图片最大不能超过5M,请重新选择", "确定");
        return;
    }
    // What is kept and uploaded is a separate quality 0.0 encoding, not the file that was checked.
    if (auto kept = media.original->encodeJpeg(0.0)) {
        m_PhotosArray.push_back(std::move(*kept));
        reloadPictures();
    }
}

void ECCenterViewController::reloadPictures()
{
    m_height = static_cast<int>(pictureRowHeight(m_PhotosArray.size()));
    if (auto table = m_aTableView.lock()) {
        // The table grows with the row: with five pictures, m_height is 160 and the frame becomes
        // 300 by 160.
        table->setFrame({ 10, 200, 300, static_cast<double>(m_height) });
        table->reloadData();
    }
}

int ECCenterViewController::numberOfRowsInSection(ui::TableView&, int) { return 1; }

double ECCenterViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return pictureRowHeight(m_PhotosArray.size());
}

std::shared_ptr<ui::TableViewCell> ECCenterViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // A new cell on every call; the shared panel is taken from any earlier cell and moved into
    // this one.
    auto cell = ui::TableViewCell::create();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    double rowHeight = pictureRowHeight(m_PhotosArray.size());
    // The panel is detached and emptied first, so no earlier thumbnails or button stay behind.
    m_Cellview->removeFromSuperview();
    auto shown = m_Cellview->subviews();
    for (const auto& subview : shown)
        subview->removeFromSuperview();
    m_Cellview->setFrame({ 0, 0, 300, rowHeight });
    std::size_t count = m_PhotosArray.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Picture i sits in column i % 4 and row i / 4, 70 points apart: i = 5 lies at x 90, y 90.
        auto thumbnail = ui::ImageView::create({ 20 + 70.0 * static_cast<double>(i % 4), 20 + 70.0 * static_cast<double>(i / 4), 50, 50 });
        if (auto image = graphics::Image::decodeJpeg(m_PhotosArray[i]))
            thumbnail->setImage(std::make_shared<graphics::Image>(std::move(*image)));
        m_Cellview->addSubview(thumbnail);
    }
    // The add button takes the next free slot: with 4 pictures it goes to (20, 90). With none it
    // sits at x 10 instead of 20.
    if (count == 0)
        m_addBtn->setFrame({ 10, 20, 50, 50 });
    else
        m_addBtn->setFrame({ 20 + 70.0 * static_cast<double>(count % 4), 20 + 70.0 * static_cast<double>(count / 4), 50, 50 });
    m_Cellview->addSubview(m_addBtn);
    cell->contentView()->addSubview(m_Cellview);
    return cell;
}

void ECCenterViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { lowerInput(); }

std::string ECCenterViewController::trimmedText() const
{
    auto text = m_textview.lock();
    return text ? foundation::trimWhitespaceAndNewlines(text->text()) : std::string();
}

void ECCenterViewController::show()
{
    // While a fix is awaited a touch shows nothing, because publicpostdata will ignore the send
    // too.
    if (m_waitingForFix)
        return;
    lowerInput();
    // With empty text the overlay is not raised; publicpostdata then shows the alert asking for
    // content.
    if (trimmedText().empty())
        return;
    if (auto activity = m_Activity.lock()) {
        activity->InfoLabel()->setText("照片正上传中......");
        activity->setHidden(false);
    }
}

void ECCenterViewController::hideActivity()
{
    if (auto activity = m_Activity.lock())
        activity->setHidden(true);
}

void ECCenterViewController::publicpostdata()
{
    auto protector = shared_from_this();
    // A send under way waits for its fix; a second one would upload every picture again.
    if (m_waitingForFix)
        return;
    if (trimmedText().empty()) {
        // Hidden here in case show() raised it on touch-down.
        hideActivity();
        alert("请输入内容", "知道了");
        return;
    }
    // Every kept picture goes up anew, within one limit for them all; a picture that does not go up stops the send,
    // since a post without it would tell the user it went.
    m_uploadArray.clear();
    // One deadline covers all the pictures. Each upload gets pictureUploadSeconds at most, and
    // never more than the time still left.
    const auto deadline = RequestDeadline::standard();
    for (const auto& picture : m_PhotosArray) {
        // On the first failure the addresses gathered so far are dropped. The retry alert's second
        // button runs publicpostdata again, which uploads every picture anew.
        if (!uploadImage(picture, std::min(pictureUploadSeconds, deadline.remaining()))) {
            m_uploadArray.clear();
            hideActivity();
            alert("上传失败，请重新上传", "取消上传", retryAlertTag, std::static_pointer_cast<ECCenterViewController>(shared_from_this()),
                { "重新上传" });
            return;
        }
    }
    if (auto activity = m_Activity.lock())
        activity->InfoLabel()->setText("正上传数据......");
    // The text post waits for a location fix, which postallinfo starts.
    postallinfo();
}

std::string ECCenterViewController::uploadAddress() const
{
    // The upload address comes from the "exchangeuploadaddress" setting followed by a fixed path.
    return describe(app::settings()["exchangeuploadaddress"]) + "/163/ExchangeCenter.aspx";
}

bool ECCenterViewController::uploadImage(const foundation::Data& picture, double timeout)
{
    std::string dash = std::string("--") + boundary;
    // Two form parts, "op" with the value img and "pic" with the picture bytes, each opened by the
    // boundary line; the body ends with the boundary followed by "--".
    std::string body = dash + "\r\n" + "Content-Disposition: form-data; name=\"op\"\r\n\r\n" + "img\r\n" + dash + "\r\n"
        + "Content-Disposition: form-data; name=\"pic\"; filename=\"vexon.png\"\r\n" + "Content-Type: image/png\r\n\r\n";
    body.append(picture.begin(), picture.end());
    body += "\r\n" + dash + "--";
    net::HttpHeaders headers {
        { "Content-Type", std::string("multipart/form-data; boundary=") + boundary },
        { "Content-Length", std::to_string(body.size()) },
        { "User-Agent", ui::WebView::defaultUserAgent() },
    };
    auto result = net::HttpClient().post(uploadAddress(), std::move(headers), std::move(body), timeout);
    // A picture without an address in reply has nothing the post could show; an error page is no address.
    if (!result.ok() || !result.response().isSuccessful() || result.response().body().empty())
        return false;
    // The reply body is kept verbatim as the picture's address, in picture order.
    m_uploadArray.push_back(result.response().body());
    return true;
}

void ECCenterViewController::postallinfo()
{
    // Each send makes a new manager, replacing any earlier one.
    m_locationManager = kits::LocationManager::create();
    m_locationManager->setDesiredAccuracy(kits::LocationManager::bestAccuracy);
    m_locationManager->setDistanceFilter(1.0);
    m_locationManager->setDelegate(std::static_pointer_cast<ECCenterViewController>(shared_from_this()));
    // Set before updates start, so that a fix arriving at once is taken.
    m_waitingForFix = true;
    m_locationManager->startUpdatingLocation();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Any earlier timeout is cancelled before a new one is scheduled locationWait seconds ahead.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
    foundation::RunLoop::main().performAfterDelay(this, locationWait, [weak] {
        if (auto composer = app::self<ECCenterViewController>(weak))
            composer->locationTimedOut();
    });
}

void ECCenterViewController::locationTimedOut()
{
    // The timeout does nothing if a fix already arrived.
    if (!m_waitingForFix)
        return;
    m_waitingForFix = false;
    if (m_locationManager)
        m_locationManager->stopUpdatingLocation();
    // The uploaded addresses are dropped, so the next send uploads the pictures again.
    m_uploadArray.clear();
    hideActivity();
    alert("无法获取位置信息", "知道了");
}

void ECCenterViewController::didUpdateToLocation(kits::LocationManager& manager, const ui::LocationFix& location)
{
    auto protector = shared_from_this();
    // Updates stop at the first fix; a fix that arrives after the flag was cleared does nothing
    // more.
    manager.stopUpdatingLocation();
    if (!m_waitingForFix)
        return;
    m_waitingForFix = false;
    // The fix won, so the pending timeout is cancelled.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);

    std::string tags;
    for (const auto& address : m_uploadArray)
        tags += "<img src=\"" + address + "\" data-src=\"" + fullSizeAddress(address) + "\" />";
    m_uploadArray.clear();
    auto text = m_textview.lock();
    std::string content = text ? text->text() : std::string();
    // The tags follow a line break, and only when there were pictures.
    if (!tags.empty())
        content += "<br/>" + tags;

    auto encode = &ECCenterViewController::encodeToPercentEscapeString;
    // The form carries op (m_selftype), the app id and the block id; replayid is added only when
    // op is "replay".
    std::string body = "op=" + m_selftype + "&appid=" + encode(describe(app::settings()["appsid"])) + "&bid=" + encode(m_bid);
    if (m_selftype == "replay")
        body += "&replayid=" + encode(m_selfid);
    body += "&content=" + encode(content) + "&lat=" + sixDecimals(location.longitude) + "&lon=" + sixDecimals(location.latitude);
    net::HttpHeaders headers {
        { "Content-Type", "application/x-www-form-urlencoded" },
        { "Content-Length", std::to_string(body.size()) },
        { "User-Agent", ui::WebView::defaultUserAgent() },
    };
    // A blocking post bounded by the standard timeout. A failed request gives an empty reply,
    // which matches none of the branches below, so only the overlay goes.
    auto result = net::HttpClient().post(uploadAddress(), std::move(headers), std::move(body), RequestTimeout::standard());
    std::string reply = result.ok() ? result.response().body() : std::string();
    hideActivity();

    auto me = std::static_pointer_cast<ECCenterViewController>(shared_from_this());
    auto delegate = AppDelegate::shared();
    // "0" records back type "yes" and shows the success alert; "1" records "no" and offers a
    // retry; "-1" shows a plain failure alert.
    if (reply == "0") {
        if (delegate)
            delegate->setBackType("yes");
        alert("您已成功上传数据", "知道了", successAlertTag, me);
    } else if (reply == "1") {
        if (delegate)
            delegate->setBackType("no");
        alert("上传失败，请重新上传", "取消上传", retryAlertTag, me, { "重新上传" });
    } else if (reply == "-1") {
        alert("上传失败", "知道了");
    }
}

void ECCenterViewController::clickedButtonAtIndex(ui::AlertView& alertView, int index)
{
    // Any button of the success alert closes the composer. Only the second button of the retry
    // alert, index 1, sends again.
    if (alertView.tag() == successAlertTag)
        close();
    else if (alertView.tag() == retryAlertTag && index == 1)
        publicpostdata();
}
