#pragma once

#include <array>
#include <string>

#include "core/color.h"
#include "gui/control.h"
#include "gui/painter_source.h"

namespace quorbel::video {
class IFont;
class IRenderer;
class ITexture;
} // namespace quorbel::video

namespace quorbel::gui {

class IButton;
class ICheckBox;
class IEdit;
class IGroupBox;
class IImage;
class ILabel;
class IListBox;
class IPropertyGrid;
class IRadioGroup;
class IScroll;
class ISlider;
class ITabBox;
class IWindow;

// The look of every control: a few shared textures, two fonts and one
// painter per control kind, bound to the control's draw event.
class cGUISkin final : public IPainterSource
{
public:
    enum eTexture : u32
    {
        TEXTURE_BACKGROUND,
        TEXTURE_BUTTON,
        TEXTURE_BUTTON_SMALL,
        TEXTURE_CHECK_RADIO,
        TEXTURE_CURSORS,
        TEXTURE_GROUP_BOX,
        TEXTURE_LOWERED,
        TEXTURE_TABS,
        TEXTURE_WINDOW,
        TEXTURE_PANNEL,
        TEXTURE_SLIDER,
        TEXTURE_SLIDER_THUMB,
        TEXTURE_DOWN,
        TEXTURE_TAB_BUTTON, // the tabs picture again
        TEXTURE_COUNT
    };
    enum eFont : u32
    {
        FONT_CAPTION,
        FONT_TEXT,
        FONT_COUNT
    };

    static const std::array<const char*, TEXTURE_COUNT> kTextureFiles;
    static const std::array<const char*, FONT_COUNT> kFontFiles;

    // Draws and loads through the renderer (not owned; null draws nothing).
    explicit cGUISkin(video::IRenderer* renderer) : m_renderer(renderer) {}
    ~cGUISkin() override;
    cGUISkin(const cGUISkin&) = delete;
    cGUISkin& operator=(const cGUISkin&) = delete;

    // The renderer to load from and draw with; null draws nothing.
    void SetRenderer(video::IRenderer* renderer) { m_renderer = renderer; }

    // Entries that do not load stay null.
    void LoadTextures();
    void LoadFonts();
    // Fonts first, then textures; every entry becomes null.
    void Release();

    video::ITexture* GetTexture(eTexture slot) const { return m_textures[slot]; }
    video::IFont* GetFont(eFont slot) const { return m_fonts[slot]; }

    // IPainterSource: binds the painter when the control is of its kind.
    void BindPainter(IControl* control, ePainter painter) override;

    // Alpha of controls that brighten while hovered.
    static f32 HoverAlpha(const IControl& control, const sEventDesc& desc);

    void DrawWindow(IWindow* window, const sEventDesc& desc) const;
    void DrawButton(IButton* button, const sEventDesc& desc) const;
    void DrawTabButton(IButton* button, const sEventDesc& desc) const;
    void DrawSmallButton(IButton* button, const sEventDesc& desc) const;
    void DrawComboButton(IButton* button, const sEventDesc& desc) const;
    void DrawSliderThumb(IButton* thumb, const sEventDesc& desc) const;
    void DrawLabel(ILabel* label) const;
    void DrawCheckBox(ICheckBox* checkBox, const sEventDesc& desc) const;
    void DrawEdit(IEdit* edit) const;
    void DrawScroll(IScroll* scroll) const;
    void DrawImage(IImage* image) const;
    void DrawGroupBox(IGroupBox* groupBox, const sEventDesc& desc) const;
    void DrawListBox(IListBox* listBox) const;
    void DrawRadioGroup(IRadioGroup* radioGroup, const sEventDesc& desc) const;
    void DrawSlider(ISlider* slider, const sEventDesc& desc) const;
    void DrawTabBox(ITabBox* tabBox, const sEventDesc& desc) const;
    void DrawPropertyGrid(IPropertyGrid* grid, const sEventDesc& desc) const;
    void DrawPropertyCell(IEdit* cell) const;

    void DrawLoweredFrame(const sRect& rect, const sColor& color) const;
    void DrawGroupFrame(const sRect& rect, const std::string& caption) const;
    void DrawRadioItem(const sRect& rect, const std::string& caption, bool selected) const;
    void DrawHorizontalLine(f32 x, f32 y, f32 length) const;
    void DrawVerticalLine(f32 x, f32 y, f32 length) const;

private:
    struct sSlices
    {
        f32 cornerWidth, cornerHeight;
        f32 u[3], v[3];
    };

    void Quad(video::ITexture* texture, const sRect& rect, const sRect& uv, const sColor& color) const;
    // A centre, four corners and four edges from the texture.
    void NineSlice(video::ITexture* texture, const sRect& rect, const sSlices& slices, const sColor& color) const;
    void BindTexture(video::ITexture* texture) const;
    // Body, picture and caption; the caption is lowered by liftUp or
    // liftDown pixels.
    void DrawButtonLike(IButton* button, const sEventDesc& desc, eTexture body, f32 cornerWidth,
                        f32 liftUp, f32 liftDown) const;
    void DrawButtonPicture(IButton* button, const sRect& rect, bool down) const;
    void DrawListRows(IListBox* listBox, const sRect& rect, video::IFont& font) const;

    video::IRenderer* m_renderer;
    std::array<video::ITexture*, TEXTURE_COUNT> m_textures{};
    std::array<video::IFont*, FONT_COUNT> m_fonts{};
};

} // namespace quorbel::gui
