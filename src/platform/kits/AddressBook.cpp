/*
 * Stores contacts as numbered vCard files in the sandbox and reads them back. Records added with
 * addRecord() stay in memory until save() picks the next free number and writes each one.
 * allPeople() lists the folder in number order and decodes each file. A process-wide mutex covers
 * both listing and writing, so concurrent books never choose the same number. Access checks follow
 * the device profile, and below system version 6 access is always granted.
 */
#include "platform/kits/AddressBook.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Thread.h"
#include "platform/kits/VCard.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace kits {

namespace {

// Counts requestAccess() calls from every book in the process.
std::atomic<int> accessRequests = 0;

// Contact files are "<number>.vcf"; numbers grow, so the listing keeps the order of saving.
std::mutex& folderMutex()
{
    // A function-local static, so it is built on first use from any thread.
    static std::mutex mutex;
    return mutex;
}

std::optional<unsigned long> fileNumber(const std::filesystem::path& file)
{
    if (file.extension() != ".vcf")
        return std::nullopt;
    auto stem = file.stem().string();
    // Only digit stems of at most 9 characters count, so stoul() cannot overflow. "0007.vcf" gives
    // 7, while "a.vcf" and "1234567890.vcf" are ignored.
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(stem);
}

std::vector<std::pair<unsigned long, std::filesystem::path>> contactFiles()
{
    std::vector<std::pair<unsigned long, std::filesystem::path>> files;
    std::error_code error;
    // A missing or unreadable folder ends the listing quietly with what was found so far, possibly
    // nothing.
    for (auto it = std::filesystem::directory_iterator(AddressBook::folder(), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (auto number = fileNumber(it->path()))
            files.emplace_back(*number, it->path());
    }
    // Sorting pairs orders by number first, so the listing is oldest first.
    std::sort(files.begin(), files.end());
    return files;
}

bool accessOpen()
{
    return ui::Device::current().systemVersionNumber() < 6
        || AddressBook::authorizationStatus() == ui::AddressBookAuthorization::Authorized;
}

}

std::shared_ptr<AddressBook> AddressBook::create()
{
    return std::make_shared<AddressBook>();
}

ui::AddressBookAuthorization AddressBook::authorizationStatus()
{
    return ui::Device::current().addressBookAuthorization();
}

void AddressBook::requestAccess(std::function<void(bool granted)> completion)
{
    ++accessRequests;
    // The answer is taken now, at call time, and only delivered later on the background thread.
    foundation::Thread::global([completion = std::move(completion), granted = accessOpen()] { completion(granted); });
}

int AddressBook::accessRequestCount() { return accessRequests; }

void AddressBook::addRecord(AddressBookPerson person)
{
    m_pending.push_back(std::move(person));
}

std::filesystem::path AddressBook::folder()
{
    return foundation::Sandbox::home() / "Library" / "AddressBook";
}

bool AddressBook::save()
{
    if (!accessOpen()) {
        foundation::Log::write("address book: no access, nothing saved");
        return false;
    }
    std::lock_guard lock(folderMutex());
    std::error_code error;
    std::filesystem::create_directories(folder(), error);
    if (error) {
        foundation::Log::log("address book: cannot make its folder: ", error.message());
        return false;
    }
    auto files = contactFiles();
    // Numbering continues after the highest file, so gaps left by deleted files are not reused.
    unsigned long next = files.empty() ? 1 : files.back().first + 1;
    while (!m_pending.empty()) {
        auto path = folder() / (std::to_string(next) + ".vcf");
        if (!foundation::Sandbox::writeFileAtomically(path, VCard::encode(m_pending.front()), foundation::FilePermissions::OwnerOnly)) {
            foundation::Log::write("address book: a contact could not be written");
            return false;
        }
        // A record leaves the queue only once its file is written. After a failure, that record
        // and the ones behind it stay for the next save().
        m_pending.erase(m_pending.begin());
        ++next;
    }
    return true;
}

std::vector<AddressBookPerson> AddressBook::allPeople()
{
    std::lock_guard lock(folderMutex());
    std::vector<AddressBookPerson> people;
    for (const auto& [number, path] : contactFiles()) {
        auto text = foundation::Sandbox::readTextFile(path);
        // Unreadable files and text that does not decode as a vCard are skipped.
        if (auto person = text ? VCard::decode(*text) : std::nullopt)
            people.push_back(std::move(*person));
    }
    return people;
}

}
