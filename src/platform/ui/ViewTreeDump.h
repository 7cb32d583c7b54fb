#pragma once

#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Forward.h"

#include <span>
#include <string>

namespace ui {

enum class HiddenViews { Omit, Include };

// The view tree as the device shell prints it. json(): one line, each node
// {"class","controller","frame":[x,y,w,h] in window coordinates,"tag","text","title","image","hidden","alpha",
// "selected","enabled","url","placeholder","children"} with default values left out; numbers compact (integers
// without a fraction, others to two decimals); hidden views and what lies below them are left out unless included.
// outline(): the same nodes indented for people, of what the screen shows only: it leaves out, besides, views
// outside the root and its clipping superviews and views entirely under an opaque view drawn after them (unless
// something inside them shows). `onTop`, the alerts and action sheets on screen, follow the root's subviews as
// nodes of their own ("AlertView" or "ActionSheet", the root's frame, title, message as text, buttons), front-most
// last. Main thread.
class ViewTreeDump {
public:
    static std::string json(const View& root, HiddenViews hidden = HiddenViews::Omit, std::span<const AlertSnapshot> onTop = {});
    static std::string outline(const View& root, std::span<const AlertSnapshot> onTop = {});
    // A subview that only repeats its superview's description (a button's own title label and image views);
    // the dump and the text queries pass over it.
    static bool isDescriptionPart(const View& parent, const View& child);
    // A number as the dump prints it: 320, 106.67, -0.5.
    static std::string formatNumber(double value);
};

}
