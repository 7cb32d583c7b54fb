/*
 * Reads a web page's layout and visible elements with one script evaluation and works out the zoom
 * a view should use. read appends a true or false argument to an embedded JavaScript function,
 * waits for its JSON answer, and copies the fields into a WebPageState. zoomFor parses the
 * viewport tag's content that read returned into a zoom factor for a given view width.
 */
#include "platform/ui/WebPageReader.h"

#include "platform/foundation/JsonReader.h"
#include "platform/foundation/TextUtil.h"
#include "platform/foundation/Value.h"
#include "platform/ui/WebEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {

namespace {

// Layout width of a page without a viewport tag, as on the phone.
constexpr double defaultLayoutWidth = 980;

// Rectangles are the viewport's, in CSS pixels; hidden, empty and off-screen elements are left out.
constexpr const char* readerFunction = R"JS((function (withElements) {
  var de = document.documentElement, body = document.body;
  var meta = document.querySelector('meta[name="viewport" i]');
  var out = { v: meta ? (meta.getAttribute('content') || '') : null, title: document.title,
    w: Math.max(de ? de.scrollWidth : 0, body ? body.scrollWidth : 0),
    h: Math.max(de ? de.scrollHeight : 0, body ? body.scrollHeight : 0),
    x: window.scrollX, y: window.scrollY, e: [] };
  if (!withElements)
    return JSON.stringify(out);
  var list = document.querySelectorAll('a[href],img,button,input,select,textarea,h1,h2,h3,h4,h5,h6,p');
  for (var i = 0; i < list.length; i++) {
    var el = list[i], r = el.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0 || r.right <= 0 || r.bottom <= 0 || r.left >= window.innerWidth || r.top >= window.innerHeight)
      continue;
    var style = getComputedStyle(el);
    if (style.visibility !== 'visible' || style.display === 'none' || parseFloat(style.opacity) === 0)
      continue;
    var tag = el.tagName.toLowerCase(), item = { t: tag, r: [r.left, r.top, r.width, r.height] }, text = '';
    if (tag === 'img') {
      text = el.getAttribute('alt') || '';
      if (el.currentSrc || el.src) item.s = el.currentSrc || el.src;
    } else if (tag === 'input' || tag === 'textarea' || tag === 'select') {
      if (tag === 'select') text = el.selectedOptions.length ? el.selectedOptions[0].text : '';
      else if (el.type === 'password') text = '\u2022'.repeat(Array.from(el.value).length);
      else text = el.value || '';
      if (el.placeholder) item.p = el.placeholder;
    } else {
      text = el.innerText || el.textContent || '';
    }
    if (tag === 'a') item.h = el.href;
    text = text.replace(/\s+/g, ' ').trim();
    var chars = Array.from(text);
    if (chars.length > 80) text = chars.slice(0, 80).join('');
    if (text) item.x = text;
    out.e.push(item);
  }
  return JSON.stringify(out);
}))JS";

// Trims spaces, tabs and line breaks at both ends, then lowercases. An all-blank string becomes
// empty: the first erase removes everything, and find_last_not_of then gives npos, whose +1 is 0.
std::string lowerTrimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return foundation::asciiLowercased(text);
}

}

std::optional<WebPageState> WebPageReader::read(WebPage& page, Detail detail, double timeoutSeconds)
{
    // The argument turns the function text into a call; "(true)" also collects the elements.
    std::string script = std::string(readerFunction) + (detail == Detail::Everything ? "(true)" : "(false)");
    WebScriptResult result = page.evaluate(script, timeoutSeconds);
    // A failed evaluation, unparsable text or a non-object answer all give nullopt.
    auto answer = result.ok ? foundation::JsonReader::parse(result.text) : std::nullopt;
    if (!answer || !answer->isDictionary())
        return std::nullopt;
    const foundation::Value& value = *answer;
    WebPageState state;
    // "v" is null when the page has no viewport tag, which leaves viewport unset; a tag with empty
    // content still gives an empty string.
    if (value["v"].isText())
        state.viewport = value["v"].textOr("");
    state.title = value["title"].textOr("");
    state.document = { value["w"].doubleValue(), value["h"].doubleValue() };
    state.scroll = { value["x"].doubleValue(), value["y"].doubleValue() };
    const foundation::Value& items = value["e"];
    // With Detail::Layout the script returns an empty "e" array, so no elements are added.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const foundation::Value& item = items[i];
        const foundation::Value& r = item["r"];
        // Keys the script left out ("s", "h", "p", "x") become empty strings.
        state.elements.push_back({ item["t"].textOr(""), item["x"].textOr(""), item["s"].textOr(""), item["h"].textOr(""),
            item["p"].textOr(""), { r[0].doubleValue(), r[1].doubleValue(), r[2].doubleValue(), r[3].doubleValue() } });
    }
    return state;
}

double WebPageReader::zoomFor(const std::optional<std::string>& viewport, bool scalesPageToFit, double viewWidth)
{
    // Without a viewport tag the page lays out 980 wide; in a 320-point view with scalesPageToFit
    // the zoom is 320 / 980 ≈ 0.33.
    if (!viewport)
        return scalesPageToFit ? viewWidth / defaultLayoutWidth : 1;
    std::optional<double> width;
    std::optional<double> initialScale;
    const std::string& content = *viewport;
    std::size_t start = 0;
    while (start < content.size()) {
        // Parts are split on commas or semicolons, e.g. "width=device-width, initial-scale=1".
        std::size_t end = content.find_first_of(",;", start);
        if (end == std::string::npos)
            end = content.size();
        std::string part = content.substr(start, end - start);
        start = end + 1;
        std::size_t equals = part.find('=');
        // A part without "=" is skipped.
        if (equals == std::string::npos)
            continue;
        std::string key = lowerTrimmed(part.substr(0, equals));
        std::string value = lowerTrimmed(part.substr(equals + 1));
        // device-width stands for the view's own width, which gives a zoom of 1; "width=640" in a
        // 320-point view gives 0.5.
        if (key == "width")
            width = value == "device-width" ? viewWidth : foundation::doubleValue(value);
        else if (key == "initial-scale")
            initialScale = foundation::doubleValue(value);
    }
    // A positive width takes precedence over initial-scale; a zero or negative width falls through
    // to the scale.
    if (width && *width > 0)
        return viewWidth / *width;
    if (initialScale && *initialScale > 0)
        return *initialScale;
    // Neither setting is usable, so the page is shown at its natural size.
    return 1;
}

}
