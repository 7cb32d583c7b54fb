#pragma once

#include "platform/ui/Device.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kits {

enum class ContactLabel { Mobile, Work, Home, Other };

struct LabeledValue {
    ContactLabel label = ContactLabel::Other;
    std::string value;
    friend bool operator==(const LabeledValue&, const LabeledValue&) = default;
};

// One person record: a name and the multi-value phone and e-mail properties.
struct AddressBookPerson {
    std::string firstName;
    std::string lastName;
    std::vector<LabeledValue> phones;
    std::vector<LabeledValue> emails;
    friend bool operator==(const AddressBookPerson&, const AddressBookPerson&) = default;
};

// The phone's contacts: one vCard 3.0 file per person in the sandbox's Library/AddressBook. From iOS 6 on the
// application needs the user's permission, which the device profile answers; below iOS 6 there is no question and
// access is always open. An address book may be made and used on any thread, one thread at a time.
class AddressBook {
public:
    static std::shared_ptr<AddressBook> create();

    // The device profile's answer.
    static ui::AddressBookAuthorization authorizationStatus();
    // Asks for access; `completion` gets the answer on a background thread, as the platform answers.
    void requestAccess(std::function<void(bool granted)> completion);
    // How many times requestAccess() has put the question since the process started. Any thread.
    static int accessRequestCount();

    // Records wait in the book until save().
    void addRecord(AddressBookPerson person);
    bool hasUnsavedChanges() const { return !m_pending.empty(); }
    // Writes each waiting record as a new contact file. False, keeping what is left, when access is refused
    // (from iOS 6 on) or a file cannot be written.
    bool save();

    // Every stored contact, oldest first; files that are no vCard are passed over.
    static std::vector<AddressBookPerson> allPeople();
    static std::filesystem::path folder();

private:
    std::vector<AddressBookPerson> m_pending;
};

}
