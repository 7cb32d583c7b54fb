/*
 * Drives the image picker on a simulated device. Source availability follows the device's flags.
 * Picking a file hands the delegate the original and, when editing is allowed, a centred square
 * crop; cancelling or a failed pick behaves as checked. A fixture shows a root controller in the
 * simulator, presents each picker from it and records delegate calls.
 */
#include "platform/kits/ImagePicker.h"

#include "platform/foundation/Sandbox.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using kits::ImagePicker;
using kits::ImagePickerSourceType;
using kits::PickedMedia;

namespace {

// Records each callback and dismisses the picker inside it, which the tests rely on to see
// frontMost() return null afterwards.
class RecordingDelegate : public kits::ImagePickerDelegate {
public:
    void didFinishPickingMediaWithInfo(ImagePicker& picker, const foundation::Value& info, const PickedMedia& media) override
    {
        events.push_back("picked");
        lastInfo = info;
        lastMedia = media;
        picker.dismissViewControllerAnimated(false);
    }
    void imagePickerControllerDidCancel(ImagePicker& picker) override
    {
        events.push_back("cancelled");
        picker.dismissViewControllerAnimated(false);
    }

    std::vector<std::string> events;
    foundation::Value lastInfo;
    PickedMedia lastMedia;
};

// Packed as 0xRRGGBBAA, the form pixelAt returns.
constexpr std::uint32_t red = 0xff0000ff;
constexpr std::uint32_t green = 0x00ff00ff;
constexpr std::uint32_t blue = 0x0000ffff;

class ImagePickerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = ui::ViewController::create();
        sim.showController(root);
    }

    // A 40 x 20 picture: a red band of 10 columns, 20 green ones, then 10 blue ones.
    std::string writeBandedPicture()
    {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                std::uint32_t colour = x < 10 ? red : x < 30 ? green : blue;
                // Shifting by 24, 16, 8 and 0 writes the packed colour's bytes as R, G, B, A.
                for (int shift : { 24, 16, 8, 0 })
                    rgba.push_back(static_cast<std::uint8_t>(colour >> shift));
            }
        }
        auto png = graphics::Image(40, 20, std::move(rgba)).encodePng();
        auto path = foundation::Sandbox::documents() / "banded.png";
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(png && foundation::Sandbox::writeFileAtomically(path, *png));
        return path.string();
    }

    std::shared_ptr<ImagePicker> present(bool allowsEditing)
    {
        auto picker = ImagePicker::create();
        picker->setAllowsEditing(allowsEditing);
        picker->setDelegate(delegate);
        root->presentViewController(picker, false);
        return picker;
    }

    support::Simulator sim;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}

TEST_F(ImagePickerTests, SourcesFollowTheDevice)
{
    struct Case {
        bool camera;
        bool library;
    } cases[] = { { true, true }, { false, true }, { true, false }, { false, false } };
    for (auto c : cases) {
        ui::Device::current().setCameraAvailable(c.camera);
        ui::Device::current().setPhotoLibraryAvailable(c.library);
        EXPECT_EQ(ImagePicker::isSourceTypeAvailable(ImagePickerSourceType::Camera), c.camera);
        EXPECT_EQ(ImagePicker::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary), c.library);
    }
}

TEST_F(ImagePickerTests, EditedPictureIsTheCentredSquare)
{
    auto file = writeBandedPicture();
    auto picker = present(true);
    ASSERT_EQ(ImagePicker::frontMost(), picker);
    ASSERT_TRUE(picker->pick(file));

    ASSERT_EQ(delegate->events, std::vector<std::string> { "picked" });
    auto& media = delegate->lastMedia;
    ASSERT_TRUE(media.original && media.edited);
    EXPECT_EQ(media.original->pixelWidth(), 40);
    EXPECT_EQ(media.original->pixelAt(0, 0), red);
    EXPECT_EQ(media.original->pixelAt(39, 19), blue);
    // The 40 × 20 picture crops to its centred 20 × 20 square from x = (40 - 20) / 2 = 10, all
    // green columns, which is also the reported crop rect {10, 0, 20, 20}.
    EXPECT_EQ(media.edited->pixelWidth(), 20);
    EXPECT_EQ(media.edited->pixelHeight(), 20);
    EXPECT_EQ(media.edited->pixelAt(0, 0), green);
    EXPECT_EQ(media.edited->pixelAt(19, 19), green);
    EXPECT_EQ(delegate->lastInfo[ImagePicker::mediaTypeKey], foundation::Value("public.image"));
    EXPECT_EQ(delegate->lastInfo[ImagePicker::cropRectKey], foundation::Value(foundation::Array { 10, 0, 20, 20 }));
    // The delegate's dismissal leaves no picker front-most.
    EXPECT_EQ(ImagePicker::frontMost(), nullptr);
}

TEST_F(ImagePickerTests, WithoutEditingOnlyTheOriginalComes)
{
    auto file = writeBandedPicture();
    auto picker = present(false);
    ASSERT_TRUE(picker->pick(file));
    EXPECT_TRUE(delegate->lastMedia.original);
    EXPECT_FALSE(delegate->lastMedia.edited);
    // With no edited picture, the info has no crop rect either.
    EXPECT_FALSE(delegate->lastInfo.contains(ImagePicker::cropRectKey));
}

TEST_F(ImagePickerTests, AFileThatIsNoPictureTellsTheDelegateNothing)
{
    auto path = foundation::Sandbox::documents() / "notes.txt";
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, std::string_view("not a picture")));
    auto picker = present(true);
    for (auto file : { path.string(), (foundation::Sandbox::documents() / "missing.png").string() })
        EXPECT_FALSE(picker->pick(file)) << file;
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(ImagePicker::frontMost(), picker);
}

TEST_F(ImagePickerTests, CancelOnScreenTellsTheDelegate)
{
    auto picker = present(true);
    picker->setSourceType(ImagePickerSourceType::Camera);
    // The camera source shows a view labelled Camera, whose Cancel button reaches the delegate.
    ASSERT_TRUE(sim.findView("Camera"));
    ASSERT_TRUE(sim.tapText("Cancel"));
    EXPECT_EQ(delegate->events, std::vector<std::string> { "cancelled" });
    EXPECT_EQ(ImagePicker::frontMost(), nullptr);
}

TEST_F(ImagePickerTests, WithoutADelegateThePickerDismissesItself)
{
    auto file = writeBandedPicture();
    for (bool picks : { true, false }) {
        auto picker = ImagePicker::create();
        root->presentViewController(picker, false);
        ASSERT_EQ(ImagePicker::frontMost(), picker);
        if (picks)
            EXPECT_TRUE(picker->pick(file));
        else
            picker->cancel();
        // The picker's own dismissal is given time to finish before the check.
        sim.wait(1);
        EXPECT_EQ(ImagePicker::frontMost(), nullptr) << (picks ? "pick" : "cancel");
        // The root presents nothing afterwards, so the next pass of the loop can present again.
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}
