/*
 * Turns a photo-list address into its pictures and start index, returning an empty list at the
 * first step that fails.
 */
#include "exchange/ExchangePhotoList.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Url.h"

using foundation::Value;

ExchangePhotoList ExchangePhotoList::read(std::string_view address)
{
    ExchangePhotoList list;
    if (!isPhotoList(address))
        return list;
    const auto json = foundation::JsonReader::parse(foundation::percentUnescape(address.substr(prefix.size())));
    if (!json)
        return list;
    // A missing or non-list "root" leaves no pictures, but curimg is still read.
    if (const auto* root = (*json)["root"].array()) {
        for (const auto& entry : *root) {
            // An entry without an address has no picture to show.
            if (const auto* url = entry["url"].textPointer())
                list.pictures.imgConArray.push_back(*url);
        }
    }
    if (const auto* current = (*json)["curimg"].textPointer()) {
        list.curimg = *current;
        const auto& urls = list.pictures.imgConArray;
        // Walks from the end so the last equal address wins: urls a, b, a with curimg a give 2.
        for (std::size_t i = urls.size(); i-- > 0;) {
            if (urls[i] == *current) {
                list.startIndex = static_cast<int>(i);
                break;
            }
        }
    }
    return list;
}
