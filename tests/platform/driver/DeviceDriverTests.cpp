#include "platform/driver/DeviceDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewDescription.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using driver::DeviceDriver;

namespace {

// A field that takes typing and shows what it holds.
class Field : public ui::View, public ui::KeyInput {
public:
    using View::View;
    static std::shared_ptr<Field> create(const graphics::Rect& frame) { return make<Field>(frame); }

    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !text.empty(); }
    void insertText(const std::string& piece) override
    {
        pieces.push_back(piece);
        if (piece == "\n")
            resignFirstResponder();
        else
            text += piece;
    }
    void deleteBackward() override { text.pop_back(); }
    void describe(ui::ViewDescription& description) const override
    {
        View::describe(description);
        description.text = text;
    }

    std::string text;
    std::vector<std::string> pieces;
};

class DeviceDriverTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = ui::ViewController::create();
        sim.showController(controller);
    }

    ui::View& screen() { return *controller->view(); }

    support::Simulator sim;
    std::shared_ptr<ui::ViewController> controller;
};

TEST_F(DeviceDriverTests, TypingGoesKeyByKeyToTheFirstResponder)
{
    auto field = Field::create({ 10, 100, 200, 30 });
    screen().addSubview(field);
    EXPECT_FALSE(DeviceDriver::type("x")) << "nothing takes typing yet";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(sim.window()->firstResponder(), field.get());
    EXPECT_TRUE(sim.type("密码ab\n"));
    EXPECT_EQ(field->pieces, (std::vector<std::string> { "密", "码", "a", "b", "\n" }));
    EXPECT_EQ(sim.findView("密码ab"), field.get());
    EXPECT_FALSE(DeviceDriver::type("c")) << "the return key ended the editing";
}

TEST_F(DeviceDriverTests, ViewsScrolledOutOfAClippingViewAreNotShown)
{
    auto scroll = ui::ScrollView::create({ 0, 100, 320, 100 });
    scroll->setClipsToBounds(true);
    scroll->setContentSize({ 320, 400 });
    for (int row = 0; row < 4; ++row) {
        auto label = ui::Label::create({ 0, row * 100.0, 320, 100 });
        label->setText("Row " + std::to_string(row));
        scroll->addSubview(label);
    }
    screen().addSubview(scroll);
    EXPECT_NE(DeviceDriver::findView("Row 0"), nullptr);
    EXPECT_EQ(DeviceDriver::findView("Row 1"), nullptr);
    scroll->setContentOffset({ 0, 150 });
    EXPECT_EQ(DeviceDriver::findView("Row 0"), nullptr);
    ASSERT_NE(DeviceDriver::findView("Row 2"), nullptr);
    EXPECT_EQ(DeviceDriver::visibleRect(*DeviceDriver::findView("Row 1")), graphics::Rect(0, 100, 320, 50));
}

TEST_F(DeviceDriverTests, WaitForRunsTheClockUntilTheTextShows)
{
    auto label = ui::Label::create({ 0, 100, 320, 40 });
    screen().addSubview(label);
    auto& loop = foundation::RunLoop::main();
    loop.performAfterDelay(this, 3, [&] { label->setText("登录成功"); });
    EXPECT_TRUE(sim.waitFor("登录成功"));
    EXPECT_DOUBLE_EQ(loop.now(), 3);

    foundation::Thread::detach([&loop, label] {
        foundation::Thread::sleepFor(0.05);
        loop.post([label] { label->setText("loaded"); });
    });
    sim.settle();
    EXPECT_EQ(label->text(), "loaded");
}

}
