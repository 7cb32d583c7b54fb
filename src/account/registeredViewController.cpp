/*
 * Runs a two-step phone sign-up, or a password reset when isReset() holds, which changes only the
 * title, a placeholder and an extra "types" field. Step one checks the phone number, asks the
 * server for a code, runs a 59-second countdown on the code button and verifies the code. Step two
 * sets the password, records the account in the user defaults and the stored password, then pops
 * the screen. Every action button goes through enterbuttonclik, which picks the step by the
 * button's tag. Each request is a blocking GET built by requstdate and read by parserjson. It
 * counts as a success only when the first "error" element's "Text" equals that request's fixed
 * marker.
 */
#include "account/registeredViewController.h"

#include "account/YRKStoredPassword.h"
#include "app/AppDelegate.h"
#include "app/RequestTimeout.h"
#include "app/ScreenSupport.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "navigation/YRKNavbar.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using ui::ControlEvent;
using ui::ControlState;

namespace {

// Success markers, compared exactly with the reply's "Text": one for sending the code, one for
// checking it, and one for setting the password.
constexpr const char* codeSent = "发送成功！";
constexpr const char* codeVerified = "Success！";
constexpr const char* passwordSet = "Success";
// The first value shown. Each tick of settitle removes one second, so the button is blocked for 59
// one-second ticks.
constexpr int countdownSeconds = 59;

Color boxGrey()
{
    return Color::fromWhite(0.824);
}

std::shared_ptr<ui::View> makeBox(const graphics::Rect& frame)
{
    auto box = ui::View::create(frame);
    box->setBackgroundColor(Color::white());
    box->layer().setCornerRadius(5);
    box->layer().setBorderWidth(1);
    box->layer().setBorderColor(boxGrey());
    return box;
}

std::shared_ptr<ui::TextField> makeField(const graphics::Rect& frame, int tag, std::string placeholder)
{
    auto field = ui::TextField::create(frame);
    field->setTag(tag);
    field->setPlaceholder(std::move(placeholder));
    field->setBorderStyle(ui::TextBorderStyle::None);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setFont(Font::systemFont(17));
    return field;
}

std::shared_ptr<ui::Label> makeLabel(const graphics::Rect& frame, std::string text)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setBackgroundColor(Color::clear());
    return label;
}

// The "Text" of the reply's first "error" element, as the alert shows it: empty without one.
std::string replyText(const std::optional<Value>& json)
{
    if (!json)
        return {};
    // A missing "error", an empty array or a missing "Text" all end as null or absent here, so a
    // reply of another shape gives an empty alert, not an error.
    const Value& text = (*json)["error"][0]["Text"];
    return text.isNullOrAbsent() ? std::string() : foundation::describe(text);
}

bool replied(const std::optional<Value>& json, const char* success)
{
    // A missing "Text" reads as "", which never equals a non-empty marker, so any malformed or
    // absent reply counts as a failure.
    return json && (*json)["error"][0]["Text"].textOr("") == success;
}

void showAlert(std::string message)
{
    ui::AlertView::create("温馨提示", std::move(message), {}, "确定")->show();
}

bool matchesWhole(const char* pattern, const std::string& text)
{
    // If the pattern cannot be compiled, create gives null and the input is treated as not
    // matching.
    auto expression = foundation::RegularExpression::create(pattern);
    return expression && expression->matchesWholeText(text);
}

std::optional<std::string> appsid()
{
    Value value = app::settings()["appsid"];
    // An absent "appsid" setting becomes nullopt, which requstdate sends as the literal "(null)".
    return value.isNullOrAbsent() ? std::nullopt : std::optional(foundation::describe(value));
}

std::string text(const std::weak_ptr<ui::TextField>& field)
{
    // The field is weakly held, so this reads as "" once the view has been released.
    auto shown = field.lock();
    return shown ? shown->text() : std::string();
}

}

registeredViewController::registeredViewController(CreateKey key)
    : ViewController(key)
{
}

registeredViewController::~registeredViewController()
{
    // Drops any countdown tick still queued under this object, so no settitle call remains
    // scheduled once it is gone.
    foundation::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<registeredViewController> registeredViewController::create()
{
    return make<registeredViewController>();
}

void registeredViewController::viewDidLoad()
{
    auto& root = *view();
    root.setBackgroundColor(Color::fromWhite(0.837));

    // The 4-inch screen gets a taller content area (513 against 425), and newer systems get a
    // taller header (55 against 35) to leave room for the status bar.
    bool tall = ui::isFourInch();
    double headerHeight = ui::isNewIOS() ? 55 : 35;
    double areaHeight = tall ? 513 : 425;

    auto navbar = YRKNavbar::create({ 0, 0, 320, headerHeight });
    navbar->titlelabel()->setText(isReset() ? "找回密码" : "注册");
    // A weak target, so the navigation bar does not keep the controller alive.
    navbar->leftbutton()->addTarget(app::weakSelf(*this), &registeredViewController::goback, ControlEvent::TouchUpInside);
    root.addSubview(navbar);
    m_Navbar = navbar;

    buildOnestep(headerHeight, areaHeight);
    buildLaststep(headerHeight, areaHeight, tall);
    // Every load starts on step one, even if the view was released while step two was showing.
    OnestepView()->setHidden(false);
    LaststepView()->setHidden(true);
    // A countdown still running when the view comes back keeps the code button waiting.
    if (m_time > 0)
        showCountdown();

    root.addGestureRecognizer(ui::PanGestureRecognizer::create([](ui::GestureRecognizer&) {
        foundation::Log::write("registration: pan");
    }));
}

void registeredViewController::buildOnestep(double headerHeight, double areaHeight)
{
    // Gestures, delegates and button targets all hold the controller weakly, so the views it owns
    // never keep it alive.
    auto weak = app::weakSelf(*this);
    auto step = ui::View::create({ 0, headerHeight, 320, areaHeight });
    step->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->dismissKeyBoard();
    }));

    auto phoneBox = makeBox({ 10, headerHeight, 300, 30 });
    auto phone = makeField({ 10, 5, 290, 20 }, phoneTag, isReset() ? "请输入您注册时所用手机号" : "请输入手机号");
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    phone->setDelegate(weak);
    phoneBox->addSubview(phone);
    step->addSubview(phoneBox);
    m_Phonefiled = phone;

    auto codeBox = makeBox({ 10, 175, 300, 30 });
    auto code = makeField({ 10, 5, 290, 20 }, codeTag, "请输入验证码");
    code->setKeyboardType(ui::KeyboardType::NumberPad);
    code->setDelegate(weak);
    codeBox->addSubview(code);
    step->addSubview(codeBox);
    m_Codefiled = code;

    // Both step-one buttons share this setup. Touch-down drops the keyboard, and touch-up-inside
    // goes to enterbuttonclik, which tells them apart by tag.
    auto makeAction = [&](const graphics::Rect& frame, int tag, const char* title) {
        auto button = ui::Button::create(frame, ui::ButtonType::RoundedRect);
        button->setTag(tag);
        button->setBackgroundImage(Image::named("back.png"), ControlState::Normal);
        button->setTitle(title, ControlState::Normal);
        button->setTitleColor(Color::white(), ControlState::Normal);
        button->addTarget(weak, &registeredViewController::activityshow, ControlEvent::TouchDown);
        button->addTarget(weak, &registeredViewController::enterbuttonclik, ControlEvent::TouchUpInside);
        return button;
    };
    auto codeButton = makeAction({ 10, 100, 300, 44 }, codeButtonTag, "获取验证码");
    // The countdown text lives in a label inside the code button, hidden until showCountdown
    // reveals it over the emptied title.
    auto countdown = makeLabel({ 0, 12, 300, 20 }, {});
    countdown->setTextAlignment(ui::TextAlignment::Center);
    countdown->setHidden(true);
    codeButton->addSubview(countdown);
    step->addSubview(codeButton);
    m_codeButton = codeButton;
    m_buttontitlelabel = countdown;

    step->addSubview(makeAction({ 10, 240, 300, 44 }, nextButtonTag, "下一步"));
    m_OnestepView = step;
    view()->addSubview(step);
}

void registeredViewController::buildLaststep(double headerHeight, double areaHeight, bool tall)
{
    auto weak = app::weakSelf(*this);
    auto step = ui::View::create({ 0, headerHeight, 320, areaHeight });
    step->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->dismissKeyBoard();
    }));

    auto box = makeBox({ 10, 35, 300, 80 });
    // A 1-point rule at 39.5 splits the 80-point box into two 40-point rows: phone number above,
    // password below.
    auto line = ui::View::create({ 0, 39.5, 300, 1 });
    line->setBackgroundColor(boxGrey());
    box->addSubview(line);
    box->addSubview(makeLabel({ 5, 10, 80, 20 }, "手机号:"));
    box->addSubview(makeLabel({ 5, 50, 80, 20 }, "密    码:"));
    auto number = makeLabel({ 70, 10, 220, 20 }, {});
    box->addSubview(number);
    m_PhonenumberLabel = number;
    auto password = makeField({ 70, 50, 220, 20 }, passwordTag, "请输入密码");
    password->setSecureTextEntry(true);
    password->setDelegate(weak);
    box->addSubview(password);
    m_Passwordfiled = password;
    step->addSubview(box);

    auto registerButton = ui::Button::create({ 10, 150, 300, 44 }, ui::ButtonType::RoundedRect);
    registerButton->setTag(registerButtonTag);
    registerButton->setBackgroundImage(Image::named("back.png"), ControlState::Normal);
    registerButton->setTitle("注册", ControlState::Normal);
    registerButton->setTitleColor(Color::white(), ControlState::Normal);
    registerButton->addTarget(weak, &registeredViewController::activityshow, ControlEvent::TouchDown);
    registerButton->addTarget(weak, &registeredViewController::enterbuttonclik, ControlEvent::TouchUpInside);
    step->addSubview(registerButton);

    // The hint fills the content area below y=230. That gives 513−230=283 on the tall screen and
    // 425−230=195 on the other.
    auto hint = ui::View::create({ 0, 230, 320, tall ? 283.0 : 195.0 });
    hint->setBackgroundColor(Color::clear());
    auto mark = ui::ImageView::create({ 10, 5, 16, 11 });
    mark->setImage(Image::named("ym_aner.png"));
    hint->addSubview(mark);
    auto title = makeLabel({ 30, 3, 80, 15 }, "温馨提示");
    title->setTextColor(Color::red());
    title->setFont(Font::systemFont(14));
    hint->addSubview(title);
    auto dot = ui::ImageView::create({ 10, 45, 6, 6 });
    dot->setImage(Image::named("ym_ansan.png"));
    hint->addSubview(dot);
    auto remember = makeLabel({ 30, 30, 280, 40 }, "请牢记您输入的手机号码，这将成为您今后登陆的唯一用户信息");
    remember->setNumberOfLines(2);
    remember->setFont(Font::systemFont(14));
    hint->addSubview(remember);
    step->addSubview(hint);

    m_LaststepView = step;
    view()->addSubview(step);
}

void registeredViewController::didReceiveMemoryWarning()
{
    // The platform keeps views from iOS 6 on; a screen out of sight gives its view up itself. The countdown and
    // the code number live on in the controller.
    if (ui::Device::current().systemVersionNumber() < 6 || !isViewLoaded() || viewIfLoaded()->window())
        return;
    setView(nullptr);
}

bool registeredViewController::textFieldShouldReturn(ui::TextField& textField)
{
    // Returning hides the keyboard and accepts the return key.
    textField.resignFirstResponder();
    return true;
}

void registeredViewController::activityshow(ui::Control&)
{
    dismissKeyBoard();
}

void registeredViewController::dismissKeyBoard()
{
    // Either step may be null while the view is not loaded, so each one is checked first.
    for (const auto& step : { OnestepView(), LaststepView() }) {
        if (step)
            step->endEditing(true);
    }
}

std::optional<std::string> registeredViewController::requstdate(std::string_view type, const QueryFields& two)
{
    // The query is "type=…&name=value…" in the given field order. A nullopt value is sent as
    // "(null)".
    std::string query = "type=" + std::string(type);
    for (const auto& [name, value] : two) {
        // Each value escaped on its own, so that a "&" or "=" typed into a field stays inside that field.
        query += "&" + name + "=" + (value ? foundation::percentEscapeFormValue(*value) : std::string("(null)"));
    }
    // The query is appended straight to the "serveripaddress" setting, with no separator added,
    // and sent as a blocking GET.
    auto result = net::HttpClient().get(foundation::describe(app::settings()["serveripaddress"]) + query, {}, RequestTimeout::standard());
    // With no response at all, the caller gets nullopt, which replyText turns into an empty alert.
    if (!result)
        return std::nullopt;
    return result.response().text();
}

std::optional<Value> registeredViewController::parserjson(const std::optional<std::string>& reply)
{
    if (!reply)
        return std::nullopt;
    return foundation::JsonReader::parse(*reply);
}

void registeredViewController::enterbuttonclik(ui::Control& sender)
{
    // Keeps the controller alive for the whole handler, since setPassword pops it off the
    // navigation stack.
    auto protector = shared_from_this();
    switch (sender.tag()) {
    case codeButtonTag:
        requestCode();
        break;
    case nextButtonTag:
        verifyCode();
        break;
    case registerButtonTag:
        setPassword();
        break;
    default:
        break;
    }
}

void registeredViewController::requestCode()
{
    std::string phone = text(m_Phonefiled);
    // Exactly 11 digits, starting with 1. Anything else stops here, before any request is made.
    if (!matchesWhole("^1\\d{10}$", phone)) {
        showAlert("手机号码格式不正确，请重填");
        return;
    }
    QueryFields fields { { "phoneNum", phone }, { "appid", appsid() } };
    // A reset tells the server so with types=1. Registration sends no "types" field.
    if (isReset())
        fields.emplace_back("types", "1");
    auto json = parserjson(requstdate("MessageAuthenticationCode", fields));
    if (!replied(json, codeSent)) {
        showAlert(replyText(json));
        return;
    }
    // The number is saved only once the code has been sent. Verifying and registering use this
    // copy, so later edits to the field do not reach them.
    m_PhonenumberContent = phone;
    m_time = countdownSeconds;
    showCountdown();
    // The first tick comes one second after the countdown starts. Each tick schedules the next, so
    // only one tick is ever pending.
    foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak = app::weakSelf(*this)] {
        if (auto self = weak.lock())
            self->settitle();
    });
}

void registeredViewController::showCountdown()
{
    auto button = m_codeButton.lock();
    auto label = m_buttontitlelabel.lock();
    if (!button || !label)
        return;
    // Only touches stop: the button keeps its normal look under the countdown.
    button->setUserInteractionEnabled(false);
    // The button title is cleared so that only the label's "N seconds" text shows over the swapped
    // background.
    button->setTitle("", ControlState::Normal);
    button->setBackgroundImage(Image::named("zz_xhan.png"), ControlState::Normal);
    label->setText(std::to_string(m_time) + "秒后可以重新获取验证码");
    label->setHidden(false);
}

void registeredViewController::settitle()
{
    // For example, at m_time 2 a tick shows 1 and schedules another tick. At 1 the tick reaches 0
    // and restores the button.
    --m_time;
    if (m_time > 0) {
        showCountdown();
        foundation::RunLoop::main().performAfterDelay(this, 1.0, [weak = app::weakSelf(*this)] {
            if (auto self = weak.lock())
                self->settitle();
        });
        return;
    }
    // Clamps to zero, so viewDidLoad's `m_time > 0` test stays false from here on.
    m_time = 0;
    auto button = m_codeButton.lock();
    auto label = m_buttontitlelabel.lock();
    // If the view has been released, nothing needs restoring: the next load rebuilds a normal
    // button and shows no countdown.
    if (!button || !label)
        return;
    button->setBackgroundImage(Image::named("back.png"), ControlState::Normal);
    label->setHidden(true);
    button->setUserInteractionEnabled(true);
    button->setTitle("获取验证码", ControlState::Normal);
}

void registeredViewController::verifyCode()
{
    // Sends the code from the field together with the number the code was sent to, not the one now
    // in the phone field.
    auto json = parserjson(requstdate("VerificationCode",
        { { "code", text(m_Codefiled) }, { "phoneNum", m_PhonenumberContent }, { "appid", appsid() } }));
    if (!replied(json, codeVerified)) {
        showAlert(replyText(json));
        return;
    }
    // Step two shows the confirmed number as a label, so the number can no longer be changed at
    // that stage.
    if (auto label = m_PhonenumberLabel.lock())
        label->setText(m_PhonenumberContent.value_or(""));
    OnestepView()->setHidden(true);
    LaststepView()->setHidden(false);
}

void registeredViewController::setPassword()
{
    std::string password = text(m_Passwordfiled);
    // The password is checked against the letters-and-digits pattern before any request. On a
    // miss, the alert spells out the rule.
    if (!matchesWhole("^[0-9a-zA-Z]{6,15}", password)) {
        showAlert("密码格式不正确，请重填(密码可以为纯数字、纯字母或二者组合 注意:字母区分大小写且长度在6-15位中间)");
        return;
    }
    QueryFields fields;
    // A reset sends types=2 first. The fields then go out in the order appid, phoneNum, password.
    if (isReset())
        fields.emplace_back("types", "2");
    fields.emplace_back("appid", appsid());
    fields.emplace_back("phoneNum", m_PhonenumberContent);
    fields.emplace_back("password", password);
    auto json = parserjson(requstdate("userRegister", fields));
    if (!replied(json, passwordSet)) {
        showAlert(replyText(json));
        return;
    }
    auto& defaults = foundation::UserDefaults::standard();
    // After success the next launch logs in on its own, as the phone number with the password kept
    // in the keychain.
    defaults.setObject(Value("yes"), "IsAutologin");
    // The name and the password go together: without a code number neither is kept.
    defaults.setObject(Value(m_PhonenumberContent.value_or("")), "username");
    YRKStoredPassword::setPassword(m_PhonenumberContent ? password : std::string());
    showTabBar();
    popSelf();
}

void registeredViewController::goback()
{
    // From step two, back returns to step one and keeps the number and code, rather than leaving
    // the screen.
    auto last = LaststepView();
    if (last && !last->isHidden()) {
        OnestepView()->setHidden(false);
        last->setHidden(true);
        return;
    }
    // The tab bar comes back on a plain exit only when the presenting screen set
    // m_IswhenbackHidden to "yes". A successful registration always brings it back.
    if (m_IswhenbackHidden == "yes")
        showTabBar();
    popSelf();
}

void registeredViewController::showTabBar()
{
    // Without a tab bar container above this screen, nothing happens.
    if (auto container = varexTabBarController(*this))
        container->hidesTabBar(false, false);
}

void registeredViewController::popSelf()
{
    // Holds the controller until the pop call returns, since popping can release the navigation
    // stack's reference to it.
    auto protector = shared_from_this();
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
