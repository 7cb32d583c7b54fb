/*
 * Answers the demo's account requests from account.json plus whatever the run changes in memory.
 * Through api(), sendCode records that a code was sent, verifyCode checks it against demoCode, and
 * setPassword consumes the verification, so for each number these calls must come in that order.
 * Registered numbers and reset passwords go into m_registered, which login() checks before the
 * file's own account. answer() handles the nickname change, the avatar upload and the versioned
 * avatar address. Each path that reads or changes this state holds m_mutex.
 */
#include "shell/DemoUserService.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>

namespace shell {

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;

namespace {

constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n";
// Larger pictures are refused rather than kept in memory.
constexpr std::size_t largestAvatar = 4 * 1024 * 1024;

std::string field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

DemoHttpReply json(const Value& value, int status = 200)
{
    return { status, "application/json; charset=utf-8", foundation::toJson(value) };
}

// The service's answers carry their outcome as the "Text" of the first element of "error".
DemoHttpReply outcome(std::string text, int status = 200)
{
    // Produces {"error":[{"Text": text}]}, with the given status.
    return json(Dictionary { { "error", Array { Dictionary { { "Text", std::move(text) } } } } }, status);
}

// As the application checks it: 11 digits, the first a 1.
bool isPhoneNumber(const std::string& text)
{
    // "12345678901" passes; any other length or a first digit other than 1 fails.
    return text.size() == 11 && text[0] == '1' && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

DemoHttpReply notFound()
{
    return { 404, "text/plain; charset=utf-8", "Not Found" };
}

}

DemoUserService::DemoUserService(std::filesystem::path folder, std::string host)
    : m_folder(std::move(folder))
    , m_host(std::move(host))
{
    // A missing or unparsable file, or one that is not an object, leaves m_account as is. Then
    // isTheAccount() is always false, and only numbers registered in this run can log in.
    const auto text = foundation::Sandbox::readTextFile(m_folder / "account.json");
    const auto parsed = text ? foundation::JsonReader::parse(*text) : std::nullopt;
    if (parsed && parsed->isDictionary())
        m_account = *parsed;
}

bool DemoUserService::answersType(std::string_view type)
{
    return type == "userLogin" || type == "MessageAuthenticationCode" || type == "VerificationCode" || type == "userRegister";
}

DemoHttpReply DemoUserService::api(const std::map<std::string, std::string>& fields)
{
    const std::string type = field(fields, "type");
    // The lock is held across the whole dispatch. Any other type, userLogin included, goes to
    // login().
    std::lock_guard lock(m_mutex);
    if (type == "MessageAuthenticationCode")
        return sendCode(fields);
    if (type == "VerificationCode")
        return verifyCode(fields);
    if (type == "userRegister")
        return setPassword(fields);
    return login(fields);
}

bool DemoUserService::isKnown(const std::string& phone) const
{
    // True for a number registered in this run or for the file account's number. An empty phone
    // never matches the file account.
    return m_registered.contains(phone) || (!phone.empty() && phone == m_account["phoneNum"].textOr(""));
}

DemoHttpReply DemoUserService::sendCode(const std::map<std::string, std::string>& fields)
{
    const std::string phone = field(fields, "phoneNum");
    // types=1 asks for a reset, which needs a known number; registration needs an unknown one.
    const bool reset = field(fields, "types") == "1";
    if (!isPhoneNumber(phone))
        return outcome("手机号码格式不正确");
    if (!reset && isKnown(phone))
        return outcome("该手机号已注册");
    if (reset && !isKnown(phone))
        return outcome("该手机号未注册");
    // A new code clears an earlier verification, so the number must be verified again.
    m_codesSent.insert(phone);
    m_verified.erase(phone);
    return outcome("发送成功！");
}

DemoHttpReply DemoUserService::verifyCode(const std::map<std::string, std::string>& fields)
{
    const std::string phone = field(fields, "phoneNum");
    // The code must equal demoCode, and a code must first have been sent to this same number.
    if (!m_codesSent.contains(phone) || field(fields, "code") != demoCode)
        return outcome("验证码错误");
    m_verified.insert(phone);
    return outcome("Success！");
}

DemoHttpReply DemoUserService::setPassword(const std::map<std::string, std::string>& fields)
{
    const std::string phone = field(fields, "phoneNum");
    const std::string password = field(fields, "password");
    // Here types=2 means a reset. The verification check comes before every other check.
    const bool reset = field(fields, "types") == "2";
    if (!m_verified.contains(phone))
        return outcome("请先验证手机号");
    if (password.empty())
        return outcome("密码不能为空");
    if (!reset && isKnown(phone))
        return outcome("该手机号已注册");
    if (reset && !isKnown(phone))
        return outcome("该手机号未注册");
    // The verification is consumed, so any further change needs a new code.
    m_verified.erase(phone);
    m_codesSent.erase(phone);
    auto& account = m_registered[phone];
    // The file account keeps its UserID on reset. A new number gets 10001 plus the map size after
    // insertion, so the first new number in an empty map gets "10002".
    if (account.userId.empty())
        account.userId = phone == m_account["phoneNum"].textOr("") ? foundation::describe(m_account["UserID"])
                                                                     : std::to_string(10001 + m_registered.size());
    account.password = password;
    return outcome("Success");
}

bool DemoUserService::isTheAccount(const std::map<std::string, std::string>& fields) const
{
    // Only the file account's UserID matches, so accounts registered in this run cannot change a
    // nickname or avatar.
    return m_account.isDictionary() && field(fields, "user_id") == foundation::describe(m_account["UserID"]);
}

std::string DemoUserService::avatarAddress() const
{
    // The address carries the avatar version, so each upload gets a new address and earlier ones
    // stop resolving. Version 0 is ".../user/avatar/0.png".
    return "http://" + m_host + "/user/avatar/" + std::to_string(m_avatarVersion) + ".png";
}

DemoHttpReply DemoUserService::login(const std::map<std::string, std::string>& fields)
{
    const std::string phone = field(fields, "phoneNum");
    // The file account's number is skipped here even when registered, so a reset password for it
    // is handled by the path below.
    if (const auto registered = m_registered.find(phone); registered != m_registered.end() && phone != m_account["phoneNum"].textOr("")) {
        if (field(fields, "password") != registered->second.password)
            return outcome("手机号或密码错误");
        // A new account: its number as nickname, the shared picture as avatar.
        return json(Dictionary { { "error", Array { Dictionary { { "Text", "登录成功" }, { "UserID", registered->second.userId },
            { "nickName", phone }, { "userHeadImg", avatarAddress() } } } } });
    }
    const std::string accountPhone = m_account["phoneNum"].textOr("");
    const auto reset = m_registered.find(accountPhone);
    // A password reset in this run replaces the one from account.json.
    const std::string password = reset != m_registered.end() ? reset->second.password : m_account["password"].textOr("");
    if (accountPhone.empty() || phone != accountPhone || field(fields, "password") != password)
        return outcome("手机号或密码错误");
    // A nickname changed in this run wins over the file's.
    Dictionary user {
        { "Text", "登录成功" },
        { "nickName", m_nickName ? Value(*m_nickName) : m_account["nickName"] },
        { "userHeadImg", avatarAddress() },
    };
    for (const char* key : { "UserID", "SentCost", "ExpressName", "ExpressID", "SentTime" })
        user.set(key, m_account[key]);
    return json(Dictionary { { "error", Array { Value(std::move(user)) } } });
}

DemoHttpReply DemoUserService::answer(std::string_view path, const std::map<std::string, std::string>& fields,
    const std::map<std::string, std::string>& files)
{
    if (path == "/user/Default.aspx") {
        const std::string type = field(fields, "type");
        if (type == "UserManageNickModify")
            return changeNickname(fields);
        if (type == "UserHeadIco")
            return uploadAvatar(fields, files);
        // Any other type on this path answers "Fail" with status 404.
        return outcome("Fail", 404);
    }
    constexpr std::string_view avatars = "/user/avatar/";
    if (path.starts_with(avatars))
        return avatar(path.substr(avatars.size()));
    return notFound();
}

DemoHttpReply DemoUserService::changeNickname(const std::map<std::string, std::string>& fields)
{
    std::lock_guard lock(m_mutex);
    const std::string nickname = field(fields, "Nickname");
    if (!isTheAccount(fields) || nickname.empty())
        return outcome("Fail");
    m_nickName = nickname;
    return outcome("Success");
}

DemoHttpReply DemoUserService::uploadAvatar(const std::map<std::string, std::string>& fields, const std::map<std::string, std::string>& files)
{
    std::lock_guard lock(m_mutex);
    const auto picture = files.find("headimage");
    if (!isTheAccount(fields) || picture == files.end() || !picture->second.starts_with(pngSignature)
        || picture->second.size() > largestAvatar)
        return outcome("Fail", 400);
    m_uploadedAvatar = picture->second;
    ++m_avatarVersion;
    return outcome("Success");
}

DemoHttpReply DemoUserService::avatar(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // Only the current version's name is served; any older address answers 404.
    if (name != std::to_string(m_avatarVersion) + ".png")
        return notFound();
    if (m_avatarVersion > 0)
        return { 200, "image/png", m_uploadedAvatar };
    // Before any upload, version 0 serves avatar.png from the folder, or 404 when the file cannot
    // be read.
    const auto bytes = foundation::Sandbox::readTextFile(m_folder / "avatar.png");
    return bytes ? DemoHttpReply { 200, "image/png", *bytes } : notFound();
}

}
