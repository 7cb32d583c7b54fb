/*
 * Lets headers name graphics types and share images through ImagePtr without including their
 * headers.
 */
#pragma once

#include <memory>

namespace graphics {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct AffineTransform;
class Color;
class Font;
class Image;
class TextMetrics;

enum class LineBreakMode;

using ImagePtr = std::shared_ptr<const Image>;

}
