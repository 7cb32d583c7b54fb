/*
 * Checks every recipe in PictureSet::all() against its committed file under the source directory.
 * The decoded image must have the recipe's pixel size, and a PNG must also match, pixel for pixel,
 * what PictureSet::render draws now.
 */
#include "SourceDirectory.h"
#include "platform/foundation/Sandbox.h"
#include "shell/PictureSet.h"

#include <gtest/gtest.h>

using shell::PictureSet;
using testing_shell::sourceDirectory;

// The committed pictures are the output of the drawing code: a changed drawing needs `portal pictures`.
TEST(PictureSetTests, CommittedPicturesMatchTheirDrawings)
{
    for (const auto& recipe : PictureSet::all()) {
        SCOPED_TRACE(recipe.path);
        const auto bytes = foundation::Sandbox::readFile(sourceDirectory() / recipe.path);
        ASSERT_TRUE(bytes) << "missing; run scripts/draw-pictures";
        const auto committed = graphics::Image::decode(*bytes);
        ASSERT_TRUE(committed);
        EXPECT_EQ(committed->pixelWidth(), recipe.pixelWidth);
        EXPECT_EQ(committed->pixelHeight(), recipe.pixelHeight);
        // Only PNG files are compared pixel by pixel; any other kind of file is checked for size
        // alone.
        if (recipe.path.ends_with(".png")) {
            EXPECT_TRUE(committed->pixels() == PictureSet::render(recipe).pixels()) << "stale; run scripts/draw-pictures";
        }
    }
}
