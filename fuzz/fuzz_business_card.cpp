// Scanned business cards: each value is its field with the label's characters taken off the front, never holds a
// separator, stays UTF-8 when the text is, and a card written back behind labels of its own reads the same.
#include "FuzzSupport.h"

#include "QrCode/BusinessCard.h"
#include "platform/foundation/TextUtil.h"

#include <vector>

namespace {

// The raw field and the value read from it, for each field the card uses.
void checkValue(const std::vector<std::string>& fields, std::size_t index, std::size_t label, const std::string& value)
{
    FUZZ_CHECK(value.find(';') == std::string::npos);
    if (index >= fields.size()) {
        FUZZ_CHECK(value.empty());
        return;
    }
    const auto& field = fields[index];
    FUZZ_CHECK(field.ends_with(value));
    if (isWellFormedUtf8(field)) {
        const auto characters = foundation::codePointCount(field);
        FUZZ_CHECK(foundation::codePointCount(value) == (characters > label ? characters - label : 0));
        FUZZ_CHECK(isWellFormedUtf8(value));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = bytesOf(data, size);
    const auto card = BusinessCard::fromScannedText(text);
    const auto fields = foundation::split(text, ";");
    checkValue(fields, 0, BusinessCard::nameLabel, card.name);
    checkValue(fields, 3, BusinessCard::mobileLabel, card.mobile);
    checkValue(fields, 4, BusinessCard::emailLabel, card.email);
    checkValue(fields, 7, BusinessCard::qqLabel, card.qq);

    if (isWellFormedUtf8(text)) {
        // Labels of other lengths in bytes (Chinese) than in characters.
        const auto written = "姓名：ABCDEF" + card.name + ";公司;职务;手机号：" + card.mobile + ";电子邮箱地址" + card.email
            + ";地址;邮编;QQ号码是：：：" + card.qq + ";备注";
        FUZZ_CHECK(BusinessCard::fromScannedText(written) == card);
    }
    return 0;
}
