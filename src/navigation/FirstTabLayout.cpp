/*
 * Sets only the vertical origins of the first tab's header and content, skipping either one if it
 * is null. Below iOS 7 a first appearance gives -20 and 15 and later ones give 0 and 35; from iOS
 * 7 on the origins are 0 and 55.
 */
#include "navigation/FirstTabLayout.h"

#include "platform/ui/Device.h"
#include "platform/ui/View.h"

void FirstTabLayout::place(ui::View* header, ui::View* content, bool firstAppearance)
{
    const bool newIOS = ui::isNewIOS();
    if (header) {
        auto frame = header->frame();
        frame.origin.y = firstAppearance && !newIOS ? -20 : 0;
        header->setFrame(frame);
    }
    if (content) {
        auto frame = content->frame();
        frame.origin.y = newIOS ? 55 : (firstAppearance ? 15 : 35);
        content->setFrame(frame);
    }
}
