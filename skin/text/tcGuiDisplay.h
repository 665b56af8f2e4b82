#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"

// A value display: a short text in a box, with colours for the normal, error and warning states.
class tcGuiDisplay : public tcGuiObject
{
public:
    // The colours a skin can set; the backgrounds and the frame may also be transparent.
    enum Colour : int { Fg, Bg, FgError, BgError, FgWarn, BgWarn, FrameColour, ColourCount };

    tcGuiDisplay(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    const char *defaultFontName() const override;

    QRgb colour(Colour which) const;
    void setColour(Colour which, QRgb value);
    // Only the backgrounds and the frame can be transparent; a transparent colour is not drawn.
    bool isTransparent(Colour which) const;
    void setTransparent(Colour which);

    int characterCount() const { return m_characterCount; }
    void setCharacterCount(int n) { m_characterCount = n; }
    bool pad() const { return m_pad; }
    void setPad(bool on) { m_pad = on; }
    tcEditOptions &editOptions() { return m_edit; }
    const tcEditOptions &editOptions() const { return m_edit; }

private:
    int m_characterCount = 8;
    bool m_pad = true;
    QRgb m_fgError = 0xFFF00000;
    QRgb m_bgError = 0xFF000000;
    QRgb m_fgWarn = 0xFFF08000;
    QRgb m_bgWarn = 0xFF000000;
    QRgb m_frameColour = 0xFF000000;
    bool m_bgTransparent = false;
    bool m_bgErrorTransparent = false;
    bool m_bgWarnTransparent = false;
    bool m_frameTransparent = true;
    tcEditOptions m_edit;
};
