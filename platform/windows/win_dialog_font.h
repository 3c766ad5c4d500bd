#pragma once

// The dialogs' font, DejaVu Sans (Dear ImGui's own font when it is missing),
// and the size of a dialog unit in pixels, which the window system derives
// from a template's font as Windows does: a quarter of the average letter
// width across, an eighth of the line height down.

struct ImFontAtlas;

namespace winsub {

struct sDialogFont
{
    ImFontAtlas* atlas = nullptr;
    float unitX = 1.5f;
    float unitY = 1.625f;
};

// The font for a template's point size, built on first use and kept.
const sDialogFont& DialogFont(int points);

} // namespace winsub
