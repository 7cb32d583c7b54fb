#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    static auto* pasteboard = new Pasteboard; // process-wide, never destroyed
    return *pasteboard;
}

}
