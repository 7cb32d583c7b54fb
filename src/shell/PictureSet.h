#pragma once

#include "platform/graphics/Image.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shell {

class Canvas;

// One flat picture of the bundle or of the demo content, drawn in code so that the repository carries no
// artwork from elsewhere. `path` is relative to the source tree ("resources/back.png", "demo/upload/ad/launch.jpg").
struct PictureRecipe {
    std::string path;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::function<void(Canvas&)> draw;
};

// Every picture that the bundle and the demo content carry. A ".jpg" path is written as JPEG, anything else as PNG.
class PictureSet {
public:
    static const std::vector<PictureRecipe>& all();
    static graphics::Image render(const PictureRecipe& recipe);
    // Encoded bytes of the picture in the format its extension names.
    static std::optional<std::vector<std::uint8_t>> encode(const PictureRecipe& recipe);
    // Writes every picture below `sourceRoot`; the paths of those that failed, empty on success.
    static std::vector<std::string> writeAll(const std::filesystem::path& sourceRoot);
};

}
