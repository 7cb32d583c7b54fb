/*
 * Turns a view tree into text, either nested JSON (json) or an indented outline with one line per
 * view (outline). Both recurse through subviews, build a Node per view holding its frame and the
 * ViewDescription that View::describe fills, skip subviews isDescriptionPart assigns to a Button,
 * and add alert or sheet snapshots as extra children of the root. The outline also filters through
 * ShownViews, which first lists the drawn views in painting order with their visible and opaque
 * rectangles, then keeps only views showing something plus their ancestors up to the root. Every
 * number passes through formatNumber, which rounds to two decimals.
 */
#include "platform/ui/ViewTreeDump.h"

#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewDescription.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace ui {

namespace {

void appendNumber(std::string& out, double value) { out += ViewTreeDump::formatNumber(value); }

void appendFrameNumbers(std::string& out, const graphics::Rect& frame, const char* separator)
{
    // Order is x, y, width, height.
    appendNumber(out, frame.x());
    out += separator;
    appendNumber(out, frame.y());
    out += separator;
    appendNumber(out, frame.width());
    out += separator;
    appendNumber(out, frame.height());
}

void appendTexts(std::string& out, const std::vector<std::string>& texts, const char* separator)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += separator;
        // Texts are written as escaped JSON strings in the outline as well.
        foundation::appendJsonString(out, texts[i]);
    }
}

struct Node {
    const View& view;
    graphics::Rect frame;
    ViewDescription description;

    Node(const View& v, bool isRoot)
        : view(v)
        , frame(isRoot ? v.frame() : v.convertRectToView(v.bounds(), nullptr))
    {
        v.describe(description);
    }
};

template<typename Visit>
void forEachShownChild(const View& view, HiddenViews hidden, Visit&& visit)
{
    for (const auto& child : view.subviews()) {
        // Hidden children are skipped only under HiddenViews::Omit; button parts are always
        // skipped.
        if (hidden == HiddenViews::Omit && child->isHidden())
            continue;
        if (ViewTreeDump::isDescriptionPart(view, *child))
            continue;
        visit(*child);
    }
}

// The part of `view` (at `frame` in root coordinates, drawn inside `clip`) that nothing below shows through: all of
// it for an opaque background, the picture's place for an opaque picture; empty when none.
graphics::Rect paintedOver(const View& view, const graphics::Rect& frame, const graphics::Rect& clip)
{
    const auto& background = view.backgroundColor();
    // A background counts only at full alpha, limited to the clip.
    graphics::Rect painted = background && background->alpha() >= 1 ? frame.intersection(clip) : graphics::Rect {};
    const auto* imageView = dynamic_cast<const ImageView*>(&view);
    if (imageView && imageView->currentImage() && imageView->currentImage()->isOpaque()) {
        // imageRect is in bounds coordinates and is shifted by frame origin minus bounds origin:
        // with frame origin (10, 20) and bounds origin (0, 5), an imageRect at (0, 5) lands at
        // (10, 20).
        const graphics::Rect place = imageView->imageRect().offsetBy(frame.x() - view.bounds().x(), frame.y() - view.bounds().y());
        const graphics::Rect picture = place.intersection(view.clipsToBounds() ? frame.intersection(clip) : clip);
        // One rectangle is returned, so the picture replaces the background only when there is
        // none or the picture covers all of it.
        if (painted.isEmpty() || picture.contains(painted))
            painted = picture;
    }
    return painted;
}

// The views the screen shows something of, with the views around them: a view shows when some of it lies inside
// the root and its clipping superviews and it is not entirely under the opaque part (background or picture) of a
// view drawn after it, itself shown at full alpha.
class ShownViews {
public:
    explicit ShownViews(const View& root)
    {
        // The root is clipped to its own bounds and starts at full alpha.
        collect(root, root.bounds(), true, root);
        for (std::size_t i = 0; i < m_drawn.size(); ++i) {
            const Drawn& drawn = m_drawn[i];
            // Views with nothing inside their clip, or wholly under a later opaque area, mark
            // nothing.
            if (drawn.shown.isEmpty() || coveredAfter(i))
                continue;
            // Marks the view and its superviews up to the root; the walk stops at the first view
            // already marked, since its ancestors were marked along with it.
            for (const View* v = drawn.view; v && m_shown.insert(v).second; v = v == &root ? nullptr : v->superview()) { }
        }
    }

    bool contains(const View& view) const { return m_shown.contains(&view); }

private:
    struct Drawn {
        const View* view;
        graphics::Rect shown;
        graphics::Rect opaque;
    };

    // In drawing order: a view before what it holds, a later subview after an earlier one with all it holds.
    void collect(const View& view, const graphics::Rect& clip, bool opaqueAlpha, const View& root)
    {
        // Hidden views and those with alpha under 0.01 are left out together with everything
        // inside them.
        if (view.isHidden() || view.alpha() < 0.01)
            return;
        // Full alpha is inherited: anything under a translucent ancestor covers nothing.
        opaqueAlpha = opaqueAlpha && view.alpha() >= 1;
        graphics::Rect frame = &view == &root ? view.bounds() : view.convertRectToView(view.bounds(), &root);
        graphics::Rect shown = frame.intersection(clip);
        m_drawn.push_back({ &view, shown, opaqueAlpha ? paintedOver(view, frame, clip) : graphics::Rect {} });
        // Only clipsToBounds views narrow the clip; an empty clip stops the descent, so children
        // of a zero-size clipping view are never listed.
        graphics::Rect childClip = view.clipsToBounds() ? shown : clip;
        if (childClip.isEmpty())
            return;
        for (const auto& child : view.subviews())
            collect(*child, childClip, opaqueAlpha, root);
    }

    bool coveredAfter(std::size_t index) const
    {
        const graphics::Rect& shown = m_drawn[index].shown;
        // Only entries later in painting order are drawn over this one; ancestors come earlier, so
        // a view is never covered by its own ancestors.
        for (std::size_t j = index + 1; j < m_drawn.size(); ++j) {
            if (!m_drawn[j].opaque.isEmpty() && m_drawn[j].opaque.contains(shown))
                return true;
        }
        return false;
    }

    std::vector<Drawn> m_drawn;
    std::unordered_set<const View*> m_shown;
};

void appendStringMember(std::string& out, const char* key, const std::optional<std::string>& value)
{
    // Absent and empty strings are both left out.
    if (!value || value->empty())
        return;
    out += ",\"";
    out += key;
    out += "\":";
    foundation::appendJsonString(out, *value);
}

// An alert or sheet as a node of its own: it lies over the whole root and takes every touch.
void appendAlertJson(std::string& out, const AlertSnapshot& alert, const graphics::Rect& frame)
{
    // The frame passed in is the root node's frame.
    out += alert.kind == AlertKind::Alert ? "{\"class\":\"AlertView\",\"frame\":[" : "{\"class\":\"ActionSheet\",\"frame\":[";
    appendFrameNumbers(out, frame, ",");
    out += ']';
    if (alert.tag != 0)
        out += ",\"tag\":" + std::to_string(alert.tag);
    appendStringMember(out, "title", alert.title);
    appendStringMember(out, "text", alert.message);
    out += ",\"buttons\":[";
    appendTexts(out, alert.buttons, ",");
    out += "]}";
}

// onTop is passed only at the root; recursive calls leave it empty.
void appendJson(std::string& out, const View& view, bool isRoot, HiddenViews hidden, std::span<const AlertSnapshot> onTop = {})
{
    Node node(view, isRoot);
    const ViewDescription& d = node.description;
    out += "{\"class\":";
    foundation::appendJsonString(out, view.className());
    if (d.controller) {
        out += ",\"controller\":";
        foundation::appendJsonString(out, *d.controller);
    }
    out += ",\"frame\":[";
    appendFrameNumbers(out, node.frame, ",");
    out += ']';
    if (view.tag() != 0) {
        out += ",\"tag\":";
        out += std::to_string(view.tag());
    }
    appendStringMember(out, "element", d.element);
    appendStringMember(out, "text", d.text);
    appendStringMember(out, "title", d.title);
    appendStringMember(out, "image", d.image);
    if (view.isHidden())
        out += ",\"hidden\":true";
    // Alpha exactly 1 is left out; selected and loading are written only when true, enabled only
    // when false.
    if (view.alpha() != 1) {
        out += ",\"alpha\":";
        appendNumber(out, view.alpha());
    }
    if (d.selected.value_or(false))
        out += ",\"selected\":true";
    if (!d.enabled.value_or(true))
        out += ",\"enabled\":false";
    appendStringMember(out, "url", d.url);
    if (d.loading.value_or(false))
        out += ",\"loading\":true";
    appendStringMember(out, "placeholder", d.placeholder);
    // The children array opens lazily, so a view with no listed children and no alerts gets no
    // children key.
    bool first = true;
    forEachShownChild(view, hidden, [&](const View& child) {
        out += first ? ",\"children\":[" : ",";
        first = false;
        // JSON follows the caller's hidden setting, unlike the outline, which always omits hidden
        // views.
        appendJson(out, child, false, hidden);
    });
    for (const auto& alert : onTop) {
        out += first ? ",\"children\":[" : ",";
        first = false;
        appendAlertJson(out, alert, node.frame);
    }
    if (!first)
        out += ']';
    out += '}';
}

void appendQuoted(std::string& out, const char* key, const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return;
    out += ' ';
    out += key;
    out += '=';
    foundation::appendJsonString(out, *value);
}

void appendOutlineFrame(std::string& out, const graphics::Rect& frame, int tag)
{
    out += " [";
    appendFrameNumbers(out, frame, ", ");
    out += ']';
    if (tag != 0)
        out += " tag=" + std::to_string(tag);
}

void appendAlertOutline(std::string& out, const AlertSnapshot& alert, const graphics::Rect& frame, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += alert.kind == AlertKind::Alert ? "AlertView" : "ActionSheet";
    appendOutlineFrame(out, frame, alert.tag);
    appendQuoted(out, "title", alert.title);
    appendQuoted(out, "text", alert.message);
    out += " buttons=[";
    appendTexts(out, alert.buttons, ", ");
    out += "]\n";
}

void appendOutline(std::string& out, const View& view, bool isRoot, const ShownViews& shownViews, int depth,
    std::span<const AlertSnapshot> onTop = {})
{
    Node node(view, isRoot);
    const ViewDescription& d = node.description;
    // Two spaces of indent per depth level.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.className();
    if (d.controller)
        out += " <" + *d.controller + ">";
    appendOutlineFrame(out, node.frame, view.tag());
    appendQuoted(out, "element", d.element);
    appendQuoted(out, "text", d.text);
    appendQuoted(out, "title", d.title);
    appendQuoted(out, "image", d.image);
    if (view.isHidden())
        out += " hidden";
    if (view.alpha() != 1)
        out += " alpha=" + ViewTreeDump::formatNumber(view.alpha());
    if (d.selected.value_or(false))
        out += " selected";
    if (!d.enabled.value_or(true))
        out += " disabled";
    appendQuoted(out, "url", d.url);
    if (d.loading.value_or(false))
        out += " loading";
    appendQuoted(out, "placeholder", d.placeholder);
    out += '\n';
    forEachShownChild(view, HiddenViews::Omit, [&](const View& child) {
        // A child not kept by ShownViews has no kept descendants either, since marking one marks
        // its ancestors, so its whole subtree is dropped.
        if (shownViews.contains(child))
            appendOutline(out, child, false, shownViews, depth + 1);
    });
    for (const auto& alert : onTop)
        appendAlertOutline(out, alert, node.frame, depth + 1);
}

}

bool ViewTreeDump::isDescriptionPart(const View& parent, const View& child)
{
    const auto* button = dynamic_cast<const Button*>(&parent);
    // Only a Button parent can claim parts; isOwnPart decides which.
    return button && button->isOwnPart(child);
}

std::string ViewTreeDump::formatNumber(double value)
{
    // NaN and infinities print as 0.
    if (!std::isfinite(value))
        return "0";
    // Rounds to hundredths: 12.345 becomes 12.35 and 2.004 becomes 2; -0.001 rounds to -0, which
    // compares equal to 0 and prints as 0.
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0)
        return "0";
    // Whole values below 1e15 in magnitude print without a decimal point.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15)
        return std::to_string(static_cast<long long>(rounded));
    std::string text = foundation::formatFixed(rounded, 2);
    // Trailing zeros of the two decimals are trimmed, so 3.10 prints as 3.1.
    while (text.back() == '0')
        text.pop_back();
    return text;
}

std::string ViewTreeDump::json(const View& root, HiddenViews hidden, std::span<const AlertSnapshot> onTop)
{
    std::string out;
    out.reserve(256);
    appendJson(out, root, true, hidden, onTop);
    return out;
}

std::string ViewTreeDump::outline(const View& root, std::span<const AlertSnapshot> onTop)
{
    std::string out;
    // ShownViews is built once for the whole tree before the walk starts.
    appendOutline(out, root, true, ShownViews(root), 0, onTop);
    return out;
}

}
