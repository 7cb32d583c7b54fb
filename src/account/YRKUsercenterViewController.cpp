/*
 * Runs the user centre: a login form for a signed-out user and, under it, a panel with avatar,
 * nickname editor and a favourites row. viewDidLoad builds header, panel and form in that order,
 * so the form is added last and covers the panel until a successful login hides it. viewWillAppear
 * may log in by itself from the stored name and keychain password; login sends one blocking
 * request, copies the reply's fields into the user defaults and downloads the avatar. Picking an
 * avatar starts an asynchronous upload whose callbacks reach the screen only through weak
 * pointers.
 */
#include "account/YRKUsercenterViewController.h"

#include "account/YRKLoginRequest.h"
#include "account/YRKStoredPassword.h"
#include "account/registeredViewController.h"
#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "app/ScreenSupport.h"
#include "content/YRKCollectViewController.h"
#include "navigation/HeaderBackButton.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MultipartBody.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <utility>

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using ui::ControlEvent;
using ui::ControlState;

namespace {

// These two titles are both given to the sheet and compared with the tapped title in
// clickedButtonAtIndex, so they must stay the same constants.
const char* const cameraChoice = "立即拍照上传";
const char* const libraryChoice = "从手机相册选取";

foundation::UserDefaults& defaults()
{
    return foundation::UserDefaults::standard();
}

// Writes to the standard defaults without synchronising; the store follows its own writing
// schedule.
void store(const char* key, std::string text)
{
    defaults().setObject(Value(std::move(text)), key);
}

// A key with no text value reads as the empty text.
std::string storedText(const char* key)
{
    return defaults().stringForKey(key).value_or("");
}

// A value inside a query: escaped on its own so that its "&", "=", "#" or "%" cannot change the query.
std::string queryValue(const Value& value)
{
    // A null or absent value goes through describe unescaped; any other value is described and
    // then form-escaped, so "a&b" stays one parameter's value.
    return value.isNullOrAbsent() ? foundation::describe(value) : foundation::percentEscapeFormValue(foundation::describe(value));
}

graphics::ImagePtr named(const char* name)
{
    return Image::named(name);
}

Color grey(double white)
{
    return Color::fromWhite(white);
}

std::shared_ptr<ui::Label> makeLabel(const graphics::Rect& frame, std::string text)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    // No background colour, so the label shows whatever lies beneath it.
    label->setBackgroundColor(std::nullopt);
    return label;
}

}

YRKUsercenterViewController::YRKUsercenterViewController(CreateKey key)
    : ViewController(key)
{
}

YRKUsercenterViewController::~YRKUsercenterViewController()
{
    // Cancels the zero-delay hideBusyBox request that uploadFinished keys to this object, so it
    // cannot run after the controller is gone.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<YRKUsercenterViewController> YRKUsercenterViewController::create()
{
    return make<YRKUsercenterViewController>();
}

void YRKUsercenterViewController::viewDidLoad()
{
    auto& root = *view();
    root.addGestureRecognizer(ui::PanGestureRecognizer::create([](ui::GestureRecognizer&) {
        foundation::Log::write("user centre: pan");
    }));
    // Posts "removeGes" with "yes" for any listener; this screen does not wait for or read an
    // answer.
    foundation::NotificationCenter::defaultCenter().post("removeGes", Value("yes"));
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    // _flag starts ticked, in step with IsAutologin stored as "yes" below and the ticked image
    // buildUnloginView gives the box.
    _flag = true;
    root.setBackgroundColor(Color::white());

    // Each load resets loginSuccess to "no" and turns auto-login on, so the viewWillAppear that
    // follows tries to log in whenever a name and password are stored.
    store("loginSuccess", "no");
    store("IsAutologin", "yes");

    bool isNew = ui::isNewIOS();
    bool tall = ui::isFourInch();
    double headerHeight = isNew ? 55 : 35;
    double top = isNew ? 20 : 0;
    // The content area fills the screen under the header: 513 points on the taller screen, 425
    // otherwise.
    double areaHeight = tall ? 513 : 425;

    // Order matters: the form built last is added last and so lies above the signed-in panel.
    buildHeader(headerHeight, top);
    buildLoginView(headerHeight, areaHeight, tall);
    buildUnloginView(headerHeight, areaHeight);
}

void YRKUsercenterViewController::buildHeader(double headerHeight, double top)
{
    auto weak = app::weakSelf(*this);
    auto header = ui::View::create({ 0, 0, 320, headerHeight });
    auto picture = ui::ImageView::create(header->bounds());
    picture->setImage(named("back.png"));
    header->addSubview(picture);

    auto title = makeLabel({ 110, top, 100, 35 }, "用户中心");
    title->setFont(Font::named("Helvetica-Bold", 18));
    title->setTextColor(Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    header->addSubview(title);

    HeaderBackButton::add(*header, top)->addTarget(weak, &YRKUsercenterViewController::Back, ControlEvent::TouchUpInside);

    auto logout = ui::Button::create({ 270, top, 55, 35 });
    logout->setBackgroundImage(named("hong_zhu.png"), ControlState::Normal);
    logout->setTitle("注销", ControlState::Normal);
    logout->titleLabel()->setFont(Font::systemFont(14));
    // Hidden until a login succeeds; login shows it and Logout hides it again.
    logout->setHidden(true);
    logout->addTarget(weak, &YRKUsercenterViewController::Logout, ControlEvent::TouchUpInside);
    header->addSubview(logout);
    m_loginoutBtn = logout;

    view()->addSubview(header);
}

void YRKUsercenterViewController::buildLoginView(double headerHeight, double areaHeight, bool tall)
{
    auto weak = app::weakSelf(*this);
    auto loginView = ui::View::create({ 0, headerHeight, 320, areaHeight });
    loginView->setBackgroundColor(grey(0.937));

    auto panel = ui::View::create({ 0, 0, 320, 80 });
    auto avatar = ui::Button::create({ 20, 15, 60, 60 });
    avatar->setBackgroundImage(named("yhzxyi.png"), ControlState::Normal);
    avatar->addTarget(weak, &YRKUsercenterViewController::uploadimg, ControlEvent::TouchUpInside);
    panel->addSubview(avatar);

    auto name = makeLabel({ 90, 20, 200, 20 }, {});
    panel->addSubview(name);

    // The edit button and the editor share the same place: edingbuttonclick hides the button and
    // shows the editor, and an accepted nickname swaps them back.
    auto editButton = ui::Button::create({ 90, 30, 200, 50 });
    auto pencil = ui::ImageView::create({ 0, 25, 15, 15 });
    pencil->setImage(named("wcgryi.png"));
    editButton->addSubview(pencil);
    auto editText = makeLabel({ 20, 25, 270, 15 }, "完善个人资料");
    editText->setTextColor(Color::gray());
    editText->setFont(Font::systemFont(12));
    editButton->addSubview(editText);
    editButton->addTarget(weak, &YRKUsercenterViewController::edingbuttonclick, ControlEvent::TouchUpInside);
    panel->addSubview(editButton);

    auto editor = ui::View::create({ 90, 30, 220, 50 });
    editor->setHidden(true);
    auto box = ui::View::create({ 1, 23, 150, 20 });
    box->setBackgroundColor(Color::white());
    box->layer().setCornerRadius(1);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(grey(0.824));
    auto nickname = ui::TextField::create({ 1, 2, 148, 15 });
    nickname->setFont(Font::systemFont(12));
    nickname->setPlaceholder("请输入昵称");
    nickname->setDelegate(weak);
    box->addSubview(nickname);
    editor->addSubview(box);
    auto enter = ui::Button::create({ 160, 23, 40, 20 });
    enter->setBackgroundImage(named("wcgrer.png"), ControlState::Normal);
    enter->setTitle("确定", ControlState::Normal);
    enter->titleLabel()->setFont(Font::systemFont(12));
    enter->addTarget(weak, &YRKUsercenterViewController::enterbuttonclick, ControlEvent::TouchUpInside);
    editor->addSubview(enter);
    panel->addSubview(editor);
    loginView->addSubview(panel);

    // The table fills the area under the 80-point panel: 513 − 80 = 423 or 425 − 80 = 335.
    // Scrolling is off because it has a single row.
    auto table = ui::TableView::create({ 0, 80, 320, tall ? 423.0 : 335.0 }, ui::TableViewStyle::Grouped);
    table->setScrollEnabled(false);
    table->setBackgroundColor(Color::clear());
    table->setBackgroundView(nullptr);
    table->setSeparatorColor(Color::fromRGB(0.847, 0.839, 0.843));
    table->setDataSource(weak);
    table->setDelegate(weak);
    loginView->addSubview(table);

    view()->addSubview(loginView);
    m_LoginView = loginView;
    m_selfimgview = avatar;
    m_usernamelabel = name;
    m_EdingSelfinfoButton = editButton;
    m_EdingSelfinfoView = editor;
    m_Nelkfiled = nickname;
    m_datetable = table;
}

void YRKUsercenterViewController::buildUnloginView(double headerHeight, double areaHeight)
{
    auto weak = app::weakSelf(*this);
    auto form = ui::View::create({ 0, headerHeight, 320, areaHeight });
    form->setBackgroundColor(Color::white());

    auto box = ui::View::create({ 10, 20, 300, 120 });
    box->layer().setCornerRadius(5);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(grey(0.824));
    // Two one-point lines split the 120-point box into three 40-point rows: phone, password, and
    // the auto-login row.
    for (double y : { 39.5, 79.5 }) {
        auto line = ui::View::create({ 0, y, 300, 1 });
        line->setBackgroundColor(grey(0.824));
        box->addSubview(line);
    }
    box->addSubview(makeLabel({ 10, 10, 60, 20 }, "手机号:"));
    auto phoneField = ui::TextField::create({ 75, 10, 220, 20 });
    phoneField->setKeyboardType(ui::KeyboardType::NumberPad);
    phoneField->setPlaceholder("用户名");
    phoneField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    phoneField->setBorderStyle(ui::TextBorderStyle::None);
    phoneField->setDelegate(weak);
    box->addSubview(phoneField);

    box->addSubview(makeLabel({ 10, 50, 60, 20 }, "密  码:"));
    auto passwordField = ui::TextField::create({ 75, 50, 220, 20 });
    passwordField->setSecureTextEntry(true);
    passwordField->setFont(Font::systemFont(17));
    passwordField->setPlaceholder("密   码");
    passwordField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    passwordField->setBorderStyle(ui::TextBorderStyle::None);
    passwordField->setDelegate(weak);
    box->addSubview(passwordField);

    // Starts with the ticked image, matching _flag set to true and IsAutologin stored as "yes" in
    // viewDidLoad.
    auto autoLogin = ui::Button::create({ 10, 88, 22, 22 });
    autoLogin->setBackgroundImage(named("ym_shayik.png"), ControlState::Normal);
    autoLogin->addTarget(weak, &YRKUsercenterViewController::burttonclick, ControlEvent::TouchUpInside);
    box->addSubview(autoLogin);
    box->addSubview(makeLabel({ 40, 90, 80, 20 }, "自动登录"));

    auto forget = ui::Button::create({ 195, 90, 100, 22 });
    forget->setBackgroundColor(Color::white());
    forget->setTitle("忘记密码？", ControlState::Normal);
    forget->setTitleColor(Color::fromRGB(0.102, 0.627, 0.663), ControlState::Normal);
    forget->addTarget(weak, &YRKUsercenterViewController::forgetpassword, ControlEvent::TouchUpInside);
    box->addSubview(forget);
    form->addSubview(box);

    auto loginButton = ui::Button::create({ 10, 160, 300, 40 });
    loginButton->setBackgroundImage(named("dl_an.png"), ControlState::Normal);
    loginButton->setTitle("登录", ControlState::Normal);
    loginButton->setTitleColor(Color::white(), ControlState::Normal);
    // Touch down drops the keyboard first; touch up inside then sends the login.
    loginButton->addTarget(weak, &YRKUsercenterViewController::beforlogin, ControlEvent::TouchDown);
    loginButton->addTarget(weak, &YRKUsercenterViewController::login, ControlEvent::TouchUpInside);
    form->addSubview(loginButton);

    auto registerButton = ui::Button::create({ 10, 225, 300, 40 });
    registerButton->setBackgroundImage(named("dl_ant.png"), ControlState::Normal);
    registerButton->setTitle("注册", ControlState::Normal);
    registerButton->setTitleColor(Color::black(), ControlState::Normal);
    registerButton->addTarget(weak, &YRKUsercenterViewController::userregist, ControlEvent::TouchUpInside);
    form->addSubview(registerButton);

    view()->addSubview(form);
    m_UnloginView = form;
    m_UserNamefiled = phoneField;
    m_UserPasswordfiled = passwordField;
    m_IsLoginbutton = autoLogin;
}

void YRKUsercenterViewController::viewWillAppear(bool)
{
    // On a first run with no username key, both the name and the keychain password are cleared, so
    // no password is kept without a name.
    if (defaults().objectForKey("username").isAbsent()) {
        store("username", "");
        YRKStoredPassword::setPassword("");
    }
    std::string name = storedText("username");
    // Read before the view check, so a legacy clear-text password moves into the keychain on any
    // appearance.
    std::string password = YRKStoredPassword::password();
    if (!isViewLoaded())
        return;
    // Auto-login runs only when the choice is on, both name and password are stored and this
    // screen has not logged in since its last load.
    if (storedText("IsAutologin") == "yes" && !name.empty() && !password.empty() && storedText("loginSuccess") != "yes") {
        UserNamefiled()->setText(name);
        UserPasswordfiled()->setText(password);
        usernamelabel()->setText(name);
        login();
    }
    // Coming back from the picker the picked picture stays up; the stored avatar returns at the next showing.
    if (!std::exchange(m_keepsPickedPicture, false))
        showAvatarBytes();
}

// Shows the avatar bytes kept by the last login's download; missing or undecodable bytes give the
// button a null image.
void YRKUsercenterViewController::showAvatarBytes()
{
    graphics::ImagePtr picture;
    if (auto bytes = defaults().dataForKey("imgdata")) {
        if (auto decoded = Image::decode(*bytes))
            picture = std::make_shared<const Image>(std::move(*decoded));
    }
    if (auto avatar = selfimgview())
        avatar->setImage(picture, ControlState::Normal);
}

void YRKUsercenterViewController::didReceiveMemoryWarning()
{
    // The platform keeps views from iOS 6 on; a screen out of sight gives its view up itself.
    if (ui::Device::current().systemVersionNumber() < 6 || !isViewLoaded() || viewIfLoaded()->window())
        return;
    // The delayed busy-box call works on the view about to go, so it is cancelled before the view
    // is dropped.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
    setView(nullptr);
}

void YRKUsercenterViewController::touchesBegan(const ui::TouchSet&, const ui::Event&)
{
    if (isViewLoaded())
        view()->endEditing(true);
}

// Return only closes the keyboard of the field; it never sends the login.
bool YRKUsercenterViewController::textFieldShouldReturn(ui::TextField& textField)
{
    textField.resignFirstResponder();
    return true;
}

// The second argument is the password; the call blocks the calling thread until a reply arrives or
// the deadline ends.
std::optional<std::string> YRKUsercenterViewController::requstdate(const std::string& phoneNum, const std::string& two,
    const RequestDeadline& deadline)
{
    return YRKLoginRequest::send(app::settings(), phoneNum, two, deadline);
}

// No reply, or a reply that is no JSON, gives nothing.
std::optional<Value> YRKUsercenterViewController::parserjson(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return foundation::JsonReader::parse(*text);
}

void YRKUsercenterViewController::beforlogin()
{
    if (!isViewLoaded())
        return;
    UserNamefiled()->resignFirstResponder();
    UserPasswordfiled()->resignFirstResponder();
}

void YRKUsercenterViewController::login()
{
    // The form is part of the view: without it there is nothing to send.
    if (!isViewLoaded())
        return;
    // A strong reference held for the rest of the method, which blocks on two requests and may
    // show an alert.
    auto protector = shared_from_this();
    view()->endEditing(true);
    std::string phone = UserNamefiled()->text();
    std::string password = UserPasswordfiled()->text();
    // The login and the avatar download share one limit.
    const auto deadline = RequestDeadline::standard();
    auto json = parserjson(requstdate(phone, password, deadline));
    // A failed request, or a reply without an error list, leaves first absent; its Text then
    // differs from the success text and the alert below shows.
    Value first = json ? (*json)["error"][0] : Value();

    // Success is recognised only by the exact text the server puts in the first error element.
    if (first["Text"].textOr("") != "登录成功") {
        ui::AlertView::create("温馨提示", app::shownText(first["Text"]), {}, "确定")->show();
        return;
    }

    loginoutBtn()->setHidden(false);
    // The stored auto-login choice decides whether name and password are kept for the next
    // appearance; otherwise both are cleared.
    if (defaults().boolForKey("IsAutologin")) {
        store("username", phone);
        YRKStoredPassword::setPassword(password);
    } else {
        store("username", "");
        YRKStoredPassword::setPassword("");
    }
    // Each reply field is stored as its shown text, so later screens read plain strings from the
    // defaults.
    store("userid", app::shownText(first["UserID"]));
    store("userSentCost", app::shownText(first["SentCost"]));
    store("ExpressName", app::shownText(first["ExpressName"]));
    store("ExpressID", app::shownText(first["ExpressID"]));
    store("sendtime", app::shownText(first["SentTime"]));
    store("nickName", app::shownText(first["nickName"]));
    UnloginView()->setHidden(true);
    store("loginSuccess", "yes");
    usernamelabel()->setText(storedText("nickName"));

    // Every pair of single quotes is removed, so "''a.png''" becomes "a.png".
    std::string avatar = foundation::replaceAll(app::shownText(first["userHeadImg"]), "''", "");
    // The button is filled from the address through the shared filler, and the same address is
    // fetched below once more so its bytes can be kept.
    ui::ImageFiller::shared().setImage(*selfimgview(), avatar, nullptr, ControlState::Normal);
    // remaining() gives what the login request left of the limit; a slow login leaves less time
    // for the picture.
    auto download = net::HttpClient().get(avatar, {}, deadline.remaining());
    if (download && download.response().isSuccessful() && !download.response().body().empty()) {
        auto& body = download.response().body();
        defaults().setObject(Value(foundation::Data(body.begin(), body.end())), "imgdata");
    } else {
        // A failed or empty download removes the old bytes, so showAvatarBytes never shows the
        // previous user's picture.
        defaults().removeObject("imgdata");
    }
}

void YRKUsercenterViewController::Logout()
{
    // Without a loaded view only the stored state is cleared; a view built later starts with the
    // form shown and the logout button hidden.
    if (isViewLoaded()) {
        UnloginView()->setHidden(false);
        loginoutBtn()->setHidden(true);
    }
    // The stored address, name, auto-login choice and login state are all reset, and the keychain
    // item is removed.
    store("Defaultadress", "");
    store("username", "");
    store("IsAutologin", "no");
    store("loginSuccess", "no");
    YRKStoredPassword::setPassword("");
    // The box shows the stored choice, so the next login does not store credentials behind a ticked look.
    _flag = false;
    if (auto box = IsLoginbutton())
        box->setBackgroundImage(named("ym_shayil.png"), ControlState::Normal);
}

void YRKUsercenterViewController::burttonclick()
{
    // _flag and the stored choice change together, and the box image follows the new state.
    _flag = !_flag;
    store("IsAutologin", _flag ? "yes" : "no");
    if (auto box = IsLoginbutton())
        box->setBackgroundImage(named(_flag ? "ym_shayik.png" : "ym_shayil.png"), ControlState::Normal);
}

void YRKUsercenterViewController::forgetpassword()
{
    view()->endEditing(true);
    // The tab bar is hidden for the pushed screen.
    hideTabBar(true);
    auto screen = registeredViewController::create();
    screen->setRequstType("forgetpassword");
    screen->setIswhenbackHidden("yes");
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void YRKUsercenterViewController::userregist()
{
    view()->endEditing(true);
    auto screen = registeredViewController::create();
    screen->setRequstType("register");
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void YRKUsercenterViewController::Back()
{
    auto* navigation = navigationController();
    // Does nothing without a navigation stack or when this screen is its root, so the root is
    // never popped.
    if (!navigation || navigation->viewControllers().empty() || navigation->viewControllers().front().get() == this)
        return;
    navigation->popViewControllerAnimated(true);
}

void YRKUsercenterViewController::edingbuttonclick()
{
    if (!isViewLoaded())
        return;
    // The member is weak; the button lives in the loaded view checked above.
    m_EdingSelfinfoButton.lock()->setHidden(true);
    EdingSelfinfoView()->setHidden(false);
}

void YRKUsercenterViewController::enterbuttonclick()
{
    if (!isViewLoaded())
        return;
    std::string nickname = Nelkfiled()->text();
    if (nickname.empty()) {
        ui::AlertView::create("提醒", "昵称不能为空", {}, "确定")->show();
        return;
    }
    auto config = app::settings();
    // Each value is escaped first through queryValue, then the whole address goes through
    // percentEscapeUrl.
    std::string address = foundation::percentEscapeUrl(foundation::describe(config["userserviceaddress"])
        + "/Default.aspx?type=UserManageNickModify&appid=" + foundation::describe(config["appsid"])
        + "&user_id=" + queryValue(defaults().objectForKey("userid")) + "&Nickname=" + queryValue(Value(nickname)));
    // A blocking GET with the standard timeout; any failure leaves the editor open with the typed
    // name.
    auto result = net::HttpClient().get(address, {}, RequestTimeout::standard());
    if (!result)
        return;
    auto json = foundation::JsonReader::parse(result.response().text());
    // Only the exact "Success" text closes the editor and shows the new name; any other reply
    // leaves the screen as it is.
    if (!json || (*json)["error"][0]["Text"].textOr("") != "Success" || !isViewLoaded())
        return;
    EdingSelfinfoView()->setHidden(true);
    m_EdingSelfinfoButton.lock()->setHidden(false);
    usernamelabel()->setText(nickname);
    view()->endEditing(true);
}

int YRKUsercenterViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // A single section with one row: the favourites entry.
    return 1;
}

std::shared_ptr<ui::TableViewCell> YRKUsercenterViewController::cellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath&)
{
    // One identifier for the only kind of cell, so a reused cell is set up exactly like a new one.
    static const std::string identifier = "collect";
    auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(Color::white());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setText("我的收藏");
    cell->textLabel()->setFont(Font::systemFont(14));
    return cell;
}

double YRKUsercenterViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 40;
}

void YRKUsercenterViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    if (auto* navigation = navigationController())
        navigation->pushViewController(YRKCollectViewController::create(), true);
}

void YRKUsercenterViewController::uploadimg()
{
    // The sheet's delegate is a weak pointer to this screen; the chosen title is matched in
    // clickedButtonAtIndex.
    auto sheet = ui::ActionSheet::create("选择一张图片作为头像",
        std::weak_ptr<ui::ActionSheetDelegate>(app::weakSelf(*this)),
        "取消", cameraChoice, { libraryChoice });
    sheet->setActionSheetStyle(ui::ActionSheetStyle::Automatic);
    sheet->showInView(view().get());
}

void YRKUsercenterViewController::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex)
{
    // Matched by title rather than index, so cancel and any other button fall through with no
    // action.
    auto title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (title == cameraChoice)
        openPicker(kits::ImagePickerSourceType::Camera);
    else if (title == libraryChoice)
        openPicker(kits::ImagePickerSourceType::PhotoLibrary);
}

void YRKUsercenterViewController::openPicker(kits::ImagePickerSourceType sourceType)
{
    // A device without the source only logs; the user sees no notice.
    if (!kits::ImagePicker::isSourceTypeAvailable(sourceType)) {
        foundation::Log::write("user centre: this device has no such picture source");
        return;
    }
    // Hidden while the picker is up; both the cancel and the finish callbacks show it again.
    hideTabBar(true);
    auto picker = kits::ImagePicker::create();
    picker->setSourceType(sourceType);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::weak_ptr<kits::ImagePickerDelegate>(app::weakSelf(*this)));
    // Presented from the navigation controller when there is one, otherwise from this screen.
    if (auto* navigation = navigationController())
        navigation->presentModalViewController(picker, true);
    else
        presentModalViewController(picker, true);
}

void YRKUsercenterViewController::imagePickerControllerDidCancel(kits::ImagePicker& picker)
{
    hideTabBar(false);
    picker.dismissModalViewControllerAnimated(true);
}

void YRKUsercenterViewController::didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const Value&,
    const kits::PickedMedia& media)
{
    auto protector = shared_from_this();
    // Held for the call: a memory warning may have taken the view while the picker covered it, and the picture and
    // the busy box show on the view as it comes back.
    const auto root = view();
    // The edited crop is preferred over the original when the picker gives one.
    _sibada = media.edited ? media.edited : media.original;
    // A fill still pending from the login must not cover the new picture.
    ui::ImageFiller::shared().cancelImageLoads(*selfimgview());
    // startUpload reads _sibada, so it must be set before this call.
    startUpload();
    selfimgview()->setImage(_sibada, ControlState::Normal);
    // Tells the viewWillAppear that follows the picker's dismissal to leave the picked picture up.
    m_keepsPickedPicture = true;
    picker.dismissModalViewControllerAnimated(true);
    hideTabBar(false);
    // The box stays up until uploadFinished or uploadFailed hides it.
    showBusyBox();
}

void YRKUsercenterViewController::startUpload()
{
    auto config = app::settings();
    std::string address = foundation::describe(config["userserviceaddress"]) + "/Default.aspx?type=UserHeadIco&appid="
        + foundation::describe(config["appsid"]) + "&user_id=" + queryValue(defaults().objectForKey("userid"));
    auto weak = app::weakSelf(*this);
    // A missing picture or one that cannot be encoded as PNG fails like a failed upload, but
    // through the run loop, so uploadFailed runs after this call returns and after showBusyBox has
    // put the box up.
    auto png = _sibada ? _sibada->encodePng() : std::nullopt;
    if (!png) {
        foundation::RunLoop::main().post([weak] {
            if (auto self = weak.lock())
                self->uploadFailed();
        });
        return;
    }
    net::MultipartBody body;
    // The server receives the picture as the "headimage" part, named "tmp.png".
    body.addFile("headimage", "tmp.png", "image/png", std::string(png->begin(), png->end()));
    // Both callbacks reach the screen only through the weak pointer, so a screen released
    // mid-upload is left alone.
    net::HttpClient().uploadMultipart(address, body, {}, net::HttpRequest::defaultTimeout,
        [weak](net::HttpResponse) {
            if (auto self = weak.lock())
                self->uploadFinished();
        },
        [weak](net::HttpError) {
            if (auto self = weak.lock())
                self->uploadFailed();
        });
}

void YRKUsercenterViewController::uploadFinished()
{
    // With the view gone there is no button or busy box to update.
    if (!isViewLoaded())
        return;
    selfimgview()->setImage(_sibada, ControlState::Normal);
    // Hiding waits one turn of the run loop with zero delay; the request is keyed to this object
    // so the destructor and a memory warning can cancel it.
    foundation::RunLoop::main().performAfterDelay(this, 0, [weak = app::weakSelf(*this)] {
        if (auto self = weak.lock())
            self->hideBusyBox();
    });
}

void YRKUsercenterViewController::uploadFailed()
{
    if (!isViewLoaded())
        return;
    // The box goes first, so the notice shows over the view alone.
    hideBusyBox();
    showNotice("更改出错");
}

graphics::Point YRKUsercenterViewController::screenCentreInView() const
{
    // The main screen's centre, converted into this view's coordinates when the view is in a
    // window, else used unchanged; a 320 × 480 screen gives (160, 240).
    auto centre = ui::Device::current().mainScreenBounds().center();
    auto* root = viewIfLoaded();
    return root && root->window() ? root->convertPointFromView(centre, nullptr) : centre;
}

void YRKUsercenterViewController::showBusyBox()
{
    // The box is made once and held weakly; when the view that kept it is gone, a new one is
    // built.
    auto box = m_XTVIEW.lock();
    if (!box) {
        box = ui::View::create({ 0, 0, 80, 80 });
        box->layer().setCornerRadius(12);
        box->setBackgroundColor(Color::fromRGB(0.925, 0.905, 0.905));
        auto spinner = ui::ActivityIndicatorView::create({ 15, 8, 50, 50 }, ui::ActivityIndicatorViewStyle::Gray);
        spinner->startAnimating();
        box->addSubview(spinner);
        auto text = makeLabel({ 20, 50, 80, 20 }, "加载中...");
        text->setTextColor(Color::black());
        text->setFont(Font::systemFont(12));
        box->addSubview(text);
        m_XTVIEW = box;
    }
    box->setCenter(screenCentreInView());
    box->setHidden(false);
    // Added each time, so it lies in the current view even after that view was rebuilt.
    view()->addSubview(box);
}

void YRKUsercenterViewController::hideBusyBox()
{
    if (auto box = m_XTVIEW.lock())
        box->setHidden(true);
}

void YRKUsercenterViewController::showNotice(const std::string& text)
{
    auto notice = makeLabel({ 0, 0, 120, 30 }, text);
    notice->setCenter(screenCentreInView());
    notice->setBackgroundColor(Color::black());
    notice->layer().setCornerRadius(2);
    notice->setTextColor(Color::white());
    notice->setTextAlignment(ui::TextAlignment::Center);
    // Fades in over one second, then out over one second, and removes itself; after the first step
    // the label is held weakly, so a view torn down meanwhile ends the chain.
    notice->setAlpha(0);
    view()->addSubview(notice);
    std::weak_ptr<ui::Label> weak = notice;
    ui::View::animate(1.0, [notice] { notice->setAlpha(1); }, [weak](bool) {
        auto shown = weak.lock();
        if (!shown)
            return;
        ui::View::animate(1.0, [shown] { shown->setAlpha(0); }, [weak](bool) {
            if (auto faded = weak.lock())
                faded->removeFromSuperview();
        });
    });
}

void YRKUsercenterViewController::hideTabBar(bool hide)
{
    // Only a screen inside the tab container changes the tab bar; elsewhere the call does nothing.
    if (auto container = varexTabBarController(*this))
        container->hidesTabBar(hide, true);
}
