#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

namespace shell {

enum class CommandKind {
    Tree,
    Screen,
    Tap,
    TapText,
    TapTag,
    Type,
    Drag,
    LongPress,
    Wait,
    Settle,
    WaitFor,
    Alerts,
    AlertTap,
    Opened,
    Defaults,
    PullDown,
    PullUp,
    ScrollTo,
    PickImage,
    PickCancel,
    Quit,
};

// One parsed line of a shell script. Only the fields of its kind are set.
struct Command {
    CommandKind kind = CommandKind::Quit;
    // tap-text, type, wait-for, alert-tap; pick-image: the picture file.
    std::string text;
    // tap-tag.
    int tag = 0;
    // scroll-to.
    int row = 0;
    // tap, long-press: `point`; drag: from `point` to `endPoint`.
    graphics::Point point;
    graphics::Point endPoint;
    // wait, long-press; drag and wait-for when given.
    std::optional<double> seconds;
    // tree --all.
    bool includeHidden = false;

    friend bool operator==(const Command&, const Command&) = default;
};

}
