/*
 * Shows a scanned business card and saves part of it as a new contact. The four texts must be set
 * through the header's setters before the view loads, because initView copies them into labels
 * once and later changes never reach the screen. The save button raises a confirmation whose
 * delegate is this controller. Its second button either saves at once on systems before 6.0, or
 * asks the address book for access and saves on the thread the answer comes on, through
 * saveContact, which works only on copied strings.
 */
#include "QrCode/BusinessCardViewController.h"

#include "navigation/YRKNavbar.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Semaphore.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/kits/AddressBook.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"

using graphics::Color;
using graphics::Font;
using graphics::Image;
using ui::ControlState;

namespace {

// Every text on the card uses black bold 17-point type; the caller adds the label to the view and
// may change its line count.
std::shared_ptr<ui::Label> cardLabel(const graphics::Rect& frame, std::string text)
{
    auto label = ui::Label::create(frame);
    label->setTextColor(Color::black());
    label->setFont(Font::boldSystemFont(17));
    label->setText(std::move(text));
    return label;
}

}

BusinessCardViewController::BusinessCardViewController(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<BusinessCardViewController> BusinessCardViewController::create()
{
    return make<BusinessCardViewController>();
}

void BusinessCardViewController::viewDidLoad()
{
    initView();
    view()->setBackgroundColor(Color::white());
    // The controller is the recogniser's delegate, and the action reaches it only through a weak
    // pointer, so the recogniser held by the view keeps no strong reference back to the screen.
    auto weak = std::static_pointer_cast<BusinessCardViewController>(shared_from_this());
    auto pan = ui::PanGestureRecognizer::create([weak = std::weak_ptr(weak)](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tap();
    });
    pan->setDelegate(weak);
    view()->addGestureRecognizer(pan);
}

void BusinessCardViewController::initView()
{
    // On systems the shell counts as new, content starts under the status bar, so every row moves
    // down 20 points and the header grows from 35 to 55 points.
    bool isNew = ui::isNewIOS();
    double top = isNew ? 20 : 0;
    auto weak = std::weak_ptr(std::static_pointer_cast<BusinessCardViewController>(shared_from_this()));
    auto& root = *view();

    m_navBar = YRKNavbar::create({ 0, 0, 320, isNew ? 55.0 : 35.0 });
    m_navBar->titlelabel()->setText("名片信息");
    m_navBar->leftbutton()->setImage(Image::named("fh.png"), ControlState::Normal);
    // The target is weak, so a tap after the screen is released reaches nothing.
    m_navBar->leftbutton()->addTarget(weak, &BusinessCardViewController::goBack, ui::ControlEvent::TouchUpInside);
    root.addSubview(m_navBar);

    auto portrait = ui::ImageView::create({ 20, 45 + top, 80, 80 });
    portrait->setImage(Image::named("grax_grtx@2x"));
    root.addSubview(portrait);
    root.addSubview(cardLabel({ 115, 45 + top, 80, 20 }, m_strName));

    // Caption and value pairs: even indexes are captions in the left column, odd ones values in
    // the right, two per row. Row y is 35 × (i / 2) + 135 + top; for i = 3 on a new system that is
    // 35 × 1 + 135 + 20 = 190.
    const std::string texts[] = { "移动电话", m_strTelp, "QQ", m_strQQ, "个人邮箱", m_stremails };
    for (int i = 0; i < 6; ++i) {
        double y = 35.0 * (i / 2) + 135 + top;
        graphics::Rect frame = i % 2 == 0 ? graphics::Rect { 20, y, 80, 20 } : graphics::Rect { 120, y, 170, 20 };
        // The e-mail value gets a two-line box, placed alike on every system version.
        if (i == 5)
            frame = { 120, 35.0 * (i / 2) + 120, 170, 50 };
        auto label = cardLabel(frame, texts[i]);
        // Zero lines lets a long value wrap inside its box instead of being cut to one line.
        label->setNumberOfLines(0);
        root.addSubview(label);
    }

    // The save button keeps y = 260 on every system; it does not move with top.
    auto save = ui::Button::create({ 20, 260, 280, 30 }, ui::ButtonType::Custom);
    save->setBackgroundImage(Image::named("bj.png"), ControlState::Normal);
    save->setTitle("保存", ControlState::Normal);
    save->setTitleColor(Color::white(), ControlState::Normal);
    save->titleLabel()->setFont(Font::boldSystemFont(17));
    save->addTarget(weak, &BusinessCardViewController::NewContacts, ui::ControlEvent::TouchUpInside);
    root.addSubview(save);
}

void BusinessCardViewController::goBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void BusinessCardViewController::NewContacts()
{
    auto delegate = std::static_pointer_cast<BusinessCardViewController>(shared_from_this());
    // Cancel is button 0 and the confirm button is 1, the index clickedButtonAtIndex checks.
    ui::AlertView::create("名片", "本名片信息将直接保存到电话簿", delegate, "取消", { "确定" })->show();
}

void BusinessCardViewController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex != 1)
        return;
    // Before 6.0 no permission is asked, so the save runs at once on this thread with the
    // controller's own fields.
    if (ui::Device::current().systemVersionNumber() < 6.0) {
        saveContactToAddressBook();
        return;
    }
    // The answer comes on another thread, which saves there; this thread waits only for the answer.
    auto book = kits::AddressBook::create();
    // Shared so that the callback still holds a valid semaphore whenever it runs.
    auto answered = std::make_shared<foundation::Semaphore>();
    // The three texts are copied at request time, so the callback touches neither the controller
    // nor its lifetime; the QQ number is never saved.
    book->requestAccess([answered, name = m_strName, mobile = m_strTelp, email = m_stremails](bool granted) {
        // Signalled before the save, so the waiting thread resumes as soon as the answer is known,
        // not when the save ends.
        answered->signal();
        if (granted)
            saveContact(name, mobile, email);
        else
            foundation::Log::write("business card: no access to the address book");
    });
    // Blocks this thread until the callback has run at least as far as its signal.
    answered->wait();
}

bool BusinessCardViewController::saveContactToAddressBook() const
{
    return saveContact(m_strName, m_strTelp, m_stremails);
}

bool BusinessCardViewController::saveContact(const std::string& name, const std::string& mobile, const std::string& email)
{
    // A fresh address book for each save: the record is added to it and written by save(), whose
    // result is logged and returned. The phone and e-mail entries are added even when their texts
    // are empty.
    auto book = kits::AddressBook::create();
    kits::AddressBookPerson person;
    person.firstName = name;
    person.phones.push_back({ kits::ContactLabel::Mobile, mobile });
    person.emails.push_back({ kits::ContactLabel::Work, email });
    book->addRecord(std::move(person));
    bool saved = book->save();
    foundation::Log::write(saved ? "business card: contact saved" : "business card: the contact could not be saved");
    return saved;
}

void BusinessCardViewController::tap()
{
    // Logs each recognised pan and does nothing else.
    foundation::Log::write("business card: pan");
}
