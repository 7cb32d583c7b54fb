/*
 * Builds an item's detail address from the settings' phone address, a news or product path, the
 * escaped item id and the escaped application id.
 */
#include "web/DetailPageAddress.h"

#include "app/ScreenSupport.h"
#include "platform/foundation/Url.h"

namespace DetailPageAddress {

std::string forItem(const foundation::Value& settings, Kind kind, const foundation::Value& id)
{
    const char* page = kind == Kind::News ? "/NewsDetail.aspx?nid=" : "/ProductsDetial.aspx?pid=";
    return app::shownText(settings["phoneipaddress"]) + page + foundation::percentEscapeFormValue(app::shownText(id)) + "&apps_id="
        + foundation::percentEscapeFormValue(app::shownText(settings["appsid"]));
}

}
