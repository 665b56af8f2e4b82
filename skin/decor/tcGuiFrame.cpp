#include "tcGuiFrame.h"

#include "tcGuiImage.h"
#include "tcSkinTables.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

tcGuiFrame::tcGuiFrame(tcBench *bench, const tcString &name)
    : tcGuiObject(bench, name, tcGuiKind::Frame)
{
    m_width = 0;
    m_height = 0;
}

std::unique_ptr<tcGuiObject> tcGuiFrame::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiFrame::copyAppearance(const tcGuiObject &from)
{
    tcGuiObject::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiFrame &>(from);
    m_colour1 = other.m_colour1;
    m_fill = other.m_fill;
    m_radius = other.m_radius;
    m_border = other.m_border;
    m_vgrad = other.m_vgrad;
    m_hgrad = other.m_hgrad;
    m_gradient = other.m_gradient;
    m_image = other.m_image;
}

bool tcGuiFrame::takesLeft() const
{
    return false;
}

bool tcGuiFrame::showsText() const
{
    return false;
}

void tcGuiFrame::setImage(tcGuiImage *image)
{
    m_image = image;
}

QGradientStops tcGuiFrame::defaultStops()
{
    return {{0.0, QColor::fromRgba(0xFF000040)},
            {0.1, QColor::fromRgba(0xFF0000FF)},
            {0.5, QColor::fromRgba(0xFF00FF00)},
            {0.75, QColor::fromRgba(0xFFFFFF00)},
            {1.0, QColor::fromRgba(0xFFFF0000)}};
}

QGradientStops tcGuiFrame::parseStops(const char *text)
{
    const std::vector<tcString> pieces = tcString(text).split(";", true);
    if (pieces.empty()) {
        return defaultStops();
    }
    QGradientStops stops;
    for (const tcString &piece : pieces) {
        const std::vector<tcString> parts = piece.split(",");
        if (parts.size() != 2) {
            continue;
        }
        bool ok = false;
        const double position = QByteArray(parts[0].text(), parts[0].length()).toDouble(&ok);
        if (!ok || !(position >= 0.0 && position <= 1.0)) {
            continue;
        }
        stops.append({position, QColor::fromRgba(tcHexColour(parts[1].text()))});
    }
    return stops;
}

void tcGuiFrame::postLoad()
{
    tcGuiObject::postLoad();
    m_gradient.reset();
    if (m_image) {
        m_image->postLoad();
        if (m_width == 0) {
            m_width = m_image->width();
        }
        if (m_height == 0) {
            m_height = m_image->height();
        }
    } else if (!m_vgrad.isEmpty()) {
        m_gradient.emplace(0.0, 0.0, 0.0, double(m_height));
        m_gradient->setStops(parseStops(m_vgrad.text()));
    } else if (!m_hgrad.isEmpty()) {
        m_gradient.emplace(double(m_width), 0.0, 0.0, 0.0);
        m_gradient->setStops(parseStops(m_hgrad.text()));
    }
    computeObjectRect();
    measureCaption(m_alignment);
}

void tcGuiFrame::paint(QPainter &painter)
{
    if (m_visible) {
        paintAt(painter, 0, 0);
    }
}

void tcGuiFrame::paintAt(QPainter &painter, int dx, int dy)
{
    if (m_image) {
        m_image->drawScaled(painter, QRect(m_x + dx, m_y + dy, m_width, m_height));
    } else if (m_width > 0 && m_height > 0) {
        const QRectF area(m_x + dx, m_y + dy, m_width, m_height);
        // Most repaints are small areas inside a panel (a meter's bar, a moving point, a column
        // of a history): there the panel is its fill alone, and filling the area costs far less
        // than the rounded outline. The gradient lies in the frame's coordinates either way.
        // No state is saved or changed on the way: each change of the painter's state replays
        // its clip, which cost more than the fill itself, several times per meter block.
        const double inset = std::max<double>(m_radius, std::abs(m_border)) + 1.0;
        if (painter.hasClipping()) {
            const QRectF clip = painter.clipBoundingRect();
            if (area.adjusted(inset, inset, -inset, -inset).contains(clip)) {
                if (m_gradient || m_fill) {
                    QBrush brush =
                        m_gradient ? QBrush(*m_gradient) : QBrush(QColor::fromRgba(m_colour1));
                    brush.setTransform(QTransform::fromTranslate(area.x(), area.y()));
                    const bool smooth = painter.testRenderHint(QPainter::Antialiasing);
                    if (smooth) {
                        painter.setRenderHint(QPainter::Antialiasing, false);
                    }
                    painter.fillRect(clip, brush);
                    if (smooth) {
                        painter.setRenderHint(QPainter::Antialiasing, true);
                    }
                }
                drawDecorations(painter, dx, dy);
                return;
            }
        }
        painter.save();
        painter.translate(area.topLeft());
        painter.setRenderHint(QPainter::Antialiasing, m_radius > 0);
        const QRectF outline(0, 0, m_width, m_height);
        if (m_gradient || m_fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_gradient ? QBrush(*m_gradient)
                                        : QBrush(QColor::fromRgba(m_colour1)));
            painter.drawRoundedRect(outline, m_radius, m_radius);
        }
        if (m_border != 0) {
            // The pen runs along the middle of the border line, so the outline is inset by half
            // its width to stay inside the frame.
            const double half = m_border / 2.0;
            painter.setPen(QPen(QColor::fromRgba(m_colour1), m_border));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(outline.adjusted(half, half, -half, -half), m_radius, m_radius);
        }
        painter.restore();
    }
    drawDecorations(painter, dx, dy);
}
