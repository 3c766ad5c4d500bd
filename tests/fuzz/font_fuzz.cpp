// Bitmap font files: header, run-length packed coverage image and glyph
// records; then text laid out and drawn with the glyphs the file gave.
#include <string>

#include "core/engine.h"
#include "fuzz_support.h"
#include "video/common_font.h"

using namespace quorbel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::cFuzzScene scene;
    fuzz::cFuzzFiles& files = fuzz::cFuzzFiles::Get();
    files.Write("input.fnt", data, size);
    tFilePtr file = files.Open("input.fnt");
    if (!file)
        return 0;
    video::cCommonFont font("input.fnt", g_pRenderer);
    bool created = false;
    fuzz::Refusable([&] {
        font.Create(file.get());
        created = true;
    });
    if (!created)
        return 0;
    std::string text = "Quorbel\tfuzz\n";
    for (int code = 1; code < 256; ++code)
        text += static_cast<char>(code);
    float rect[4];
    font.GetTextWidth(text);
    font.GetTextRect(rect, text);
    font.Print(10.0f, 20.0f, text.c_str());
    return 0;
}
