#include "tcGuiDisplay.h"

#include <Qt>

tcGuiDisplay::tcGuiDisplay(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Display)
{
    m_width = 10;
    m_height = 10;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
    m_textFlags = TextSingleLineFlag | TextNoClipFlag | Qt::TextIncludeTrailingSpaces;
}

std::unique_ptr<tcGuiObject> tcGuiDisplay::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiDisplay::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiDisplay &>(from);
    m_characterCount = other.m_characterCount;
    m_pad = other.m_pad;
    m_colour1 = other.m_colour1;
    m_colour2 = other.m_colour2;
    m_fgError = other.m_fgError;
    m_bgError = other.m_bgError;
    m_fgWarn = other.m_fgWarn;
    m_bgWarn = other.m_bgWarn;
    m_frameColour = other.m_frameColour;
    m_bgTransparent = other.m_bgTransparent;
    m_bgErrorTransparent = other.m_bgErrorTransparent;
    m_bgWarnTransparent = other.m_bgWarnTransparent;
    m_frameTransparent = other.m_frameTransparent;
    m_edit = other.m_edit;
}

const char *tcGuiDisplay::defaultFontName() const
{
    return "KWGUI_MONOFONT";
}

QRgb tcGuiDisplay::colour(Colour which) const
{
    switch (which) {
    case Fg:
        return m_colour1;
    case Bg:
        return m_colour2;
    case FgError:
        return m_fgError;
    case BgError:
        return m_bgError;
    case FgWarn:
        return m_fgWarn;
    case BgWarn:
        return m_bgWarn;
    case FrameColour:
    case ColourCount:
        break;
    }
    return m_frameColour;
}

void tcGuiDisplay::setColour(Colour which, QRgb value)
{
    switch (which) {
    case Fg:
        m_colour1 = value;
        break;
    case Bg:
        m_colour2 = value;
        m_bgTransparent = false;
        break;
    case FgError:
        m_fgError = value;
        break;
    case BgError:
        m_bgError = value;
        m_bgErrorTransparent = false;
        break;
    case FgWarn:
        m_fgWarn = value;
        break;
    case BgWarn:
        m_bgWarn = value;
        m_bgWarnTransparent = false;
        break;
    case FrameColour:
        m_frameColour = value;
        m_frameTransparent = false;
        break;
    case ColourCount:
        break;
    }
}

bool tcGuiDisplay::isTransparent(Colour which) const
{
    switch (which) {
    case Bg:
        return m_bgTransparent;
    case BgError:
        return m_bgErrorTransparent;
    case BgWarn:
        return m_bgWarnTransparent;
    case FrameColour:
        return m_frameTransparent;
    default:
        return false;
    }
}

void tcGuiDisplay::setTransparent(Colour which)
{
    switch (which) {
    case Bg:
        m_bgTransparent = true;
        break;
    case BgError:
        m_bgErrorTransparent = true;
        break;
    case BgWarn:
        m_bgWarnTransparent = true;
        break;
    case FrameColour:
        m_frameTransparent = true;
        break;
    default:
        break;
    }
}
