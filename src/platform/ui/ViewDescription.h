#pragma once

#include <optional>
#include <string>

namespace ui {

// What a view shows beyond its geometry, filled by View::describe for the tree dump; unset fields are left out.
struct ViewDescription {
    std::optional<std::string> text;
    std::optional<std::string> title;
    // The picture shown: bundle name, file path or address.
    std::optional<std::string> image;
    std::optional<std::string> url;
    // A web page's element: its tag ("a", "img", "p", …).
    std::optional<std::string> element;
    // A web view still loading its page.
    std::optional<bool> loading;
    std::optional<std::string> placeholder;
    std::optional<bool> selected;
    std::optional<bool> enabled;
    // Class name of the view controller whose root view this is.
    std::optional<std::string> controller;
};

}
