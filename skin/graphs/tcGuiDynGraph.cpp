#include "tcGuiDynGraph.h"

#include "tcGraphAxis.h"

#include <QPainter>

namespace {
constexpr int styleMajorLabelled =
    tcGraphAxis::Major | tcGraphAxis::GridLine | tcGraphAxis::LabelText; // 13
constexpr int styleMinorLine = tcGraphAxis::Minor | tcGraphAxis::GridLine; // 6

// Marks every 10 dB from top down to bottom: labelled major marks at multiples of 20, minor
// lines between.
std::vector<tcGraphAxis::MarkSpec> decibelMarks(int top, int bottom)
{
    std::vector<tcGraphAxis::MarkSpec> marks;
    for (int db = top; db >= bottom; db -= 10) {
        if (db % 20 == 0) {
            const QString label = db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db);
            marks.push_back({float(db), styleMajorLabelled, label});
        } else {
            marks.push_back({float(db), styleMinorLine, QString()});
        }
    }
    return marks;
}
} // namespace

tcGuiDynGraph::tcGuiDynGraph(tcBench *bench, const tcString &name)
    : tcGuiGraph(bench, name, tcGuiKind::DynGraph)
{
    m_width = 180;
    m_height = 170;
    setGutters(30, 9, 9, 25);
}

tcGuiDynGraph::~tcGuiDynGraph() = default;

std::unique_ptr<tcGuiObject> tcGuiDynGraph::clone(tcBench *bench) const
{
    return tcCloneObject(*this, bench);
}

void tcGuiDynGraph::copyAppearance(const tcGuiObject &from)
{
    tcGuiGraph::copyAppearance(from);
    if (&from == this || from.kind() != m_kind) {
        return;
    }
    const auto &other = static_cast<const tcGuiDynGraph &>(from);
    for (int i = 0; i < CurveCount; ++i) {
        m_curveColours[i] = other.m_curveColours[i];
    }
}

void tcGuiDynGraph::setGraphColour(int which, QRgb value)
{
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        m_curveColours[which - Curve1] = value;
    } else {
        tcGuiGraph::setGraphColour(which, value);
    }
}

QRgb tcGuiDynGraph::graphColour(int which) const
{
    if (which >= Curve1 && which < Curve1 + CurveCount) {
        return m_curveColours[which - Curve1];
    }
    return tcGuiGraph::graphColour(which);
}

void tcGuiDynGraph::buildAxes()
{
    const QString dbfs = QStringLiteral("dBFS");
    const QString db = QStringLiteral("dB");
    m_levelAxis = std::make_unique<tcGraphAxis>(dbfs, tcGraphAxis::LinearDown, plotHeight(),
                                                -80.0f, 0.0f, decibelMarks(0, -80));
    // Minimum and maximum swapped so that -80 dB lies at the left end.
    m_inputAxis = std::make_unique<tcGraphAxis>(dbfs, tcGraphAxis::LinearDown, plotWidth(), 0.0f,
                                                -80.0f, decibelMarks(0, -80));
    const int bottoms[2] = {-60, -80};
    for (size_t i = 0; i < 2; ++i) {
        const float low = float(bottoms[i]);
        m_spareVertical[i] = std::make_unique<tcGraphAxis>(
            db, tcGraphAxis::LinearDown, plotHeight(), low, 20.0f, decibelMarks(20, bottoms[i]));
        m_spareHorizontal[i] = std::make_unique<tcGraphAxis>(
            db, tcGraphAxis::LinearDown, plotWidth(), 20.0f, low, decibelMarks(20, bottoms[i]));
    }
    m_leftAxis = m_levelAxis.get();
    m_bottomAxis = m_inputAxis.get();
    m_rightAxis = nullptr;
}

const tcGraphAxis *tcGuiDynGraph::spareVerticalAxis(int which) const
{
    return which == 0 || which == 1 ? m_spareVertical[size_t(which)].get() : nullptr;
}

const tcGraphAxis *tcGuiDynGraph::spareHorizontalAxis(int which) const
{
    return which == 0 || which == 1 ? m_spareHorizontal[size_t(which)].get() : nullptr;
}

void tcGuiDynGraph::postLoad()
{
    tcGuiObject::postLoad();
    layoutPlot();
    setLabelAnchors(plotLeft() - 2, m_width - gutter(GutterRight) + 2,
                    m_height - gutter(GutterBottom) + 2, plotLeft() + 10);
    computeObjectRect();
    measureCaption(AlignLeftFlag | AlignTopFlag);
    buildAxes();
    tcGuiGraph::postLoad();
}

void tcGuiDynGraph::paintOverGrid(QPainter &painter)
{
    painter.save();
    painter.translate(plotLeft(), plotTop());
    for (size_t i = 0; i < m_curves.size(); ++i) {
        const Curve &curve = m_curves[i];
        const QRgb colour = m_curveColours[curve.colour >= 0 && curve.colour < CurveCount
                                               ? curve.colour
                                               : 0];
        painter.setPen(QPen(QColor::fromRgba(colour), i + 1 == m_curves.size() ? 2 : 1));
        painter.drawPolyline(curve.points);
    }
    painter.restore();
}
