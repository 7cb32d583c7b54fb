/*
 * Holds the one process-wide pasteboard in a function-local static, built on the first call.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/NoDestructor.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    static foundation::NoDestructor<Pasteboard> pasteboard { Pasteboard() };
    return pasteboard.get();
}

}
