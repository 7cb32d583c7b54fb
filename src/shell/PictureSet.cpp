/*
 * Builds, once, the list of picture recipes and turns them into encoded files; each recipe is a
 * path relative to the source tree, a pixel size and a function that draws on a Canvas. makeAll
 * fills the list in a fixed order through small drawing helpers, and all() keeps it in a static.
 * render draws one recipe, encode chooses JPEG or PNG by the path, and writeAll walks all() and
 * writes each file below a root. Drawing functions run only when render is called, never while the
 * list is built.
 */
#include "shell/PictureSet.h"

#include "shell/Canvas.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace shell {

using graphics::Color;

namespace {

// Fixed colours shared by the drawings; the others come from hue() so that neighbouring pictures
// in a series differ.
const Color brand = Color::fromRGB(30, 111, 217);
const Color brandDark = Color::fromRGB(21, 82, 163);
const Color barDark = Color::fromRGB(43, 43, 43);
const Color white = Color::white();
const Color lineGrey = Color::fromRGB(221, 221, 221);
const Color midGrey = Color::fromRGB(153, 153, 153);
const Color paleGrey = Color::fromRGB(232, 234, 238);
const Color alertRed = Color::fromRGB(217, 54, 62);
const Color menuSlate = Color::fromRGB(47, 53, 65);
const Color scanGreen = Color::fromRGB(43, 212, 108);
const Color smileYellow = Color::fromRGB(255, 204, 51);

// A colour of the hue circle, for pictures that should differ from their neighbours.
Color hue(double turn, double saturation = 0.55, double value = 0.85)
{
    // Converts hue, saturation and value to RGB: turn is wrapped to one circle and split into six
    // sextants, c is the chroma, x the middle channel and m lifts all three. Example hue(0.6): h =
    // 3.6, c = 0.4675, x = c × 0.4 = 0.187, m = 0.3825, and sextant 3 gives (0.3825, 0.5695,
    // 0.85). A turn of 1.15, as landscape can pass, wraps to 0.15.
    const double h = std::fmod(turn, 1.0) * 6;
    const double c = value * saturation;
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = value - c;
    double r = 0, g = 0, b = 0;
    // For the non-negative turns passed here h lies in [0, 6), so the integer part picks sextants
    // 0 to 4 by case and 5 by default.
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return Color(r + m, g + m, b + m);
}

void chevron(Canvas& canvas, double x, double y, double width, double height, bool pointsLeft, double lineWidth, const Color& color)
{
    // The tip sits at mid-height on the pointed side's edge, and both strokes start from the
    // opposite edge; for fh.png (x 2, width 6, pointing left) the lines run (8, 11) to (2, 17.5)
    // to (8, 24).
    const double tipX = pointsLeft ? x : x + width;
    const double backX = pointsLeft ? x + width : x;
    canvas.strokeLine(backX, y, tipX, y + height / 2, lineWidth, color);
    canvas.strokeLine(tipX, y + height / 2, backX, y + height, lineWidth, color);
}

void star(Canvas& canvas, double cx, double cy, double radius, double lineWidth, const Color& color)
{
    double xs[5], ys[5];
    // Five points on the circle, the first straight up (-π/2) and each 72° further on.
    for (int i = 0; i < 5; ++i) {
        const double angle = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / 5;
        xs[i] = cx + radius * std::cos(angle);
        ys[i] = cy + radius * std::sin(angle);
    }
    for (int i = 0; i < 5; ++i) {
        // Joining each point to the one two steps ahead (0→2, 1→3, 2→4, 3→0, 4→1) draws a
        // pentagram rather than a pentagon.
        const int j = (i + 2) % 5;
        canvas.strokeLine(xs[i], ys[i], xs[j], ys[j], lineWidth, color);
    }
}

void person(Canvas& canvas, double size, const Color& background, const Color& figure)
{
    // A disc fills the size × size square, with a head at 40% of the height and a body whose
    // ellipse reaches 0.86 + 0.22 = 1.08 of size, past the lower edge.
    canvas.fillEllipse(size / 2, size / 2, size / 2, size / 2, background);
    canvas.fillEllipse(size / 2, size * 0.4, size * 0.17, size * 0.17, figure);
    canvas.fillEllipse(size / 2, size * 0.86, size * 0.3, size * 0.22, figure);
}

void bottomLine(Canvas& canvas, const Color& color)
{
    // One pixel row along the bottom edge, whatever the canvas size.
    canvas.fillRect(0, canvas.height() - 1, canvas.width(), 1, color);
}

void roundedButton(Canvas& canvas, double radius, const Color& color)
{
    canvas.fillRoundedRect(0, 0, canvas.width(), canvas.height(), radius, color);
}

// Horizontal bars that stand for a line of text.
void textBars(Canvas& canvas, double x, double y, double width, double barHeight, int lines, const Color& color)
{
    for (int i = 0; i < lines; ++i) {
        // Bars step by twice their height, leaving a gap as tall as a bar. The last bar is cut to
        // 60% only when there are several, so a single bar keeps its full width; logo.png gets
        // bars at y 9 (62 wide) and y 19 (37.2 wide).
        const double length = i + 1 == lines && lines > 1 ? width * 0.6 : width;
        canvas.fillRoundedRect(x, y + i * barHeight * 2, length, barHeight, barHeight / 2, color);
    }
}

// A flat landscape: sky, sun and two hills, coloured by `turn`.
void landscape(Canvas& canvas, double turn)
{
    const double w = canvas.width();
    const double h = canvas.height();
    // The sky is a pale tint of turn. The hills are ellipses centred below the lower edge (1.05 h
    // and 1.1 h), so only their upper arcs show; their hues are turn plus 0.3 and 0.35, wrapped by
    // hue().
    canvas.fillRect(0, 0, w, h, hue(turn, 0.25, 0.95));
    canvas.fillEllipse(w * 0.78, h * 0.3, h * 0.14, h * 0.14, Color::fromRGB(255, 236, 170));
    canvas.fillEllipse(w * 0.28, h * 1.05, w * 0.45, h * 0.5, hue(turn + 0.3, 0.45, 0.7));
    canvas.fillEllipse(w * 0.8, h * 1.1, w * 0.4, h * 0.45, hue(turn + 0.35, 0.5, 0.6));
}

void productShot(Canvas& canvas, double turn)
{
    const double w = canvas.width();
    const double h = canvas.height();
    // Painted back to front, each shape covering the one before: a light backdrop, a grey shadow
    // ellipse near the bottom, a rounded body tinted by turn, a translucent white panel and a
    // white dot.
    canvas.fillRect(0, 0, w, h, Color::fromRGB(246, 246, 246));
    canvas.fillEllipse(w / 2, h * 0.86, w * 0.34, h * 0.05, Color::fromRGB(220, 220, 220));
    canvas.fillRoundedRect(w * 0.22, h * 0.18, w * 0.56, h * 0.64, w * 0.08, hue(turn, 0.6, 0.8));
    canvas.fillRoundedRect(w * 0.3, h * 0.28, w * 0.4, h * 0.3, w * 0.04, white.withAlpha(0.85));
    canvas.fillEllipse(w / 2, h * 0.7, w * 0.05, w * 0.05, white);
}

void pictureGlyph(Canvas& canvas, const Color& background, const Color& glyph)
{
    const double w = canvas.width();
    const double h = canvas.height();
    canvas.fillRect(0, 0, w, h, background);
    // The glyph is sized from the shorter side so it fits any aspect ratio: for product.png (60 ×
    // 58) s = 29, giving a 29 × 23.2 frame at (15.5, 17.4).
    const double s = std::min(w, h) * 0.5;
    const double x = (w - s) / 2;
    const double y = (h - s * 0.8) / 2;
    canvas.fillRoundedRect(x, y, s, s * 0.8, s * 0.08, glyph);
    // The dot and the two-segment ridge are painted in the background colour, so they cut shapes
    // out of the frame rather than adding a third colour.
    canvas.fillEllipse(x + s * 0.7, y + s * 0.25, s * 0.09, s * 0.09, background);
    canvas.strokeLine(x + s * 0.12, y + s * 0.68, x + s * 0.38, y + s * 0.38, s * 0.08, background);
    canvas.strokeLine(x + s * 0.38, y + s * 0.38, x + s * 0.6, y + s * 0.6, s * 0.08, background);
}

void smile(Canvas& canvas, int index)
{
    // Uses the width for both axes, so it assumes a square canvas, as every caller gives (30 or 45
    // pixels).
    const double c = canvas.width() / 2.0;
    const double r = canvas.width() * 0.33;
    // Three independent cycles vary the face. An index with remainder 3 mod 4 gets a hue from
    // index / 112 instead of yellow, the eye height steps with index mod 3 (0.10, 0.16 or 0.22 of
    // r), and the mouth shape follows index mod 5. Index 7 gives hue(0.0625), eyes 0.16 r tall and
    // the flat mouth.
    canvas.fillEllipse(c, c, r, r, index % 4 == 3 ? hue(index / 112.0, 0.5, 0.95) : smileYellow);
    const Color ink = Color::fromRGB(90, 60, 20);
    const double eyeY = c - r * 0.25;
    const double eyeHeight = r * (0.1 + 0.06 * (index % 3));
    canvas.fillEllipse(c - r * 0.35, eyeY, r * 0.1, eyeHeight, ink);
    canvas.fillEllipse(c + r * 0.35, eyeY, r * 0.1, eyeHeight, ink);
    switch (index % 5) {
    case 0: // smile
        canvas.strokeLine(c - r * 0.45, c + r * 0.25, c, c + r * 0.5, r * 0.12, ink);
        canvas.strokeLine(c, c + r * 0.5, c + r * 0.45, c + r * 0.25, r * 0.12, ink);
        break;
    case 1: // open mouth
        canvas.fillEllipse(c, c + r * 0.4, r * 0.22, r * 0.18, ink);
        break;
    case 2: // flat
        canvas.strokeLine(c - r * 0.35, c + r * 0.4, c + r * 0.35, c + r * 0.4, r * 0.12, ink);
        break;
    case 3: // sad
        canvas.strokeLine(c - r * 0.4, c + r * 0.55, c, c + r * 0.35, r * 0.12, ink);
        canvas.strokeLine(c, c + r * 0.35, c + r * 0.4, c + r * 0.55, r * 0.12, ink);
        break;
    default: // grin
        canvas.fillRoundedRect(c - r * 0.45, c + r * 0.25, r * 0.9, r * 0.3, r * 0.12, ink);
        break;
    }
}

// Recipes are appended in call order, which is the order that all() and writeAll use. add stores a
// path as given, while bundle prefixes it with "resources/"; both lambdas capture pictures by
// reference and are used only inside this function.
std::vector<PictureRecipe> makeAll()
{
    std::vector<PictureRecipe> pictures;
    const auto add = [&](std::string path, int width, int height, std::function<void(Canvas&)> draw) {
        pictures.push_back({ std::move(path), width, height, std::move(draw) });
    };
    const auto bundle = [&](const std::string& name, int width, int height, std::function<void(Canvas&)> draw) {
        add("resources/" + name, width, height, std::move(draw));
    };

    // Header bars and tab buttons.
    bundle("back.png", 320, 55, [](Canvas& c) { c.fillRect(0, 0, 320, 55, brand); bottomLine(c, brandDark); });
    // A 64 × 45 dark bar with a one-pixel lighter row along its top; bj_current.png below uses the
    // brand colour instead, with a translucent white strip over its bottom three rows.
    bundle("bj.png", 64, 45, [](Canvas& c) { c.fillRect(0, 0, 64, 45, barDark); c.fillRect(0, 0, 64, 1, Color::fromRGB(70, 70, 70)); });
    bundle("bj_current.png", 64, 45, [](Canvas& c) { c.fillRect(0, 0, 64, 45, brand); c.fillRect(0, 42, 64, 3, white.withAlpha(0.8)); });
    bundle("fh.png", 10, 35, [](Canvas& c) { chevron(c, 2, 11, 6, 13, true, 2, white); });
    bundle("set.png", 40, 35, [](Canvas& c) {
        for (int i = 0; i < 3; ++i)
            c.strokeLine(12, 11.5 + i * 6, 28, 11.5 + i * 6, 2, white);
    });
    bundle("logo.png", 100, 30, [](Canvas& c) {
        c.fillEllipse(15, 15, 11, 11, white);
        c.fillEllipse(15, 15, 6, 6, brand);
        textBars(c, 32, 9, 62, 5, 2, white);
    });
    bundle("makerlogo.png", 120, 40, [](Canvas& c) {
        roundedButton(c, 6, menuSlate);
        c.fillRoundedRect(8, 8, 24, 24, 5, scanGreen);
        textBars(c, 40, 12, 70, 5, 2, white);
    });
    // The 57 and 114 pixel icons draw the same design with every size doubled; only the @2x path
    // later makes render pass scale 2.
    bundle("Icon.png", 57, 57, [](Canvas& c) { roundedButton(c, 10, brand); c.fillEllipse(28.5, 28.5, 14, 14, white); c.fillEllipse(28.5, 28.5, 7, 7, brand); });
    bundle("Icon@2x.png", 114, 114, [](Canvas& c) { roundedButton(c, 20, brand); c.fillEllipse(57, 57, 28, 28, white); c.fillEllipse(57, 57, 14, 14, brand); });

    // Settings menu.
    bundle("sz_bj.png", 180, 568, [](Canvas& c) { c.fillRect(0, 0, 180, 568, menuSlate); });
    bundle("sz_gy.png", 20, 20, [](Canvas& c) { c.strokeRing(10, 10, 8, 1.6, white); c.fillRect(9, 8.5, 2, 6.5, white); c.fillEllipse(10, 6, 1.2, 1.2, white); });
    bundle("sz_sj.png", 20, 20, [](Canvas& c) { c.strokeLine(10, 4, 10, 16, 2, white); c.strokeLine(5, 9, 10, 4, 2, white); c.strokeLine(10, 4, 15, 9, 2, white); });
    // Draws an L at each corner, inset by e. Each stroke of length l heads inward, with x < 10
    // choosing +l and otherwise −l, so the corner at (17, 3) gets strokes to (11, 3) and (17, 9).
    // A green line then crosses the middle.
    bundle("sz_sys.png", 20, 20, [](Canvas& c) {
        const double e = 3, l = 6;
        for (double x : { e, 20 - e })
            for (double y : { e, 20 - e }) {
                c.strokeLine(x, y, x + (x < 10 ? l : -l), y, 1.6, white);
                c.strokeLine(x, y, x, y + (y < 10 ? l : -l), 1.6, white);
            }
        c.strokeLine(4, 10, 16, 10, 1.2, scanGreen);
    });
    bundle("sz_qchc.png", 20, 20, [](Canvas& c) { c.fillRect(4, 4, 12, 2, white); c.fillRect(8, 2, 4, 2, white); c.fillRoundedRect(5, 7, 10, 11, 1.5, white); });
    bundle("touxiang.png", 80, 80, [](Canvas& c) { person(c, 80, Color::fromRGB(200, 206, 214), white); });

    // QR scan.
    bundle("pick_bg.png", 280, 280, [](Canvas& c) {
        const double l = 36;
        // The same corner brackets as sz_sys.png at 280 pixels: inset 2, arms 36 long and 4 wide,
        // each tested against the centre 140.
        for (double x : { 2.0, 278.0 })
            for (double y : { 2.0, 278.0 }) {
                c.strokeLine(x, y, x + (x < 140 ? l : -l), y, 4, scanGreen);
                c.strokeLine(x, y, x, y + (y < 140 ? l : -l), 4, scanGreen);
            }
    });
    bundle("line@2x.png", 440, 4, [](Canvas& c) { c.fillRect(0, 0, 440, 4, scanGreen); });
    bundle("grax_grtx@2x.png", 160, 160, [](Canvas& c) { person(c, 160, Color::fromRGB(200, 206, 214), white); });

    // Account screens.
    bundle("hong_zhu.png", 55, 35, [](Canvas& c) { c.fillRoundedRect(4, 5, 47, 25, 4, alertRed); });
    bundle("yhzxyi.png", 60, 60, [](Canvas& c) { person(c, 60, Color::fromRGB(200, 206, 214), white); });
    bundle("wcgryi.png", 15, 15, [](Canvas& c) { c.strokeLine(3, 12, 12, 3, 2.5, midGrey); c.fillRect(2, 12, 4, 1.5, midGrey); });
    bundle("wcgrer.png", 40, 20, [](Canvas& c) { roundedButton(c, 3, brand); });
    bundle("ym_shayik.png", 22, 22, [](Canvas& c) {
        c.fillRoundedRect(1, 1, 20, 20, 3, lineGrey);
        c.fillRoundedRect(2, 2, 18, 18, 2.5, white);
        c.strokeLine(6, 11, 9.5, 15, 2.4, brand);
        c.strokeLine(9.5, 15, 16, 7, 2.4, brand);
    });
    bundle("ym_shayil.png", 22, 22, [](Canvas& c) { c.fillRoundedRect(1, 1, 20, 20, 3, lineGrey); c.fillRoundedRect(2, 2, 18, 18, 2.5, white); });
    bundle("dl_an.png", 300, 40, [](Canvas& c) { roundedButton(c, 5, brand); });
    bundle("dl_ant.png", 300, 40, [](Canvas& c) { roundedButton(c, 5, lineGrey); c.fillRoundedRect(1, 1, 298, 38, 4.5, Color::fromRGB(245, 245, 245)); });
    bundle("ym_aner.png", 16, 11, [](Canvas& c) { roundedButton(c, 2, alertRed); c.fillRect(7, 2, 2, 4.5, white); c.fillRect(7, 7.5, 2, 1.5, white); });
    bundle("ym_ansan.png", 6, 6, [](Canvas& c) { c.fillEllipse(3, 3, 3, 3, midGrey); });
    bundle("zz_xhan.png", 300, 44, [](Canvas& c) { roundedButton(c, 5, Color::fromRGB(190, 190, 190)); });

    // List rows.
    bundle("xwyj_bj.png", 320, 45, [](Canvas& c) { c.fillRect(0, 0, 320, 45, white); bottomLine(c, lineGrey); });
    bundle("xw_lxx.png", 320, 2, [](Canvas& c) { c.fillRect(0, 0, 320, 1, lineGrey); c.fillRect(0, 1, 320, 1, white); });
    bundle("wb_zd.png", 30, 14, [](Canvas& c) { roundedButton(c, 3, alertRed); c.fillRect(8, 6, 14, 2, white); });
    bundle("mp3.png", 12, 12, [](Canvas& c) { c.fillEllipse(6, 6, 6, 6, Color::fromRGB(245, 140, 30)); c.fillEllipse(5, 8, 2, 1.6, white); c.fillRect(6.2, 3, 1.2, 5, white); });
    bundle("mp4.png", 12, 12, [](Canvas& c) {
        c.fillEllipse(6, 6, 6, 6, brand);
        // Four strokes fan from the left edge toward x 5.7, 6.9, 8.1 and 9.3 at y 6, shading the
        // triangle that the next three strokes outline.
        for (int i = 0; i < 4; ++i)
            c.strokeLine(4.5, 3.5 + i * 0.8, 4.5 + (i + 1) * 1.2, 6, 1, white);
        c.strokeLine(4.5, 3.5, 4.5, 8.5, 1.2, white);
        c.strokeLine(4.5, 8.5, 9, 6, 1.2, white);
        c.strokeLine(4.5, 3.5, 9, 6, 1.2, white);
    });
    bundle("ppttop.png", 320, 150, [](Canvas& c) { pictureGlyph(c, Color::fromRGB(216, 220, 227), white); });
    bundle("ppt.png", 320, 150, [](Canvas& c) {
        c.fillRect(0, 0, 320, 150, Color::fromRGB(230, 230, 230));
        for (int i = 0; i < 3; ++i)
            c.fillEllipse(144 + i * 16, 75, 5, 5, midGrey);
    });
    bundle("cpyj_bj.png", 320, 87, [](Canvas& c) { c.fillRect(0, 0, 320, 87, white); bottomLine(c, lineGrey); });
    bundle("product.png", 60, 58, [](Canvas& c) { pictureGlyph(c, paleGrey, white); });
    bundle("tpwjz.png", 60, 58, [](Canvas& c) {
        c.fillRect(0, 0, 60, 58, paleGrey);
        for (int i = 0; i < 3; ++i)
            c.fillEllipse(22 + i * 8, 29, 2.5, 2.5, midGrey);
    });

    // Web pages.
    bundle("fenxwu.png", 40, 35, [](Canvas& c) {
        for (int i = 0; i < 3; ++i)
            c.fillEllipse(13 + i * 7, 17.5, 2.5, 2.5, white);
    });
    bundle("hyy_yuan.png", 24, 23, [](Canvas& c) { c.strokeRing(12, 11.5, 9, 3, lineGrey); c.fillEllipse(12, 2.5, 2.5, 2.5, brand); });
    bundle("reload.png", 101, 99, [](Canvas& c) {
        c.fillEllipse(50.5, 49.5, 48, 48, Color::fromRGB(210, 210, 210));
        c.strokeRing(50.5, 49.5, 24, 6, white);
        // A rectangle in the disc's grey covers the ring's upper-right quarter, leaving an open
        // arc; the two strokes after it draw an arrowhead at the right end of the gap.
        c.fillRect(50.5, 20, 30, 28, Color::fromRGB(210, 210, 210));
        c.strokeLine(74.5, 42, 74.5, 56, 6, white);
        c.strokeLine(74.5, 56, 62, 48, 6, white);
    });
    const auto popupItem = [](Canvas& c, double scale, bool filled, bool share) {
        c.fillRoundedRect(0, 0, c.width(), c.height(), 4 * scale, Color::fromRGB(51, 51, 51, 0.92));
        const double cx = 18 * scale, cy = 20 * scale;
        if (share) {
            c.fillEllipse(cx - 6 * scale, cy, 3 * scale, 3 * scale, white);
            c.fillEllipse(cx + 6 * scale, cy - 7 * scale, 3 * scale, 3 * scale, white);
            c.fillEllipse(cx + 6 * scale, cy + 7 * scale, 3 * scale, 3 * scale, white);
            c.strokeLine(cx - 6 * scale, cy, cx + 6 * scale, cy - 7 * scale, 1.5 * scale, white);
            c.strokeLine(cx - 6 * scale, cy, cx + 6 * scale, cy + 7 * scale, 1.5 * scale, white);
        } else {
            star(c, cx, cy, 9 * scale, (filled ? 3 : 1.5) * scale, filled ? smileYellow : white);
            if (filled)
                c.fillEllipse(cx, cy + scale, 4 * scale, 4 * scale, smileYellow);
        }
    };
    // Each recipe captures its own copy of popupItem, so the drawing stays valid after makeAll
    // returns.
    bundle("fenxyi.png", 65, 40, [popupItem](Canvas& c) { popupItem(c, 1, false, false); });
    bundle("fenxer.png", 65, 40, [popupItem](Canvas& c) { popupItem(c, 1, false, true); });
    bundle("fenxyib@2x.png", 130, 80, [popupItem](Canvas& c) { popupItem(c, 2, true, false); });
    bundle("setfx.png", 35, 35, [](Canvas& c) {
        c.fillEllipse(11, 17.5, 3, 3, white);
        c.fillEllipse(24, 10, 3, 3, white);
        c.fillEllipse(24, 25, 3, 3, white);
        c.strokeLine(11, 17.5, 24, 10, 1.5, white);
        c.strokeLine(11, 17.5, 24, 25, 1.5, white);
    });
    bundle("yjzan.png", 35, 35, [](Canvas& c) {
        c.strokeRing(17.5, 17.5, 8, 2, white);
        // A brand-coloured rectangle covers the ring's upper right, opening it into an arc, and
        // the two strokes after it put an arrowhead at the arc's end.
        c.fillRect(17.5, 7, 10, 9, brand);
        c.strokeLine(25.5, 13, 25.5, 18, 2, white);
        c.strokeLine(25.5, 18, 21, 15.5, 2, white);
    });

    // Home screen and carousel.
    bundle("sy_da_sdd.png", 8, 8, [](Canvas& c) { c.fillEllipse(4, 4, 3.5, 3.5, white); });
    bundle("sy_dt_sdde.png", 8, 8, [](Canvas& c) { c.fillEllipse(4, 4, 3.5, 3.5, white.withAlpha(0.45)); });
    bundle("index.png", 48, 48, [](Canvas& c) { c.fillRoundedRect(0, 0, 48, 48, 8, paleGrey); c.fillRoundedRect(12, 12, 24, 24, 4, white); });
    bundle("index1.png", 48, 48, [](Canvas& c) { c.fillRoundedRect(0, 0, 48, 48, 8, paleGrey); for (int i = 0; i < 3; ++i) c.fillEllipse(16 + i * 8, 24, 2.5, 2.5, midGrey); });
    bundle("sy_qlmxsj.png", 20, 25, [](Canvas& c) { chevron(c, 7, 7, 6, 11, false, 2, midGrey); });

    // Photo browser.
    bundle("pl_qsj.png", 35, 35, [](Canvas& c) { c.fillEllipse(17.5, 17.5, 14, 14, Color(0, 0, 0, 0.5)); chevron(c, 13.5, 11, 7, 13, true, 2.4, white); });

    // Exchange-centre composer.
    bundle("send.png", 40, 35, [](Canvas& c) {
        c.strokeLine(10, 17, 30, 9, 2, white);
        c.strokeLine(30, 9, 23, 27, 2, white);
        c.strokeLine(23, 27, 19, 19, 2, white);
        c.strokeLine(19, 19, 10, 17, 2, white);
        c.strokeLine(19, 19, 30, 9, 1.5, white);
    });
    bundle("xwej_sjb.png", 320, 2, [](Canvas& c) { c.fillRect(0, 0, 320, 2, lineGrey); });
    bundle("emoji.png", 30, 30, [](Canvas& c) { smile(c, 0); });
    bundle("key.png", 30, 30, [](Canvas& c) {
        c.fillRoundedRect(2, 7, 26, 16, 3, midGrey);
        // Two rows of five key squares, 4.4 apart, with a wider bar below them.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col)
                c.fillRect(5 + col * 4.4, 10 + row * 4, 2.6, 2.6, white);
        c.fillRect(9, 18.5, 12, 2, white);
    });
    bundle("add.png", 60, 60, [](Canvas& c) {
        c.fillRoundedRect(2, 2, 56, 56, 6, lineGrey);
        c.fillRoundedRect(4, 4, 52, 52, 5, white);
        c.strokeLine(30, 18, 30, 42, 3, midGrey);
        c.strokeLine(18, 30, 42, 30, 3, midGrey);
    });
    // Draws 112 faces, indices 0 to 111. %03d zero-pads the names from smiles_000.png to
    // smiles_111.png, well within the 32-byte buffer, and each lambda captures i by value so it
    // keeps its own index.
    for (int i = 0; i <= 111; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "smiles_%03d.png", i);
        bundle(name, 45, 45, [i](Canvas& c) { smile(c, i); });
    }

    // Demo content: the advert, carousel banners, news and product pictures, entry icons.
    add("demo/upload/ad/launch.jpg", 640, 1136, [](Canvas& c) {
        c.fillRect(0, 0, 640, 1136, brand);
        c.fillEllipse(320, 430, 170, 170, white);
        c.fillEllipse(320, 430, 90, 90, brand);
        c.fillEllipse(120, 120, 60, 60, white.withAlpha(0.15));
        c.fillEllipse(560, 980, 120, 120, white.withAlpha(0.12));
        textBars(c, 170, 700, 300, 26, 2, white);
    });
    // Five carousel pictures with turns from 0.17 to 0.85 in steps of 0.17.
    for (int i = 1; i <= 5; ++i)
        add("demo/upload/ppt/" + std::to_string(i) + ".jpg", 640, 300, [i](Canvas& c) { landscape(c, i * 0.17); });
    for (int i = 1; i <= 8; ++i) {
        char name[64];
        // %02d gives 01 to 08. name can be reused for the product path because add has already
        // copied the news path into its own string. Product 8 gets turn 1.04, which hue wraps to
        // 0.04.
        std::snprintf(name, sizeof name, "demo/upload/news/%02d.jpg", i);
        add(name, 640, 300, [i](Canvas& c) { landscape(c, 0.05 + i * 0.11); });
        std::snprintf(name, sizeof name, "demo/upload/products/%02d.jpg", i);
        add(name, 240, 232, [i](Canvas& c) { productShot(c, i * 0.13); });
    }
    add("demo/upload/nopic.png", 120, 116, [](Canvas& c) { pictureGlyph(c, paleGrey, Color::fromRGB(200, 200, 200)); });
    add("demo/icons/about.png", 96, 96, [](Canvas& c) { c.fillRoundedRect(0, 0, 96, 96, 18, hue(0.58)); c.strokeRing(48, 48, 26, 7, white); c.fillRect(44, 42, 8, 24, white); c.fillEllipse(48, 32, 5, 5, white); });
    add("demo/icons/tel.png", 96, 96, [](Canvas& c) { c.fillRoundedRect(0, 0, 96, 96, 18, hue(0.33)); c.fillRoundedRect(32, 20, 32, 56, 7, white); c.fillRect(37, 28, 22, 36, hue(0.33)); });
    // Captures add by reference, while each drawing captures turn by value, so the five icons
    // differ only in hue and path.
    const auto entryIcon = [&](const std::string& name, double turn) {
        add("demo/icons/" + name + ".png", 96, 96, [turn](Canvas& c) {
            c.fillRoundedRect(0, 0, 96, 96, 18, hue(turn));
            c.fillEllipse(48, 48, 24, 24, white);
            c.fillEllipse(48, 48, 11, 11, hue(turn));
        });
    };
    entryIcon("home", 0.6);
    entryIcon("news", 0.0);
    entryIcon("products", 0.12);
    entryIcon("user", 0.75);
    entryIcon("forum", 0.45);
    add("demo/user/avatar.png", 120, 120, [](Canvas& c) {
        c.fillRect(0, 0, 120, 120, hue(0.55));
        c.fillEllipse(60, 46, 22, 22, white);
        c.fillEllipse(60, 112, 40, 34, white);
    });
    add("demo/icons/notice.png", 96, 96, [](Canvas& c) { c.fillRoundedRect(0, 0, 96, 96, 18, hue(0.08)); c.fillRoundedRect(24, 22, 48, 54, 6, white); textBars(c, 32, 34, 32, 5, 4, hue(0.08)); });
    return pictures;
}

}

const std::vector<PictureRecipe>& PictureSet::all()
{
    // Built on the first call and kept for the rest of the program; C++ runs that first
    // initialisation once even with concurrent callers, and every call returns the same vector.
    static const std::vector<PictureRecipe> pictures = makeAll();
    return pictures;
}

graphics::Image PictureSet::render(const PictureRecipe& recipe)
{
    Canvas canvas(recipe.pixelWidth, recipe.pixelHeight);
    recipe.draw(canvas);
    const bool doubled = recipe.path.find("@2x.") != std::string::npos;
    return canvas.image(doubled ? 2 : 1);
}

std::optional<std::vector<std::uint8_t>> PictureSet::encode(const PictureRecipe& recipe)
{
    const graphics::Image image = render(recipe);
    // Chosen by the literal, case-sensitive suffix ".jpg", which is encoded as JPEG with the
    // factor 0.82; every other path, ".png" included, becomes PNG.
    if (recipe.path.ends_with(".jpg"))
        return image.encodeJpeg(0.82);
    return image.encodePng();
}

std::vector<std::string> PictureSet::writeAll(const std::filesystem::path& sourceRoot)
{
    std::vector<std::string> failed;
    for (const auto& recipe : all()) {
        const auto bytes = encode(recipe);
        const std::filesystem::path file = sourceRoot / recipe.path;
        std::error_code error;
        // The error_code overload keeps a directory failure from throwing; such a failure then
        // shows as a stream that did not open.
        std::filesystem::create_directories(file.parent_path(), error);
        // The file is opened and truncated before the bytes are checked, so when encoding returned
        // nothing but the file could be opened, it ends up empty and its path is reported in
        // failed.
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        if (bytes && stream)
            stream.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        // A write error sets the stream's failure state, so this one test reports encoding,
        // opening and writing failures alike; one failure does not stop the remaining pictures.
        if (!bytes || !stream)
            failed.push_back(recipe.path);
    }
    return failed;
}

}
