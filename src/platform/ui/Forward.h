#pragma once

#include <memory>
#include <vector>

namespace ui {

class Responder;
class View;
class Control;
class Button;
class Label;
class ImageView;
class Layer;
class DrawContext;
class GestureRecognizer;
class Event;
struct Touch;
struct ViewDescription;
struct LayerAnimation;

// Scrolling, lists and text entry.
class ScrollView;
class ScrollViewDelegate;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
struct IndexPath;
class TextField;
class TextFieldDelegate;
class TextView;
class TextViewDelegate;
class KeyInput;
class PageControl;
class ActivityIndicatorView;

enum class ContentMode;
enum class TextAlignment;
enum class ControlState : unsigned;
enum class ControlEvent : unsigned;
enum class AutoresizingMask : unsigned;

using ViewPtr = std::shared_ptr<View>;
// The touches of one delivery; the deliverer owns them for the duration of the call.
using TouchSet = std::vector<const Touch*>;

}
