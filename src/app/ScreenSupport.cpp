/*
 * Reads the settings through the shared delegate, and renders a value as text, with absent or null
 * giving an empty string.
 */
#include "app/ScreenSupport.h"

#include "app/AppDelegate.h"

namespace app {

foundation::Value settings()
{
    auto delegate = AppDelegate::shared();
    return delegate ? delegate->XMLDict() : foundation::Value();
}

std::string shownText(const foundation::Value& value)
{
    return value.isNullOrAbsent() ? std::string() : foundation::describe(value);
}
}
