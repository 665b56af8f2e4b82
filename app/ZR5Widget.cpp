/*
 * Specialises the main window. At start-up it sets six meter channels, and while the built-in skin
 * is in use it keeps a fixed window size and paints its own face. That face is a dark gradient
 * with a title, three rows of caption and value (the status, processor and preset texts), and a
 * hint line at the bottom.
 */
#include "ZR5Widget.h"

#include "tcGuiMeter.h"
#include "tcStatusTexts.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int MeterChannels = 6;
constexpr int BuiltInWidth = 460;
constexpr int BuiltInHeight = 230;

// Colours of the status attributes: plain, alarm, in progress.
QColor attributeColour(int attribute)
{
    switch (attribute) {
    case tcStatusTexts::Alarm:
        return QColor(0xff, 0x5a, 0x4f);
    case tcStatusTexts::Busy:
        return QColor(0xff, 0xb3, 0x2e);
    default:
        return QColor(0xd6, 0xde, 0xe8);
    }
}

} // namespace

ZR5Widget::ZR5Widget(QWidget *parent) : tcApWidget(parent)
{
    resize(BuiltInWidth, BuiltInHeight);
}

void ZR5Widget::initialise(const tcStartOptions &options)
{
    // The base start-up runs first, and the meter channel count is set before the startup skin
    // loads.
    tcApWidget::initialise(options);
    tcGuiMeter::set_max_chans(MeterChannels);
    loadStartupSkin();
}

void ZR5Widget::afterSkinLoad()
{
    if (skinIsBuiltIn()) {
        resize(BuiltInWidth, BuiltInHeight);
    }
}

void ZR5Widget::paintEvent(QPaintEvent *event)
{
    // The base class paints first; with the built-in skin, everything below paints over the whole
    // widget.
    tcApWidget::paintEvent(event);
    if (!skinIsBuiltIn()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0x2b, 0x34, 0x40));
    shade.setColorAt(1, QColor(0x0c, 0x10, 0x16));
    painter.fillRect(area, shade);
    painter.fillRect(QRect(0, area.bottom() - 3, area.width(), 3), QColor(0, 128, 255));

    QFont title(QStringLiteral("Lato"), 18, QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(0, 128, 255));
    painter.drawText(QRect(20, 14, 80, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Q9"));
    QFont small(QStringLiteral("Lato"), 9);
    painter.setFont(small);
    painter.setPen(QColor(0x6f, 0x7e, 0x90));
    painter.drawText(QRect(64, 14, 300, 34), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Remote Panel"));

    // A changed preset gets the suffix and the busy colour, and the processor row always uses the
    // plain colour. Rows are 26 pixels high and 32 apart, starting at y = 64, so they land at 64,
    // 96 and 128.
    const struct
    {
        const char *caption;
        QString text;
        int attribute;
    } rows[] = {{"Status", statusText().trimmed(), statusAttribute()},
                {"Processor", deviceText(), 0},
                {"Preset",
                 presetText() + (presetAttribute() ? QStringLiteral("  (changed)") : QString()),
                 presetAttribute() ? int(tcStatusTexts::Busy) : 0}};
    QFont value(QStringLiteral("SourceCodePro"), 12);
    value.setStyleHint(QFont::TypeWriter);
    int y = 64;
    for (const auto &row : rows) {
        painter.setFont(small);
        painter.setPen(QColor(0x6f, 0x7e, 0x90));
        painter.drawText(QRect(20, y, 90, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(row.caption));
        painter.setFont(value);
        painter.setPen(attributeColour(row.attribute));
        painter.drawText(QRect(110, y, area.width() - 130, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         row.text);
        y += 32;
    }
    painter.setFont(small);
    painter.setPen(QColor(0x6f, 0x7e, 0x90));
    // Placed 34 pixels above the bottom edge, so the hint follows the widget's height.
    painter.drawText(QRect(20, area.height() - 34, area.width() - 40, 24),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("No skin loaded: right-click for the menu"));
}
