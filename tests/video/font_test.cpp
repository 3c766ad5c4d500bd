/*
 * Tests the font loader and text layout of cCommonFont and its Direct3D9 form. Encode writes an
 * sFontFile in the loader's byte layout; WriteFont stores it where CreateFont reads it, and
 * Recording loads it from memory into a cRecordingFont. That font replaces glyph drawing with a
 * log of each glyph's code, position, blend pair and stage-0 texture. The tests cover building the
 * texture from the packed image, the messages for refused files, and layout of line feeds, tabs
 * and bytes above 127. They also cover width and rectangle measuring, blend state around printing,
 * Printf truncation, 3D projection, and a pixel check of one drawn glyph.
 */
#include <array>
#include <cstring>
#include <filesystem>

#include "texture_fixture.h"
#include "video/common_font.h"
#include "video/d3d9/direct3d9_font.h"
#include "video/texture.h"

using namespace quorbel;
using namespace quorbel::video;

namespace videotest {
namespace {

// The defaults form a valid file: a 4 x 2 image, 8 unpacked bytes and font height 12. Each broken
// case spoils one field of it.
struct sFontFile
{
    u32 width = 4;
    u32 height = 2;
    u32 fontHeight = 12;
    // Encode writes this as one byte followed by three zero bytes.
    u8 marker = 0x00;
    std::string packed = std::string("\x00\x08\x00\x00\x00\x80", 6); // eight pixels of 0x80
    u32 unpackedSize = 8;
    // Every glyph record is zero unless a test fills it.
    std::array<sFontGlyph, kFontGlyphCount> glyphs{};
};

// Writes little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::string& out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// The header is 24 bytes: width, height, font height, the marker byte with three zero bytes, the
// unpacked size and the packed size. The packed bytes and the glyph records follow it.
std::string Encode(const sFontFile& font)
{
    std::string out;
    PutU32(out, font.width);
    PutU32(out, font.height);
    PutU32(out, font.fontHeight);
    out.push_back(static_cast<char>(font.marker));
    out.append(3, '\0');
    PutU32(out, font.unpackedSize);
    PutU32(out, static_cast<u32>(font.packed.size()));
    out += font.packed;
    // The glyph records are copied as the raw memory of sFontGlyph, so the file uses the struct's
    // layout as compiled.
    out.append(reinterpret_cast<const char*>(font.glyphs.data()), sizeof(sFontGlyph) * kFontGlyphCount);
    return out;
}

// Glyphs for layout: space 6 wide and 10 high, letters 8 wide, line feed
// and tab without width.
sFontFile LayoutFont()
{
    sFontFile font;
    for (int c = 0; c < kFontGlyphCount; ++c)
        font.glyphs[c] = {0.0f, 0.0f, 1.0f, 1.0f, 8.0f, 10.0f};
    font.glyphs[' '].advance = 6.0f;
    // Line feed and tab take no width of their own, so their positions in the layout test come
    // only from how Print handles them.
    font.glyphs['\n'].advance = 0.0f;
    font.glyphs['\t'].advance = 0.0f;
    return font;
}

// A snapshot of renderer state taken at the moment each glyph is drawn.
struct sGlyphCall
{
    char code;
    float x, y;
    eBlendFactor src, dst;
    ITexture* stage0;
};

class cRecordingFont final : public cCommonFont
{
public:
    explicit cRecordingFont(cCommonRenderer* renderer) : cCommonFont("recording", renderer), m_renderer(renderer) {}
    void RenderGlyph(char code, float x, float y) override
    {
        // Blend pair and texture are read during drawing, which lets tests tell the state while
        // printing from the state restored afterwards.
        calls.push_back({code, x, y, m_renderer->GetSrcBlend(), m_renderer->GetDstBlend(),
                         m_renderer->GetBoundTexture(0)});
    }
    std::vector<sGlyphCall> calls;

private:
    cCommonRenderer* m_renderer;
};

class FontTest : public TextureTest
{
protected:
    void WriteFont(const std::string& name, const sFontFile& font)
    {
        // Names such as data/fonts/test.fnt contain folders, which must exist before the file is
        // written.
        std::filesystem::create_directories((m_folder.Path() / name).parent_path());
        Write(name, Encode(font));
    }
    // A recording font read from memory; null (with the message in `error`) on failure.
    std::unique_ptr<cRecordingFont> Recording(const sFontFile& font, std::string* error = nullptr)
    {
        // The bytes are kept in a member rather than a temporary, because the memory file reads
        // from this buffer while Create runs.
        m_bytes = Encode(font);
        auto result = std::make_unique<cRecordingFont>(m_renderer.get());
        tFilePtr file(m_fileSystem.OpenFile(m_bytes.data(), static_cast<u32>(m_bytes.size())));
        try {
            result->Create(file.get());
        } catch (const cException& e) {
            if (error)
                *error = e.GetMessage();
            // On failure the partly built font is destroyed and the caller gets null.
            return nullptr;
        }
        return result;
    }

    std::string m_bytes;
};

TEST_F(FontTest, PackedImageBecomesWhiteCoverageTexture)
{
    sFontFile font;
    font.width = 4;
    font.height = 2;
    font.unpackedSize = 8;
    // Five pixels of 0x80 from one run, then literals 0x10, 0xFF, 0x01.
    font.packed = std::string("\x00\x05\x00\x00\x00\x80\x10\xFF\x01", 9);
    font.glyphs['A'] = {0.25f, 0.5f, 0.5f, 0.5f, 7.0f, 9.0f};
    WriteFont("data/fonts/test.fnt", font);

    IFont* created = m_renderer->CreateFont("data/fonts/test.fnt");
    ASSERT_NE(created, nullptr);
    auto* common = dynamic_cast<cDirect3D9Font*>(created);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(created->GetName(), "data/fonts/test.fnt");
    EXPECT_EQ(created->GetHeight(), 12u);
    EXPECT_EQ(created->GetColor(), sColor(u8(255), u8(255), u8(255), u8(255)));
    EXPECT_EQ(created->GetSrcBlend(), BLEND_SRC_ALPHA);
    EXPECT_EQ(created->GetDstBlend(), BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(common->GetGlyph('A').advance, 7.0f);
    EXPECT_EQ(common->GetGlyph('A').v, 0.5f);

    ITexture2D* texture = common->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 4u);
    EXPECT_EQ(texture->GetHeight(), 2u);
    std::vector<u8> pixels;
    ASSERT_TRUE(texture->ReadData(pixels));
    // Each coverage byte fills all four channels of its pixel, so 8 pixels give 32 bytes and the
    // texture is white with the coverage as alpha.
    const u8 coverage[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x10, 0xFF, 0x01};
    ASSERT_EQ(pixels.size(), 32u);
    for (int i = 0; i < 8; ++i)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(pixels[i * 4 + channel], coverage[i]) << i << "," << channel;

    // Logged returns what the release prints.
    const std::string log = Logged([&] { created->Release(); });
    // rfind with position 0 checks that the log starts with this text.
    EXPECT_EQ(log.rfind("cCommonFont::Release : font 'data/fonts/test.fnt' released\n", 0), 0u) << log;
}

TEST_F(FontTest, BrokenFilesAreRefusedWithAReason)
{
    // Builds a valid default file with one field spoiled by the given function.
    auto with = [](void (*spoil)(sFontFile&)) {
        sFontFile font;
        spoil(font);
        return Encode(font);
    };
    // Truncates the valid default file: cut(26) keeps the 24-byte header and 2 of the 6 packed
    // bytes, cut(10) stops inside the header, and one byte short stops inside the glyph records.
    auto cut = [](size_t size) { return Encode(sFontFile{}).substr(0, size); };
    // Each case holds a description for failure output, the file's bytes, and a part of the
    // message expected in the log.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"unpacked size is not width x height", with([](sFontFile& f) { f.unpackedSize = 9; }),
         "does not match its unpacked size"},
        {"zero width", with([](sFontFile& f) { f.width = 0; }), "does not match its unpacked size"},
        {"run longer than the image",
         with([](sFontFile& f) { f.packed = std::string("\x00\x09\x00\x00\x00\x80", 6); }), "broken image"},
        {"run header cut off", with([](sFontFile& f) { f.packed = std::string("\x00\x08\x00", 3); }),
         "broken image"},
        {"image unpacks short", with([](sFontFile& f) { f.packed = std::string("\x00\x07\x00\x00\x00\x80", 6); }),
         "'broken.fnt' has a broken image: cRunLengthEncoder::Decompress : corrupt data, 7 of 8 bytes unpacked"},
        {"packed size past the end", cut(26), "reaches past the end"},
        {"glyph records cut short", cut(Encode(sFontFile{}).size() - 1), "ends inside its glyph records"},
        {"header cut short", cut(10), "too short"},
    };
    for (const auto& c : cases) {
        Write("broken.fnt", c.bytes);
        // Set non-null first, so the check below passes only if CreateFont really returned null.
        IFont* created = reinterpret_cast<IFont*>(1);
        const std::string log = Logged([&] { created = m_renderer->CreateFont("broken.fnt"); });
        EXPECT_EQ(created, nullptr) << c.what;
        // Every refusal is logged with the CreateFont and Create prefixes before its reason.
        EXPECT_EQ(log.rfind("cCommonRenderer::CreateFont : cCommonFont::Create : ", 0), 0u) << c.what << ": " << log;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
    // A missing file is refused with exactly this one line.
    const std::string log = Logged([&] { EXPECT_EQ(m_renderer->CreateFont("missing.fnt"), nullptr); });
    EXPECT_EQ(log, "cCommonRenderer::CreateFont : cCommonFont::Create : 'missing.fnt' not found\n");
}

TEST_F(FontTest, LayoutOfLinesTabsAndHighBytes)
{
    auto font = Recording(LayoutFont());
    ASSERT_NE(font, nullptr);
    // Traced: the start (10.7, 20.2) is floored, so 'A' is at (10, 20). The line feed returns x to
    // 10 and drops y by 10, and is itself recorded at (10, 10). After 'B' the pen is at 18, and
    // the tab carries it to 36, where both the tab and 'C' are recorded. \xE9 draws nothing and
    // takes no width, so 'D' follows 'C' at 44.
    font->Print(10.7f, 20.2f, "A\nB\tC\xE9" "D");
    const struct {
        char code;
        float x, y;
    } expected[] = {
        {'A', 10, 20}, {'\n', 10, 10}, {'B', 10, 10}, {'\t', 36, 10}, {'C', 36, 10}, {'D', 44, 10},
    };
    ASSERT_EQ(font->calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(font->calls[i].code, expected[i].code) << i;
        EXPECT_EQ(font->calls[i].x, expected[i].x) << i;
        EXPECT_EQ(font->calls[i].y, expected[i].y) << i;
    }
    font->calls.clear();
    // Null text prints nothing and does not fail.
    font->Print(0, 0, nullptr);
    EXPECT_TRUE(font->calls.empty());
}

TEST_F(FontTest, WidthAndRectangle)
{
    auto font = Recording(LayoutFont());
    ASSERT_NE(font, nullptr);
    // 8 + 8 + 6 + 8 = 30 for 'A', 'B', space and 'C'.
    EXPECT_EQ(font->GetTextWidth("AB C"), 30.0f);
    // The two high bytes, the line feed and the tab add no width, leaving only the 8 of 'A'.
    EXPECT_EQ(font->GetTextWidth("A\xE9\xFF\n\t"), 8.0f);
    float rect[4] = {-1, -1, -1, -1};
    font->GetTextRect(rect, "");
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 0.0f);
    // Even empty text gets a rectangle as tall as the font height of 12.
    EXPECT_EQ(rect[3], 12.0f);
    font->GetTextRect(rect, "AA");
    EXPECT_EQ(rect[2], 16.0f);
}

TEST_F(FontTest, BlendPairSetForPrintingAndRestored)
{
    auto font = Recording(LayoutFont());
    ASSERT_NE(font, nullptr);
    // A different pair is set first, so the test can see that printing switches to the font's pair
    // and then restores this one.
    m_renderer->SetBlendMode(BLEND_ONE, BLEND_ZERO);
    font->Print(0, 0, "A");
    ASSERT_EQ(font->calls.size(), 1u);
    EXPECT_EQ(font->calls[0].src, BLEND_SRC_ALPHA);
    EXPECT_EQ(font->calls[0].dst, BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(font->calls[0].stage0, font->GetTexture());
    EXPECT_EQ(m_renderer->GetSrcBlend(), BLEND_ONE);
    EXPECT_EQ(m_renderer->GetDstBlend(), BLEND_ZERO);
    // Stage 0 is left unbound after printing.
    EXPECT_EQ(m_renderer->GetBoundTexture(0), nullptr);

    // A pair with a zero factor leaves the renderer's blending alone.
    font->SetBlendMode(BLEND_NONE, BLEND_ONE_MINUS_SRC_ALPHA);
    font->calls.clear();
    // The log is cleared so only the second Print's render-state calls are counted.
    m_log.Clear();
    font->Print(0, 0, "A");
    // The renderer keeps the ONE/ZERO pair set above, and no blend render state is sent.
    EXPECT_EQ(font->calls[0].src, BLEND_ONE);
    EXPECT_EQ(m_log.Count("SetRenderState", {D3DRS_SRCBLEND}), 0);
    EXPECT_EQ(m_log.Count("SetRenderState", {D3DRS_DESTBLEND}), 0);
}

TEST_F(FontTest, PrintfCutsLongTexts)
{
    auto font = Recording(LayoutFont());
    ASSERT_NE(font, nullptr);
    const std::string longText(5000, 'x');
    font->Printf(0, 0, "%s!", longText.c_str());
    // 5000 'x' plus '!' are cut to kFontPrintfLimit characters, so the '!' is not printed.
    EXPECT_EQ(font->calls.size(), kFontPrintfLimit);
    font->calls.clear();
    font->Printf(1, 2, "%d-%s", 42, "ok");
    // "42-ok" has five characters.
    ASSERT_EQ(font->calls.size(), 5u);
    EXPECT_EQ(font->calls[0].code, '4');
    EXPECT_EQ(font->calls[4].code, 'k');
}

TEST_F(FontTest, Print3DPrintsAtTheProjectedPoint)
{
    auto font = Recording(LayoutFont());
    ASSERT_NE(font, nullptr);
    sVector3 projected;
    // The same point is projected directly, so Print3D can be checked to draw at the floor of its
    // projected x and y.
    m_renderer->Project(projected, sVector3(20.0f, 30.0f, 0.5f));
    font->Print3D(20.0f, 30.0f, 0.5f, "A");
    ASSERT_EQ(font->calls.size(), 1u);
    EXPECT_EQ(font->calls[0].x, std::floor(projected.x));
    EXPECT_EQ(font->calls[0].y, std::floor(projected.y));
}

TEST_F(FontTest, GlyphIsDrawnUprightInTheFontColour)
{
    // An 8 x 8 image whose top four rows are covered; glyph 'A' is the whole image.
    sFontFile font;
    font.width = 8;
    font.height = 8;
    font.unpackedSize = 64;
    font.packed = std::string("\x00\x20\x00\x00\x00\xFF\x00\x20\x00\x00\x00\x00", 12);
    font.glyphs['A'] = {0.0f, 0.0f, 1.0f, 1.0f, 16.0f, 16.0f};
    WriteFont("glyph.fnt", font);
    IFont* created = m_renderer->CreateFont("glyph.fnt");
    ASSERT_NE(created, nullptr);
    // Orange: 0.5 green becomes 0x7F, so covered pixels should read 0xFFFF7F00.
    created->SetColor(1.0f, 0.5f, 0.0f, 1.0f);

    m_renderer->BeginFrame(sColor(u8(0), u8(0), u8(0), u8(255)));
    created->Print(10.0f, 10.0f, "A");
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    m_renderer->EndFrame();
    ASSERT_FALSE(pixels.empty());
    // The glyph is 16 x 16 at (10, 10), counted from the bottom, so it spans x and y 10..25. The
    // image's covered top half lands at y 18..25 in orange. (18, 13) in its lower half, (5, 22) to
    // its left and (18, 30) above it stay black.
    auto fromBottom = [&](int x, int y) { return At(pixels, x, kHeight - 1 - y); };
    EXPECT_TRUE(Near(fromBottom(18, 22), 0xFFFF7F00, 3));
    EXPECT_TRUE(Near(fromBottom(14, 24), 0xFFFF7F00, 3));
    EXPECT_TRUE(Near(fromBottom(18, 13), 0xFF000000, 3));
    EXPECT_TRUE(Near(fromBottom(5, 22), 0xFF000000, 3));
    EXPECT_TRUE(Near(fromBottom(18, 30), 0xFF000000, 3));
    created->Release();
}

} // namespace
} // namespace videotest
