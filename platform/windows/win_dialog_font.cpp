#include "win_dialog_font.h"

#include <imgui.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>

namespace winsub {
namespace {

const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Line height in pixels for a point size at 96 dots per inch; DejaVu's
// letters are small for their line, so a little more than the points give.
float PixelHeight(int points)
{
    return std::round(static_cast<float>(points > 0 ? points : 8) * 96.0f / 72.0f * 1.4f);
}

bool Readable(const char* path)
{
    return static_cast<bool>(std::ifstream(path, std::ios::binary));
}

struct sBuiltFont
{
    std::unique_ptr<ImFontAtlas> atlas = std::make_unique<ImFontAtlas>();
    sDialogFont font;
};

sBuiltFont Build(int points)
{
    sBuiltFont built;
    ImFontAtlas& atlas = *built.atlas;
    ImFont* font = nullptr;
    if (Readable(kFontFile))
        font = atlas.AddFontFromFileTTF(kFontFile, PixelHeight(points));
    if (!font)
        font = atlas.AddFontDefault();
    atlas.Build();
    built.font.atlas = &atlas;
    const float average = font->CalcTextSizeA(font->FontSize, 1e6f, 0.0f, kLetters).x / 52.0f;
    built.font.unitX = std::round(average) / 4.0f;
    built.font.unitY = std::round(font->FontSize) / 8.0f;
    return built;
}

} // namespace

const sDialogFont& DialogFont(int points)
{
    static std::map<int, sBuiltFont> fonts;
    auto it = fonts.find(points);
    if (it == fonts.end())
        it = fonts.emplace(points, Build(points)).first;
    return it->second.font;
}

} // namespace winsub
