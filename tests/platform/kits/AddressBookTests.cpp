/*
 * Checks vCard 3.0 encoding and decoding through escaping and line folding, the address book's
 * permission request and how its answer decides saving by system version, and that saved contacts
 * are read back in order. A helper builds a person with one mobile phone and one work e-mail.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Semaphore.h"
#include "platform/foundation/TextUtil.h"
#include "platform/kits/AddressBook.h"
#include "platform/kits/VCard.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using kits::AddressBook;
using kits::AddressBookPerson;
using kits::ContactLabel;
using kits::VCard;
using support::Simulator;

namespace {

AddressBookPerson person(std::string name, std::string phone = "13800138000", std::string email = "a@example.com")
{
    AddressBookPerson p;
    p.firstName = std::move(name);
    p.phones = { { ContactLabel::Mobile, std::move(phone) } };
    p.emails = { { ContactLabel::Work, std::move(email) } };
    return p;
}

}

TEST(AddressBookTests, CardsKeepEveryCharacterThroughEscapingAndFolding)
{
    // The name holds a semicolon, comma, backslash and newline, all of which vCard escapes; the
    // e-mail is long and multibyte so its line must fold.
    AddressBookPerson tricky = person("张三;李四,王\\五\n第二行", "138;0013,8000", std::string(40, 'x') + "@例子例子例子例子例子例子例子例子.com");
    tricky.lastName = "欧阳";
    tricky.phones.push_back({ ContactLabel::Work, "010-1234" });
    // An empty phone number must survive the round trip too.
    tricky.phones.push_back({ ContactLabel::Other, "" });
    tricky.emails.push_back({ ContactLabel::Home, "h@example.com" });
    auto text = VCard::encode(tricky);
    EXPECT_TRUE(text.starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\n")) << text;
    EXPECT_TRUE(text.ends_with("END:VCARD\r\n"));
    // Semicolons and commas in a value get a backslash, and Mobile is written as TYPE=CELL.
    EXPECT_NE(text.find("TEL;TYPE=CELL:138\\;0013\\,8000\r\n"), std::string::npos) << text;
    for (const auto& line : foundation::split(text, "\r\n")) {
        // Each physical line keeps within 75 bytes, and no bare LF is left inside a value.
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_NE(text.find("\r\n "), std::string::npos) << "the long e-mail line is folded";
    EXPECT_EQ(VCard::decode(text), tricky);

    // Cards written elsewhere: LF endings, grouped names, bare types, a folded value, no N.
    auto other = VCard::decode("BEGIN:VCARD\nVERSION:3.0\nFN:Ann\n item\nitem1.TEL;CELL:1\nEMAIL;TYPE=internet;TYPE=work:w@x\nEND:VCARD\n");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->firstName, "Annitem");
    EXPECT_EQ(other->phones, (std::vector<kits::LabeledValue> { { ContactLabel::Mobile, "1" } }));
    EXPECT_EQ(other->emails, (std::vector<kits::LabeledValue> { { ContactLabel::Work, "w@x" } }));
    // Empty text, no END, no BEGIN, and stray backslashes.
    for (const char* broken : { "", "BEGIN:VCARD\r\nN:;a;;;\r\n", "N:;a;;;\r\nEND:VCARD\r\n", "\\\\\\" })
        EXPECT_FALSE(VCard::decode(broken)) << broken;
}

TEST(AddressBookTests, SavingNeedsPermissionFromIosSixOn)
{
    const struct {
        const char* system;
        ui::AddressBookAuthorization answer;
        bool saved;
    } cases[] = {
        { "7.0", ui::AddressBookAuthorization::Authorized, true },
        { "7.0", ui::AddressBookAuthorization::Denied, false },
        { "6.1", ui::AddressBookAuthorization::Restricted, false },
        { "6.0", ui::AddressBookAuthorization::NotDetermined, false },
        { "5.1", ui::AddressBookAuthorization::Denied, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        Simulator simulator;
        simulator.device().setSystemVersion(c.system);
        simulator.device().setAddressBookAuthorization(c.answer);

        auto book = AddressBook::create();
        std::thread::id answeredOn;
        std::optional<bool> granted;
        foundation::Semaphore answered;
        book->requestAccess([&](bool answer) {
            answeredOn = std::this_thread::get_id();
            granted = answer;
            answered.signal();
        });
        // The callback comes on another thread, so the test blocks on a semaphore for up to 5
        // seconds before reading what it set.
        ASSERT_TRUE(answered.wait(5.0));
        EXPECT_NE(answeredOn, std::this_thread::get_id()) << "the answer comes on another thread";
        EXPECT_EQ(granted, c.saved);

        book->addRecord(person("张三"));
        EXPECT_EQ(book->save(), c.saved);
        // A refused save leaves the added record pending.
        EXPECT_EQ(book->hasUnsavedChanges(), !c.saved);
        EXPECT_EQ(AddressBook::allPeople().size(), c.saved ? 1u : 0u);
    }
}

TEST(AddressBookTests, EachSaveAddsContactsInOrderAndStrangeFilesArePassedOver)
{
    Simulator simulator;
    for (const char* name : { "一", "二" }) {
        auto book = AddressBook::create();
        book->addRecord(person(name));
        ASSERT_TRUE(book->save());
    }
    auto book = AddressBook::create();
    book->addRecord(person("三"));
    book->addRecord(person("一"));
    ASSERT_TRUE(book->save());
    // Neither a .vcf file holding no card nor a card in a file without the .vcf extension may add
    // a person.
    std::ofstream(AddressBook::folder() / "9.vcf") << "no card here";
    std::ofstream(AddressBook::folder() / "notes.txt") << "BEGIN:VCARD\r\nEND:VCARD\r\n";

    std::vector<std::string> names;
    for (const auto& p : AddressBook::allPeople())
        names.push_back(p.firstName);
    // People come back in save order and, within one save, in the order added; the duplicate "一"
    // is kept.
    EXPECT_EQ(names, (std::vector<std::string> { "一", "二", "三", "一" }));
    EXPECT_EQ(AddressBook::allPeople().front(), person("一"));
    // The first save's file is 1.vcf.
    auto status = std::filesystem::status(AddressBook::folder() / "1.vcf").permissions();
    EXPECT_EQ(status & std::filesystem::perms::others_read, std::filesystem::perms::none) << "contacts are private";
}
