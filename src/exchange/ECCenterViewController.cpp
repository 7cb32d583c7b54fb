#include "exchange/ECCenterViewController.h"

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

ECCenterViewController::ECCenterViewController(CreateKey key)
    : ViewController(key)
{
}

std::shared_ptr<ECCenterViewController> ECCenterViewController::create() { return make<ECCenterViewController>(); }

void ECCenterViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::white());
}
