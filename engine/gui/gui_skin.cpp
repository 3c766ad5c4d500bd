/*
 * Paints every kind of control from one set of textures and two fonts. LoadTextures and LoadFonts
 * fill the slots from fixed paths through the renderer, and Release gives them back and nulls
 * them. BindPainter stores the matching Draw method as a control's event handler 0, so painting a
 * control calls back into the skin. Drawing uses each control's rect from GetRect and builds
 * frames out of textured quads. Most frames come from NineSlice, which binds a texture once and
 * draws nine quads that pass a null texture. With no renderer the Draw methods draw nothing, and a
 * missing font leaves out the text.
 */
#include "gui/gui_skin.h"

#include <algorithm>
#include <cmath>

#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit.h"
#include "gui/group_box.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list_box.h"
#include "gui/property_grid.h"
#include "gui/radio_group.h"
#include "gui/scroll.h"
#include "gui/slider.h"
#include "gui/tab_box.h"
#include "gui/window.h"
#include "video/font.h"
#include "video/renderer.h"
#include "video/texture.h"

namespace quorbel::gui {

// Indexed by the texture enum that draw code uses with m_textures, so the order here must follow
// that enum.
const std::array<const char*, cGUISkin::TEXTURE_COUNT> cGUISkin::kTextureFiles = {
    "data/textures/gui/default/Background.tga",  "data/textures/gui/default/Button.tga",
    "data/textures/gui/default/ButtonSmall.tga", "data/textures/gui/default/CheckRadio.tga",
    "data/textures/gui/default/Cursors.tga",     "data/textures/gui/default/GroupBox.tga",
    "data/textures/gui/default/Lowered.tga",     "data/textures/gui/default/Tabs.tga",
    "data/textures/gui/default/Window.tga",      "data/textures/gui/default/Pannel.tga",
    "data/textures/gui/default/Slider.tga",      "data/textures/gui/default/SliderThumb.tga",
    "data/textures/gui/default/Down.tga",        "data/textures/gui/default/Tabs.tga",
};

// Indexed by FONT_CAPTION and FONT_TEXT in the same way.
const std::array<const char*, cGUISkin::FONT_COUNT> cGUISkin::kFontFiles = {
    "data/fonts/default/RadioStars_18.fnt",
    "data/fonts/default/Cambria_14.fnt",
};

namespace {

const sColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const sRect kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// Every painter draws inside the rect returned here, with true as GetRect's second argument.
sRect AbsoluteRect(const IControl& control)
{
    sRect rect;
    control.GetRect(rect, true);
    return rect;
}

bool IsDown(const IControl& control)
{
    return control.TestState(CONTROL_STATE_DOWN);
}

sColor White(f32 alpha)
{
    return sColor(1.0f, 1.0f, 1.0f, alpha);
}

// Binds a painter of the skin to a control of interface I whose draw
// handler is H; false when the control is of another kind.
template <class I, class H, class Method>
bool Bind(IControl* control, const cGUISkin* skin, Method method)
{
    // A control of another kind gets no handler; BindPainter ignores the false result.
    I* typed = dynamic_cast<I*>(control);
    if (!typed)
        return false;
    // The handler keeps this skin's pointer; the manager's skin lives until process exit, so the
    // pointer outlasts the managers.
    typed->SetEventHandler(0, H(skin, method));
    return true;
}

} // namespace

cGUISkin::~cGUISkin()
{
    // Safe to repeat because Release nulls each slot, so this does nothing after ReleaseSkin has
    // already released the skin.
    Release();
}

void cGUISkin::LoadTextures()
{
    if (!m_renderer)
        return;
    for (u32 i = 0; i < TEXTURE_COUNT; ++i) {
        // A file that fails to load leaves a null slot, and quads later pass that null texture to
        // the renderer.
        m_textures[i] = m_renderer->CreateTexture(std::string(kTextureFiles[i]));
        if (m_textures[i])
            m_textures[i]->SetClamp(2);
    }
}

void cGUISkin::LoadFonts()
{
    if (!m_renderer)
        return;
    for (u32 i = 0; i < FONT_COUNT; ++i)
        m_fonts[i] = m_renderer->CreateFont(kFontFiles[i]);
    // Caption text is fully opaque white and body text white at 0.9 alpha.
    if (m_fonts[FONT_CAPTION])
        m_fonts[FONT_CAPTION]->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_fonts[FONT_TEXT])
        m_fonts[FONT_TEXT]->SetColor(1.0f, 1.0f, 1.0f, 0.9f);
}

void cGUISkin::Release()
{
    // Each slot is nulled after release, so a second Release frees nothing twice.
    for (video::IFont*& font : m_fonts) {
        if (font)
            font->Release();
        font = nullptr;
    }
    for (video::ITexture*& texture : m_textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

void cGUISkin::BindPainter(IControl* control, ePainter painter)
{
    // A painter value with no case here binds nothing.
    switch (painter) {
    case PAINTER_WINDOW:
        Bind<IWindow, tWindowHandler>(control, this, &cGUISkin::DrawWindow);
        break;
    case PAINTER_BUTTON:
        Bind<IButton, tButtonHandler>(control, this, &cGUISkin::DrawButton);
        break;
    case PAINTER_TAB_BUTTON:
        Bind<IButton, tButtonHandler>(control, this, &cGUISkin::DrawTabButton);
        break;
    case PAINTER_SMALL_BUTTON:
        Bind<IButton, tButtonHandler>(control, this, &cGUISkin::DrawSmallButton);
        break;
    case PAINTER_COMBO_BUTTON:
        Bind<IButton, tButtonHandler>(control, this, &cGUISkin::DrawComboButton);
        break;
    case PAINTER_SLIDER_THUMB:
        Bind<IButton, tButtonHandler>(control, this, &cGUISkin::DrawSliderThumb);
        break;
    case PAINTER_LABEL:
        Bind<ILabel, tLabelHandler>(control, this, &cGUISkin::DrawLabel);
        break;
    case PAINTER_CHECK_BOX:
        Bind<ICheckBox, tCheckBoxHandler>(control, this, &cGUISkin::DrawCheckBox);
        break;
    case PAINTER_EDIT:
        Bind<IEdit, tEditHandler>(control, this, &cGUISkin::DrawEdit);
        break;
    case PAINTER_PROPERTY_CELL:
        Bind<IEdit, tEditHandler>(control, this, &cGUISkin::DrawPropertyCell);
        break;
    case PAINTER_SCROLL:
        Bind<IScroll, tScrollHandler>(control, this, &cGUISkin::DrawScroll);
        break;
    case PAINTER_IMAGE:
        Bind<IImage, tImageHandler>(control, this, &cGUISkin::DrawImage);
        break;
    case PAINTER_GROUP_BOX:
        Bind<IGroupBox, tGroupBoxHandler>(control, this, &cGUISkin::DrawGroupBox);
        break;
    case PAINTER_LIST_BOX:
        Bind<IListBox, tListBoxHandler>(control, this, &cGUISkin::DrawListBox);
        break;
    case PAINTER_RADIO_GROUP:
        Bind<IRadioGroup, tRadioGroupHandler>(control, this, &cGUISkin::DrawRadioGroup);
        break;
    case PAINTER_SLIDER:
        Bind<ISlider, tSliderHandler>(control, this, &cGUISkin::DrawSlider);
        break;
    case PAINTER_TAB_BOX:
        Bind<ITabBox, tTabBoxHandler>(control, this, &cGUISkin::DrawTabBox);
        break;
    case PAINTER_PROPERTY_GRID:
        Bind<IPropertyGrid, tPropertyGridHandler>(control, this, &cGUISkin::DrawPropertyGrid);
        break;
    }
}

// A control that is not hovered draws at 0.7 alpha; a hovered one rises by 0.0025 per unit of
// desc.t and caps at 1 when t reaches 120, so t = 40 gives 0.8.
f32 cGUISkin::HoverAlpha(const IControl& control, const sEventDesc& desc)
{
    if (!control.TestState(CONTROL_STATE_HOVERED))
        return 0.7f;
    return std::min(1.0f, 0.7f + 0.0025f * desc.t);
}

// Copies both rects into the float arrays RenderRect2D takes, in the order left, top, right,
// bottom.
void cGUISkin::Quad(video::ITexture* texture, const sRect& rect, const sRect& uv, const sColor& color) const
{
    const float r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    const float t[4] = {uv.left, uv.top, uv.right, uv.bottom};
    m_renderer->RenderRect2D(texture, r, t, color);
}

void cGUISkin::BindTexture(video::ITexture* texture) const
{
    m_renderer->SetTexture(texture, 0);
}

// u and v each hold three coordinates: near edge, middle, far edge. Corners keep their cw by ch
// texture pieces, while the edges and the centre stretch the single line or point at the middle
// coordinate. A 100 by 40 rect with 16 by 8 corners therefore gets a 68 by 24 centre.
void cGUISkin::NineSlice(video::ITexture* texture, const sRect& rect, const sSlices& s, const sColor& color) const
{
    const f32 l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const f32 cw = s.cornerWidth, ch = s.cornerHeight;
    const f32 ua = s.u[0], um = s.u[1], ub = s.u[2];
    const f32 va = s.v[0], vm = s.v[1], vb = s.v[2];
    // The quads below pass null and rely on the texture bound here; it is unbound at the end so
    // later quads do not pick it up.
    BindTexture(texture);
    Quad(nullptr, {l + cw, t + ch, r - cw, b - ch}, {um, vm, um, vm}, color);
    Quad(nullptr, {l, t, l + cw, t + ch}, {ua, va, um, vm}, color);
    Quad(nullptr, {r - cw, t, r, t + ch}, {um, va, ub, vm}, color);
    Quad(nullptr, {l, b - ch, l + cw, b}, {ua, vm, um, vb}, color);
    Quad(nullptr, {r - cw, b - ch, r, b}, {um, vm, ub, vb}, color);
    Quad(nullptr, {l, t + ch, l + cw, b - ch}, {ua, vm, um, vm}, color);
    Quad(nullptr, {r - cw, t + ch, r, b - ch}, {um, vm, ub, vm}, color);
    Quad(nullptr, {l + cw, b - ch, r - cw, b}, {um, vm, um, vb}, color);
    Quad(nullptr, {l + cw, t, r - cw, t + ch}, {um, va, um, vm}, color);
    BindTexture(nullptr);
}

void cGUISkin::DrawWindow(IWindow* window, const sEventDesc&) const
{
    if (!m_renderer || !window)
        return;
    const sRect R = AbsoluteRect(*window);
    const f32 l = R.left, t = R.top, r = R.right, b = R.bottom;
    // The background fills only the inside, 16 units in from each edge, and the frame pieces cover
    // the border.
    Quad(m_textures[TEXTURE_BACKGROUND], {l + 16, t + 16, r - 16, b - 16}, kWholeTexture, kWhite);
    BindTexture(m_textures[TEXTURE_WINDOW]);
    // The corners are 16 units square, taken from the left half of the window texture; the edges
    // stretch a line at u 0.25 or v 0.5.
    Quad(nullptr, {l, t, l + 16, t + 16}, {0.0f, 0.0f, 0.25f, 0.5f}, kWhite);
    Quad(nullptr, {r - 16, t, r, t + 16}, {0.25f, 0.0f, 0.5f, 0.5f}, kWhite);
    Quad(nullptr, {l, b - 16, l + 16, b}, {0.0f, 0.5f, 0.25f, 1.0f}, kWhite);
    Quad(nullptr, {r - 16, b - 16, r, b}, {0.25f, 0.5f, 0.5f, 1.0f}, kWhite);
    Quad(nullptr, {l, t + 16, l + 16, b - 16}, {0.0f, 0.5f, 0.25f, 0.5f}, kWhite);
    Quad(nullptr, {r - 16, t + 16, r, b - 16}, {0.25f, 0.5f, 0.5f, 0.5f}, kWhite);
    Quad(nullptr, {l + 16, b - 16, r - 16, b}, {0.25f, 0.5f, 0.25f, 1.0f}, kWhite);
    Quad(nullptr, {l + 16, t, r - 16, t + 16}, {0.25f, 0.0f, 0.25f, 0.5f}, kWhite);
    BindTexture(nullptr);
    // The caption is printed 20 units in from the left and 18 from the bottom coordinate.
    if (video::IFont* font = m_fonts[FONT_CAPTION])
        font->Printf(l + 20, b - 18, "%s", window->GetCaption().c_str());
}

void cGUISkin::DrawButtonPicture(IButton* button, const sRect& rect, bool down) const
{
    if (video::ITexture* picture = button->GetTexture()) {
        // A pressed button's picture is darkened to 75 percent.
        const f32 c = down ? 0.75f : 1.0f;
        Quad(picture, rect, kWholeTexture, sColor(c, c, c, 1.0f));
    }
}

void cGUISkin::DrawButtonLike(IButton* button, const sEventDesc& desc, eTexture body, f32 cornerWidth,
                              f32 liftUp, f32 liftDown) const
{
    const sRect R = AbsoluteRect(*button);
    const bool down = IsDown(*button);
    // Both states use u 0.5 to 1 with 8-unit-high corners; v 0 to 0.5 when up and 0.5 to 1 when
    // down.
    const sSlices slices = down ? sSlices{cornerWidth, 8.0f, {0.5f, 0.75f, 1.0f}, {0.5f, 0.75f, 1.0f}}
                                : sSlices{cornerWidth, 8.0f, {0.5f, 0.75f, 1.0f}, {0.0f, 0.25f, 0.5f}};
    NineSlice(m_textures[body], R, slices, White(HoverAlpha(*button, desc)));
    DrawButtonPicture(button, R, down);
    video::IFont* font = m_fonts[FONT_TEXT];
    if (!font)
        return;
    const std::string& caption = button->GetCaption();
    const f32 w = font->GetTextWidth(caption);
    const f32 h = static_cast<f32>(font->GetHeight());
    // Centred and floored to whole units: with left 10, width 100 and text width 41, 10 + 50 -
    // 20.5 = 39.5, which floors to 39.
    const f32 x = std::floor(R.left + (R.right - R.left) * 0.5f - w * 0.5f);
    // The text shifts by liftUp when released and liftDown when pressed: plain buttons move 1 only
    // when pressed, tab buttons 2 when released and 1 when pressed.
    const f32 y = std::floor(R.top + (R.bottom - R.top) * 0.5f - h * 0.5f - (down ? liftDown : liftUp));
    font->Print(x, y, caption.c_str());
}

void cGUISkin::DrawButton(IButton* button, const sEventDesc& desc) const
{
    if (m_renderer && button)
        DrawButtonLike(button, desc, TEXTURE_BUTTON, 16.0f, 0.0f, 1.0f);
}

void cGUISkin::DrawTabButton(IButton* button, const sEventDesc& desc) const
{
    if (m_renderer && button)
        DrawButtonLike(button, desc, TEXTURE_TAB_BUTTON, 16.0f, 2.0f, 1.0f);
}

void cGUISkin::DrawSmallButton(IButton* button, const sEventDesc& desc) const
{
    if (!m_renderer || !button)
        return;
    const sRect R = AbsoluteRect(*button);
    const bool down = IsDown(*button);
    // Small buttons use the whole u range with 8 by 8 corners and draw no caption.
    const sSlices slices = down ? sSlices{8.0f, 8.0f, {0.0f, 0.5f, 1.0f}, {0.5f, 0.75f, 1.0f}}
                                : sSlices{8.0f, 8.0f, {0.0f, 0.5f, 1.0f}, {0.0f, 0.25f, 0.5f}};
    NineSlice(m_textures[TEXTURE_BUTTON_SMALL], R, slices, White(HoverAlpha(*button, desc)));
    DrawButtonPicture(button, R, down);
}

void cGUISkin::DrawComboButton(IButton* button, const sEventDesc& desc) const
{
    if (!m_renderer || !button)
        return;
    const sRect R = AbsoluteRect(*button);
    // A grey fill goes under the frame, and the down texture is drawn last over the whole rect.
    Quad(m_textures[TEXTURE_BACKGROUND], R, kWholeTexture, sColor(0.75f, 0.75f, 0.75f, 1.0f));
    const sSlices slices = IsDown(*button) ? sSlices{8.0f, 8.0f, {0.0f, 0.5f, 1.0f}, {0.5f, 0.75f, 1.0f}}
                                           : sSlices{8.0f, 8.0f, {0.0f, 0.5f, 1.0f}, {0.0f, 0.25f, 0.5f}};
    NineSlice(m_textures[TEXTURE_BUTTON_SMALL], R, slices, White(HoverAlpha(*button, desc)));
    Quad(m_textures[TEXTURE_DOWN], R, kWholeTexture, kWhite);
}

void cGUISkin::DrawSliderThumb(IButton* thumb, const sEventDesc& desc) const
{
    if (m_renderer && thumb)
        Quad(m_textures[TEXTURE_SLIDER_THUMB], AbsoluteRect(*thumb), kWholeTexture, White(HoverAlpha(*thumb, desc)));
}

void cGUISkin::DrawLabel(ILabel* label) const
{
    if (!m_renderer || !label)
        return;
    if (video::IFont* font = m_fonts[FONT_TEXT]) {
        const sRect R = AbsoluteRect(*label);
        font->Print(R.left, R.top, label->GetCaption().c_str());
    }
}

void cGUISkin::DrawCheckBox(ICheckBox* checkBox, const sEventDesc& desc) const
{
    if (!m_renderer || !checkBox)
        return;
    const sRect R = AbsoluteRect(*checkBox);
    // The left column of the shared texture holds the check box: the top quarter when checked, the
    // bottom when not. Radio items use the right column.
    const sRect uv = checkBox->IsChecked() ? sRect(0.0f, 0.0f, 0.5f, 0.5f) : sRect(0.0f, 0.5f, 0.5f, 1.0f);
    Quad(m_textures[TEXTURE_CHECK_RADIO], R, uv, White(HoverAlpha(*checkBox, desc)));
    // The caption sits 2 units right of the box and 1 unit below its top coordinate.
    if (video::IFont* font = m_fonts[FONT_TEXT])
        font->Print(R.right + 2, R.top + 1, checkBox->GetCaption().c_str());
}

void cGUISkin::DrawRadioItem(const sRect& rect, const std::string& caption, bool selected) const
{
    if (!m_renderer)
        return;
    const sRect uv = selected ? sRect(0.5f, 0.0f, 1.0f, 0.5f) : sRect(0.5f, 0.5f, 1.0f, 1.0f);
    Quad(m_textures[TEXTURE_CHECK_RADIO], rect, uv, kWhite);
    if (video::IFont* font = m_fonts[FONT_TEXT])
        font->Print(rect.right + 2, rect.top + 1, caption.c_str());
}

void cGUISkin::DrawRadioGroup(IRadioGroup* radioGroup, const sEventDesc&) const
{
    if (!m_renderer || !radioGroup)
        return;
    DrawGroupFrame(AbsoluteRect(*radioGroup), radioGroup->GetCaption());
    const u32 count = radioGroup->GetItemCount();
    // A negative selection matches no index, so no item is drawn selected.
    const s32 selected = radioGroup->GetSelectedItem();
    for (u32 i = 0; i < count; ++i) {
        sRect item;
        radioGroup->GetItemRect(item, i, true);
        DrawRadioItem(item, radioGroup->GetItemCaption(i), static_cast<s32>(i) == selected);
    }
}

void cGUISkin::DrawLoweredFrame(const sRect& rect, const sColor& color) const
{
    if (m_renderer)
        NineSlice(m_textures[TEXTURE_LOWERED], rect, {8.0f, 8.0f, {0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}}, color);
}

void cGUISkin::DrawEdit(IEdit* edit) const
{
    if (!m_renderer || !edit)
        return;
    const bool focused = edit->TestState(CONTROL_STATE_FOCUSED);
    const sRect R = AbsoluteRect(*edit);
    DrawLoweredFrame(R, kWhite);
    video::IFont* font = m_fonts[FONT_TEXT];
    if (!font)
        return;
    // Measured as printed, caret included, so its end stays in view.
    const std::string printed = focused ? edit->GetText() + "_" : edit->GetText();
    const f32 w = font->GetTextWidth(printed);
    const f32 width = R.right - R.left;
    // Text that fits with 2 units to spare starts at the left; wider text shifts left so its end
    // lands 1 unit inside the right edge. Width 100 and text 130 give offset -33.
    const f32 offset = w <= width - 2.0f ? 0.0f : width - w - 3.0f;
    // The scissor hides whatever the shift pushes past the left or right inset.
    const float clip[4] = {R.left + 2, R.top, R.right - 2, R.bottom};
    m_renderer->SetScissor(true, clip);
    const f32 h = static_cast<f32>(font->GetHeight());
    // The text is centred vertically: half the rect height in from the bottom coordinate, less
    // half the font height.
    font->Print(R.left + 2 + offset, R.bottom - (R.bottom - R.top) * 0.5f - h * 0.5f, printed.c_str());
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_renderer->SetScissor(false, none);
}

void cGUISkin::DrawListRows(IListBox* listBox, const sRect& R, video::IFont& font) const
{
    // The scroll position offsets every row; with no scroll it is 0.
    const f32 p = listBox->GetScroll() ? listBox->GetScroll()->GetPosition() : 0.0f;
    // Rows are as tall as the list's items, the height its clicks use.
    const f32 h = listBox->GetItemHeight();
    const s32 selected = listBox->GetSelectedItem();
    if (selected >= 0) {
        // Uses the same row formula as the loop: bottom 200, height 20, scroll 0 and selection 2
        // give a highlight from 140 to 160.
        const f32 top = R.bottom - static_cast<f32>(selected) * h + p;
        Quad(m_textures[TEXTURE_BACKGROUND], {R.left + 1, top - h, R.right - 1, top}, kWholeTexture,
             sColor(0.9f, 0.9f, 0.9f, 1.0f));
    }
    // A row height of zero or less draws no text, though the highlight above is still drawn.
    if (h <= 0.0f)
        return;
    const u32 count = listBox->GetItemCount();
    const f32 fontHeight = static_cast<f32>(font.GetHeight());
    for (u32 i = 0; i < count; ++i) {
        const f32 rowTop = R.bottom - static_cast<f32>(i) * h + p;
        const f32 rowBottom = rowTop - h;
        // Rows wholly outside the inner area are skipped.
        if (rowBottom >= R.bottom - 2 || rowTop <= R.top + 2)
            continue;
        f32 indent = 2.0f;
        if (video::ITexture* object = listBox->GetItemObject(i)) {
            // The item's texture becomes an icon up to 14 units square, and the text moves in to
            // 16 units to clear it.
            Quad(object, {R.left + 2, rowBottom, R.left + 2 + std::min(h, 14.0f), rowBottom + std::min(h, 14.0f)},
                 kWholeTexture, kWhite);
            indent = 16.0f;
        }
        // The text is centred vertically within its row.
        font.Print(R.left + indent, rowBottom + (h - fontHeight) * 0.5f, listBox->GetItemText(i).c_str());
    }
}

void cGUISkin::DrawListBox(IListBox* listBox) const
{
    if (!m_renderer || !listBox)
        return;
    const sRect R = AbsoluteRect(*listBox);
    DrawLoweredFrame(R, kWhite);
    video::IFont* font = m_fonts[FONT_TEXT];
    if (!font)
        return;
    // The clip is inset 2 units on every side, inside the lowered frame.
    const float clip[4] = {R.left + 2, R.top + 2, R.right - 2, R.bottom - 2};
    m_renderer->SetScissor(true, clip);
    DrawListRows(listBox, R, *font);
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_renderer->SetScissor(false, none);
}

void cGUISkin::DrawScroll(IScroll* scroll) const
{
    if (m_renderer && scroll)
        Quad(m_textures[TEXTURE_BACKGROUND], AbsoluteRect(*scroll), kWholeTexture, sColor(0.75f, 0.75f, 0.75f, 1.0f));
}

void cGUISkin::DrawImage(IImage* image) const
{
    if (!m_renderer || !image)
        return;
    // Without a picture there is nothing to show.
    if (video::ITexture* texture = image->GetTexture())
        Quad(texture, AbsoluteRect(*image), kWholeTexture, kWhite);
}

void cGUISkin::DrawSlider(ISlider* slider, const sEventDesc& desc) const
{
    if (!m_renderer || !slider)
        return;
    const sRect R = AbsoluteRect(*slider);
    const sColor color = White(HoverAlpha(*slider, desc));
    BindTexture(m_textures[TEXTURE_SLIDER]);
    // 4-unit end caps from each half of the slider texture; the middle stretches the line at u
    // 0.5.
    Quad(nullptr, {R.left, R.top, R.left + 4, R.bottom}, {0.0f, 0.0f, 0.5f, 1.0f}, color);
    Quad(nullptr, {R.left + 4, R.top, R.right - 4, R.bottom}, {0.5f, 0.0f, 0.5f, 1.0f}, color);
    Quad(nullptr, {R.right - 4, R.top, R.right, R.bottom}, {0.5f, 0.0f, 1.0f, 1.0f}, color);
    BindTexture(nullptr);
}

void cGUISkin::DrawGroupFrame(const sRect& rect, const std::string& caption) const
{
    if (!m_renderer)
        return;
    video::IFont* font = m_fonts[FONT_TEXT];
    // A non-empty caption leaves a gap of its width plus 4 in the bottom edge; an empty caption or
    // a missing font leaves none.
    f32 gap = 0.0f;
    if (font) {
        gap = font->GetTextWidth(caption);
        if (gap != 0.0f)
            gap += 4.0f;
    }
    const f32 l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    BindTexture(m_textures[TEXTURE_GROUP_BOX]);
    Quad(nullptr, {l, t, l + 4, t + 4}, {0.0f, 0.0f, 0.5f, 0.5f}, kWhite);
    Quad(nullptr, {r - 4, t, r, t + 4}, {0.5f, 0.0f, 1.0f, 0.5f}, kWhite);
    Quad(nullptr, {l, b - 4, l + 4, b}, {0.0f, 0.5f, 0.5f, 1.0f}, kWhite);
    Quad(nullptr, {r - 4, b - 4, r, b}, {0.5f, 0.5f, 1.0f, 1.0f}, kWhite);
    Quad(nullptr, {l, t + 4, l + 4, b - 4}, {0.0f, 0.5f, 0.5f, 0.5f}, kWhite);
    Quad(nullptr, {r - 4, t + 4, r, b - 4}, {0.5f, 0.5f, 1.0f, 0.5f}, kWhite);
    Quad(nullptr, {l + 4 + gap, b - 4, r - 4, b}, {0.5f, 0.5f, 0.5f, 1.0f}, kWhite);
    Quad(nullptr, {l + 4, t, r - 4, t + 4}, {0.5f, 0.0f, 0.5f, 0.5f}, kWhite);
    BindTexture(nullptr);
    if (font)
        font->Printf(l + 6, b - static_cast<f32>(font->GetHeight()) * 0.5f, "%s", caption.c_str());
}

void cGUISkin::DrawGroupBox(IGroupBox* groupBox, const sEventDesc&) const
{
    if (groupBox)
        DrawGroupFrame(AbsoluteRect(*groupBox), groupBox->GetCaption());
}

void cGUISkin::DrawTabBox(ITabBox* tabBox, const sEventDesc&) const
{
    // An empty caption gives a closed frame with no gap.
    if (tabBox)
        DrawGroupFrame(AbsoluteRect(*tabBox), std::string());
}

void cGUISkin::DrawVerticalLine(f32 x, f32 y, f32 length) const
{
    if (m_renderer)
        Quad(m_textures[TEXTURE_GROUP_BOX], {x, y, x + 4, y + length}, {0.0f, 0.5f, 0.5f, 0.5f}, kWhite);
}

void cGUISkin::DrawHorizontalLine(f32 x, f32 y, f32 length) const
{
    if (m_renderer)
        Quad(m_textures[TEXTURE_GROUP_BOX], {x, y - 4, x + length, y}, {0.5f, 0.5f, 0.5f, 1.0f}, kWhite);
}

void cGUISkin::DrawPropertyGrid(IPropertyGrid* grid, const sEventDesc&) const
{
    if (!m_renderer || !grid)
        return;
    const sRect R = AbsoluteRect(*grid);
    DrawGroupFrame(R, std::string());
    // A vertical divider at half the width, then one horizontal line per property, kRowHeight
    // apart starting at the bottom coordinate, across the left half.
    const f32 half = (R.right - R.left) * 0.5f;
    DrawVerticalLine(R.left + half, R.top, (R.bottom - R.top) - 1);
    const u32 rows = grid->GetPropertyCount();
    for (u32 i = 0; i < rows; ++i)
        DrawHorizontalLine(R.left + 1, R.bottom - cPropertyGrid::kRowHeight * static_cast<f32>(i), half);
}

void cGUISkin::DrawPropertyCell(IEdit* cell) const
{
    // A cell is only a lowered frame; this method prints no text.
    if (cell)
        DrawLoweredFrame(AbsoluteRect(*cell), kWhite);
}

} // namespace quorbel::gui
