#include "TemporaryFolder.h"
#include "platform/foundation/Sandbox.h"
#include "shell/PictureSet.h"

#include <gtest/gtest.h>

using shell::PictureSet;
using testing_shell::sourceDirectory;

// The committed pictures are the output of the drawing code: a changed drawing needs `portal pictures`.
TEST(PictureSetTests, CommittedPicturesMatchTheirDrawings)
{
    for (const auto& spec : PictureSet::all()) {
        SCOPED_TRACE(spec.path);
        const auto bytes = foundation::Sandbox::readFile(sourceDirectory() / spec.path);
        ASSERT_TRUE(bytes) << "missing; run scripts/draw-pictures";
        const auto committed = graphics::Image::decode(*bytes);
        ASSERT_TRUE(committed);
        EXPECT_EQ(committed->pixelWidth(), spec.pixelWidth);
        EXPECT_EQ(committed->pixelHeight(), spec.pixelHeight);
        if (spec.path.ends_with(".png")) {
            EXPECT_TRUE(committed->pixels() == PictureSet::render(spec).pixels()) << "stale; run scripts/draw-pictures";
        }
    }
}
