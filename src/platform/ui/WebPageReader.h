#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class WebPage;

// One element of a page that a person would look at or tap; its rectangle in CSS pixels of the viewport.
struct WebPageElement {
    std::string tagName;
    // Collapsed white space, at most 80 characters.
    std::string text;
    std::string source;
    std::string href;
    std::string placeholder;
    graphics::Rect rect;
};

// What a page shows, read in one round trip to its script engine.
struct WebPageState {
    // The content of the viewport tag, when the page has one.
    std::optional<std::string> viewport;
    std::string title;
    // CSS pixels.
    graphics::Size document;
    graphics::Point scroll;
    // The visible elements in document order (only when asked for).
    std::vector<WebPageElement> elements;
};

// Reads a page's state for the web view: its layout settings, size, scrolling and visible elements.
class WebPageReader {
public:
    enum class Detail { Layout, Everything };
    // Nullopt when the page gave no readable answer within `timeoutSeconds`.
    static std::optional<WebPageState> read(WebPage& page, Detail detail, double timeoutSeconds);
    // The zoom of a page in a view `viewWidth` points wide: a viewport tag's width fills the view; without one the
    // page lays out 980 CSS pixels wide, shrunk to the view when `scalesPageToFit`, else at natural size.
    static double zoomFor(const std::optional<std::string>& viewport, bool scalesPageToFit, double viewWidth);
};

}
