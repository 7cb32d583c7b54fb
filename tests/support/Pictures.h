#pragma once

#include <string>

namespace support {

// A black grey-scale PNG of that many pixels: a few kilobytes however large it claims to be, as a picture bomb is.
std::string blankPng(int width, int height);

}
