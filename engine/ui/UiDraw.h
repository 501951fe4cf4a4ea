#pragma once
// Draws the screen interface: every canvas's images and texts, in UI::DrawOrder, over the world.
// Canvas units (a canvas's reference resolution, 540 x 960 by default) are scaled to the pixels
// of the frame being drawn, so the window and offscreen frames (screenshots) show the same thing.
//
// Drawn: each enabled Image (its sprite from SpriteRegistry, or a plain rectangle without one or
// when the name is unknown; its colour; for Horizontal and Radial fills only the part its fill
// amount shows) and each enabled Text with something to show (DejaVu Sans at its font size, its
// colour and alignment, lines broken at the rectangle's width), on active objects. The alpha of
// the canvas groups on an element and above it multiplies the element's colour.
class DrawList;

namespace UiDraw {
// Adds the interface as a screen overlay source; later calls do nothing until Uninstall.
void Install();
void Uninstall();
bool installed();
// Pushes the interface of the current world into `list`, scaled to the list's size.
void Fill(DrawList& list);
}  // namespace UiDraw
