/*
 * Displays a text caption: shows up to m_characterCount characters of it, with blanks padded on
 * when m_pad is set, in colours picked by state (normal, error, warning, pending). Each background
 * and the frame may be transparent. A caption longer than the box scrolls as a marquee while the
 * mode flag is on: tick moves a window over the caption, a gap and the caption again. fit turns
 * the text to show into m_shown and repaints only on change. measureCaption and paint swap m_shown
 * into m_caption for a moment, so that the base class measures and draws the shown text. A double
 * click or key activation opens the edit box or reports the double click.
 */
#include "tcGuiDisplay.h"

#include "tcBench.h"
#include "tcDisplayEditDlg.h"

#include <QPainter>
#include <QWidget>
#include <Qt>

#include <algorithm>
#include <utility>

namespace {
QString toText(const tcString &text)
{
    return QString::fromUtf8(text.text(), text.length());
}
} // namespace

tcGuiDisplay::tcGuiDisplay(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Display)
{
    m_width = 10;
    m_height = 10;
    m_alignment = AlignHCentreFlag | AlignVCentreFlag;
    // Trailing spaces are kept, so padding blanks count when the caption is measured.
    m_textFlags = TextSingleLineFlag | TextNoClipFlag | Qt::TextIncludeTrailingSpaces;
}

std::unique_ptr<tcGuiObject> tcGuiDisplay::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiDisplay::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // The kind check makes the static_cast below valid; copying from itself is skipped.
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
    m_fgPending = other.m_fgPending;
    m_bgPending = other.m_bgPending;
    m_bgPendingSet = other.m_bgPendingSet;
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
    case FgPending:
        return m_fgPending;
    case BgPending:
        // Until a pending background is set, the normal background is used; paint does the same.
        return m_bgPendingSet ? m_bgPending : m_colour2;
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
        // Setting a background colour ends its transparency; setting the pending background marks
        // it as given.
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
    case FgPending:
        m_fgPending = value;
        break;
    case BgPending:
        m_bgPending = value;
        m_bgPendingSet = true;
        break;
    case ColourCount:
        break;
    }
}

bool tcGuiDisplay::isTransparent(Colour which) const
{
    // Only the three backgrounds and the frame can be transparent; every other colour reports
    // false.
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

void tcGuiDisplay::fit(const QString &source)
{
    // Characters, not bytes: a cut never splits a character of a non-ASCII text.
    QString shown = source.left(m_characterCount);
    // With 8 characters and m_pad, "OFF" becomes "OFF     "; without m_pad it stays "OFF". A
    // longer text keeps its first 8 characters.
    if (m_pad && shown.size() < m_characterCount) {
        shown += QString(m_characterCount - shown.size(), QLatin1Char(' '));
    }
    const QByteArray bytes = shown.toUtf8();
    const tcString text(bytes.constData(), int(bytes.size()));
    // Compared as UTF-8 bytes; an unchanged text causes no measuring and no repaint.
    if (text != m_shown) {
        // The old area and the new one: an unpadded text changes its width.
        repaintIfVisible();
        m_shown = text;
        // Measured between the two repaints, so that the second one covers the new area.
        measureCaption(m_alignment);
        repaintIfVisible();
    }
}

void tcGuiDisplay::setCaption(const tcString &text)
{
    if (text == m_caption) {
        return;
    }
    m_caption = text;
    // A new caption restarts the marquee, whose period is the caption's length plus 7: a
    // 10-character caption has 17 positions.
    m_marqueePosition = 0;
    m_marqueePeriod = int(toText(text).size()) + 7;
    fit(toText(m_caption));
    if (animating()) {
        requestAnimation();
    }
    // The change is reported even when fit found nothing new to show.
    changed(tcObjectChange::Text);
}

void tcGuiDisplay::setModeFlag(bool on)
{
    tcGuiObject::setModeFlag(on);
    // Turning the mode flag on may start the marquee.
    if (animating()) {
        requestAnimation();
    }
}

bool tcGuiDisplay::animating() const
{
    // A caption longer than the box scrolls through it.
    return m_modeFlag && toText(m_caption).size() > m_characterCount;
}

void tcGuiDisplay::postLoad()
{
    tcGuiObject::postLoad();
    // The period is set here as well, since a caption given at load does not pass through
    // setCaption.
    m_marqueePeriod = int(toText(m_caption).size()) + 7;
    fit(toText(m_caption));
    measureCaption(m_alignment);
    if (animating()) {
        requestAnimation();
    }
}

void tcGuiDisplay::measureCaption(int alignment)
{
    // The shown text is what is drawn; the caption rectangle also covers the frame drawn one
    // pixel outside the object, so that a repaint covers it.
    std::swap(m_caption, m_shown);
    tcGuiObject::measureCaption(alignment);
    // Swapped back at once, so m_caption keeps the full text.
    std::swap(m_caption, m_shown);
    if (!m_frameTransparent) {
        m_captionRect |= m_objectRect.adjusted(-1, -1, 1, 1);
    }
}

void tcGuiDisplay::tick()
{
    const QString caption = toText(m_caption);
    if (!m_modeFlag || caption.size() <= m_characterCount) {
        return;
    }
    // After a step the countdown is 2, so the next tick only lowers it to 1 and the one after that
    // steps: one step every second tick.
    m_marqueeCountdown = std::clamp(m_marqueeCountdown - 1, 0, 2);
    if (m_marqueeCountdown != 0) {
        return;
    }
    if (++m_marqueePosition >= m_marqueePeriod) {
        m_marqueePosition = 0;
    }
    m_marqueeCountdown = 2;
    // Caption, gap and caption again, so a window that runs past the first copy shows the gap and
    // then the start.
    const QString ring = caption + QLatin1String(MarqueeGap) + caption;
    fit(ring.mid(m_marqueePosition));
}

void tcGuiDisplay::setState(int n)
{
    if (n != m_state) {
        m_state = n;
        repaintIfVisible();
    }
}

void tcGuiDisplay::paint(QPainter &painter)
{
    if (!m_visible) {
        return;
    }
    painter.save();
    QRgb text = m_colour1;
    QRgb back = m_colour2;
    bool transparent = m_bgTransparent;
    // The state picks the colour pair; any other value uses the normal colours.
    if (m_state == Error) {
        text = m_fgError;
        back = m_bgError;
        transparent = m_bgErrorTransparent;
    } else if (m_state == Warning) {
        text = m_fgWarn;
        back = m_bgWarn;
        transparent = m_bgWarnTransparent;
    } else if (m_state == Pending) {
        text = m_fgPending;
        back = m_bgPendingSet ? m_bgPending : m_colour2;
        // Pending is transparent only when no pending background was given and the normal
        // background is transparent.
        transparent = !m_bgPendingSet && m_bgTransparent;
    }
    // When the frame is drawn, the clip is widened by a pixel because the frame lies just outside
    // the object.
    painter.setClipRect(m_frameTransparent ? m_objectRect : m_objectRect.adjusted(-1, -1, 1, 1));
    if (!transparent) {
        painter.fillRect(m_objectRect, QColor::fromRgba(back));
    }
    if (!m_frameTransparent) {
        painter.setPen(QPen(QColor::fromRgba(m_frameColour), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_objectRect.adjusted(-1, -1, 0, 0));
    }
    const QRgb captionColour = m_captionColour;
    m_captionColour = text;
    // Centred, the blanks that pad a short text ("OFF     ") would push it to the left of the
    // longer values around it.
    tcString drawn = m_shown;
    if (m_alignment & AlignHCentreFlag) {
        // Trailing blanks are dropped before centring: "OFF     " is drawn as "OFF".
        int length = drawn.length();
        while (length > 0 && drawn.text()[length - 1] == ' ') {
            --length;
        }
        drawn = tcString(drawn.text(), length);
    }
    // drawCaption draws the trimmed text; swapping back restores the caption.
    std::swap(m_caption, drawn);
    drawCaption(painter, m_alignment, 0, 0, 0);
    std::swap(m_caption, drawn);
    m_captionColour = captionColour;
    drawFocusMark(painter);
    painter.restore();
}

bool tcGuiDisplay::takesLeft() const
{
    return false;
}

bool tcGuiDisplay::takesDoubleClick() const
{
    return m_edit.editable || m_edit.doubleClickable;
}

void tcGuiDisplay::doubleClick(int, int)
{
    if (!inputBlocked()) {
        tcDisplayEditDlg::doubleClick(*this, m_edit, m_edited, m_doubleClicked);
    }
}

bool tcGuiDisplay::keyActivate()
{
    if (inputBlocked()) {
        return false;
    }
    // Editing comes before the double-click notification; false when neither is possible.
    if (m_edit.editable && m_edited) {
        return openEditor(QString());
    }
    if (m_edit.doubleClickable && m_doubleClicked) {
        m_doubleClicked(m_owner, m_controlId);
        return true;
    }
    return false;
}

bool tcGuiDisplay::openEditor(const QString &typed)
{
    // Checked again here, since the keyboard can call this directly with characters already typed.
    if (inputBlocked() || !m_edit.editable || !m_edited) {
        return false;
    }
    tcDisplayEditDlg::edit(*this, m_edit, m_edited, typed);
    return true;
}
