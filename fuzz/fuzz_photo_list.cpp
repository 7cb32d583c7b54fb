// "protocol://" photo lists from exchange-centre pages: the start index names a picture equal to "curimg" (the
// last one), one caption per picture, and the list written back as an address reads as the same list.
#include "FuzzSupport.h"

#include "exchange/ExchangePhotoList.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/Url.h"

using foundation::Dictionary;
using foundation::Value;

namespace {

std::string addressOf(const ExchangePhotoList& list)
{
    foundation::Array root;
    for (const auto& url : list.pictures.imgConArray)
        root.push_back(Value(Dictionary { { "url", Value(url) } }));
    Dictionary json;
    json.set("root", Value(std::move(root)));
    if (list.curimg)
        json.set("curimg", Value(*list.curimg));
    return "protocol://" + foundation::percentEscapeFormValue(foundation::toJson(Value(std::move(json))));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto rest = bytesOf(data, size);
    const auto list = ExchangePhotoList::read("protocol://" + std::string(rest));
    const auto& urls = list.pictures.imgConArray;

    if (list.startIndex) {
        FUZZ_CHECK(list.curimg);
        FUZZ_CHECK(*list.startIndex >= 0 && static_cast<std::size_t>(*list.startIndex) < urls.size());
        for (auto i = static_cast<std::size_t>(*list.startIndex); i < urls.size(); ++i)
            FUZZ_CHECK((urls[i] == *list.curimg) == (i == static_cast<std::size_t>(*list.startIndex)));
    } else if (list.curimg) {
        for (const auto& url : urls)
            FUZZ_CHECK(url != *list.curimg);
    }

    const auto captions = list.pictures.captions();
    FUZZ_CHECK(captions.size() == urls.size());
    for (std::size_t i = 0; i < captions.size(); ++i)
        FUZZ_CHECK(captions[i] == ":" + std::to_string(i + 1) + "/" + std::to_string(urls.size()));

    const auto again = ExchangePhotoList::read(addressOf(list));
    FUZZ_CHECK(again.pictures.imgConArray == urls);
    FUZZ_CHECK(again.curimg == list.curimg);
    FUZZ_CHECK(again.startIndex == list.startIndex);

    // Only the prefix makes an address a photo list.
    FUZZ_CHECK(ExchangePhotoList::read(rest).pictures.imgConArray.empty() || rest.starts_with(ExchangePhotoList::prefix));
    return 0;
}
