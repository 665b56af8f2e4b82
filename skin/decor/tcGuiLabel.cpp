/*
 * Builds, copies and paints a label. postLoad fills a zero width or height from its picture before
 * the base class finishes loading. paintAt stretches the picture over the label's box, then draws
 * decorations and caption over it, all shifted by an offset.
 */
#include "tcGuiLabel.h"

#include "tcGuiImage.h"

#include <QPainter>

tcGuiLabel::tcGuiLabel(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Label)
{
    m_width = 50;
    m_height = 20;
}

std::unique_ptr<tcGuiObject> tcGuiLabel::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiLabel::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    // Only another label's picture is taken; the kind check keeps the cast valid, and copying from
    // itself changes nothing.
    if (&from != this && from.kind() == m_kind) {
        m_image = static_cast<const tcGuiLabel &>(from).m_image;
    }
}

bool tcGuiLabel::takesLeft() const
{
    return false;
}

void tcGuiLabel::setImage(tcGuiImage *image)
{
    m_image = image;
}

void tcGuiLabel::postLoad()
{
    if (m_image) {
        // Loaded first so the picture's size is read before it is asked for below.
        m_image->postLoad();
        if (m_width == 0) {
            m_width = m_image->width();
        }
        if (m_height == 0) {
            m_height = m_image->height();
        }
    }
    tcGuiObject::postLoad();
}

void tcGuiLabel::paint(QPainter &painter)
{
    if (m_visible) {
        paintAt(painter, 0, 0);
        drawFocusMark(painter);
    }
}

void tcGuiLabel::paintAt(QPainter &painter, int dx, int dy)
{
    if (m_image) {
        // Drawn first so decorations and caption lie on top of it.
        m_image->drawScaled(painter, QRect(m_x + dx, m_y + dy, m_width, m_height));
    }
    drawDecorations(painter, dx, dy);
    drawCaption(painter, m_alignment, 0, dx, dy);
}
