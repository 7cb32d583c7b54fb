/*
 * Checks the zoom chosen for a screen 320 wide. With no viewport tag it is 320/980 when scaling to
 * fit, else 1. A tag's width or initial-scale decides it, read without regard to case or spacing,
 * so width 640 gives 0.5; zero values, a tag without them, or an empty tag give 1.
 */
#include "platform/ui/WebPageReader.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPageReaderTests, ZoomFollowsTheViewportTagOrTheSetting)
{
    struct Case {
        std::optional<std::string> viewport;
        bool scalesPageToFit;
        double zoom;
    };
    const Case cases[] = {
        { std::nullopt, true, 320.0 / 980 },
        { std::nullopt, false, 1 },
        { "width=device-width, initial-scale=1.0", true, 1 },
        { "width=device-width", false, 1 },
        { "WIDTH = 640; user-scalable=no", false, 0.5 },
        { "initial-scale=2", true, 2 },
        { "width=0, initial-scale=0", true, 1 },
        { "user-scalable=no", true, 1 },
        { "", true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewport.value_or("(none)"));
        EXPECT_DOUBLE_EQ(ui::WebPageReader::zoomFor(c.viewport, c.scalesPageToFit, 320), c.zoom);
    }
}

}
