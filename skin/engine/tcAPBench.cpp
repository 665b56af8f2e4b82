/*
 * Drives a skin bench that has a host widget and a list of control groups it owns. Painting goes
 * background first, then each group's objects in list order, then the ungrouped objects when asked
 * for, and the focus ring last, all in skin coordinates under a clip. Repaint requests in skin
 * coordinates become widget updates. While repaints are held at one event loop level, they gather
 * in a region that is sent when the hold ends or before a scroll. Setting, global, meter and
 * connection notifications are passed to every group in order.
 */
#include "tcAPBench.h"

#include "tcGuiImage.h"
#include "tcLogMessage.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QThread>

tcAPBench::tcAPBench() = default;

tcAPBench::tcAPBench(const QString &skinFolder) : tcBenchMaster(skinFolder) {}

tcAPBench::~tcAPBench()
{
    // Groups go first because they refer to objects the base class owns. m_host is a QPointer, so
    // a host already destroyed reads as null here.
    clearGroups();
    if (m_host) {
        m_host->update();
    }
}

void tcAPBench::clearGroups()
{
    // Groups refer to objects; they go before the objects do.
    m_groups.clear();
}

void tcAPBench::clear()
{
    clearGroups();
    tcBenchMaster::clear();
}

void tcAPBench::attach(QWidget *host)
{
    m_host = host;
    m_windowSize = QSize(DefaultWidth, DefaultHeight);
    // Groups bound to an earlier host are dropped; the caller adds the new ones with addGroup().
    clearGroups();
}

void tcAPBench::addGroup(std::unique_ptr<tcBenchGroup> group)
{
    // A null group is not stored, so every stored group can be called without a check.
    if (group) {
        m_groups.push_back(std::move(group));
    }
}

void tcAPBench::stepFocused(int steps)
{
    for (const auto &group : m_groups) {
        group->step_focused(steps);
    }
}

void tcAPBench::setCoarseFocused(bool on)
{
    for (const auto &group : m_groups) {
        // Stops at the first group that returns 0; the groups after it are not asked.
        if (group->coarse_focused(on) == 0) {
            return;
        }
    }
}

void tcAPBench::fitHostWindow() {}

void tcAPBench::settingChanged(int id, int channel)
{
    for (const auto &group : m_groups) {
        group->setting_changed(id, channel);
    }
}

void tcAPBench::globalChanged(int id)
{
    for (const auto &group : m_groups) {
        group->global_changed(id);
    }
}

void tcAPBench::refreshGroups()
{
    for (const auto &group : m_groups) {
        group->reset_meters();
    }
}

void tcAPBench::showMeters(const uint8_t *block)
{
    for (const auto &group : m_groups) {
        group->show_meters(block);
    }
}

void tcAPBench::setConnectionState(tcConnectionState state)
{
    // Compared before storing so that the screen reader hears only of a real change, while the
    // groups' meters are reset on every call.
    const bool changed = state != m_connectionState;
    m_connectionState = state;
    refreshGroups();
    // Whether a control can act follows the link; a screen reader hears of it.
    if (changed && observer()) {
        for (const auto &object : objects()) {
            // Only objects with an access source are reported, as their availability comes from
            // that source.
            if (object->accessSource()) {
                observer()->objectChanged(*object, tcObjectChange::State);
            }
        }
    }
}

bool tcAPBench::isGrouped(const tcGuiObject *object) const
{
    // Linear in the number of groups; paint() calls it once per candidate object when ungrouped
    // objects are painted.
    for (const auto &group : m_groups) {
        if (group->holdsObject(object)) {
            return true;
        }
    }
    return false;
}

QString tcAPBench::backgroundProblem() const
{
    const tcGuiObject *background = findObject(m_backgroundName);
    if (!background || background->kind() != tcGuiKind::Image) {
        return QStringLiteral("It has no background picture (an image \"BKGRND\").");
    }
    const auto *image = static_cast<const tcGuiImage *>(background);
    // Decoded now rather than when first drawn: it is drawn at once anyway, and a picture cut
    // short after its header must fail the load as a missing one does.
    if (!image->isDrawable()) {
        return QStringLiteral("Its background picture \"%1\" is missing or cannot be read.")
            .arg(QFileInfo(image->file()).fileName());
    }
    return {};
}

void tcAPBench::paintBackground(QPainter &painter, const QRect &rect)
{
    const tcGuiObject *background = findObject(m_backgroundName);
    if (!background || background->kind() != tcGuiKind::Image) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    const auto *image = static_cast<const tcGuiImage *>(background);
    // The background's frame in skin coordinates. Black goes under a null picture or one that does
    // not cover the whole area, so nothing stale shows past its edges; drawUnder() still runs
    // afterwards.
    const QRect covered(image->x(), image->y(), image->frameWidth(), image->frameHeight());
    if (image->isNull() || !covered.contains(rect)) {
        painter.fillRect(rect, Qt::black);
    }
    image->drawUnder(painter, rect);
}

void tcAPBench::paint(QPainter &painter, const QRect &rect)
{
    const tcDecorationPass pass;
    painter.save();
    QRect area = rect;
    // The painter's transform maps skin to widget coordinates, and the widget rect becomes the
    // skin rect that covers it, so groups and objects paint in skin coordinates.
    if (isScaled()) {
        painter.scale(scaleFactorX(), scaleFactorY());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        area = toSkinRect(rect);
    }
    painter.setClipRect(area);
    paintBackground(painter, area);
    for (const auto &group : m_groups) {
        group->paintObjects(painter, area);
    }
    if (m_paintUngrouped) {
        for (const auto &object : objects()) {
            if (object->intersects(area) && !isGrouped(object.get())) {
                object->paint(painter);
            }
        }
    }
    // Last, so that no object's art covers it.
    paintFocusRing(painter, area);
    painter.restore();
}

void tcAPBench::invalidate(const QRect &rect)
{
    if (!m_host || rect.isEmpty()) {
        return;
    }
    // A request made at the held loop level is collected in widget coordinates; one made at any
    // other level goes to the host at once.
    if (m_holdLevel >= 0 && QThread::currentThread()->loopLevel() == m_holdLevel) {
        m_held += toWidgetRect(rect);
        return;
    }
    m_host->update(toWidgetRect(rect));
}

void tcAPBench::holdRepaints(bool on)
{
    if (on) {
        // The level of the loop now running is held; turning the hold off sends the whole gathered
        // region as one update.
        m_holdLevel = QThread::currentThread()->loopLevel();
        return;
    }
    m_holdLevel = -1;
    if (m_host && !m_held.isEmpty()) {
        m_host->update(m_held);
    }
    m_held = QRegion();
}

bool tcAPBench::scrollWidgetArea(const QRect &rect, int dx)
{
    // The backing store moves what is already painted; only the columns that come in are drawn.
    if (!m_host || !m_host->isVisible() || rect.isEmpty()) {
        return false;
    }
    // Areas waiting to be asked for must be dirty before the pixels move, or they would be
    // painted where the pixels were.
    if (!m_held.isEmpty()) {
        m_host->update(m_held);
        m_held = QRegion();
    }
    // Only sideways moves: dy is always 0.
    m_host->scroll(dx, 0, rect);
    return true;
}

void tcAPBench::messageV(const char *format, va_list args)
{
    const std::string line = tcFormatLogLine(format, args);
    qCInfo(tcLogCategory(LogSkin)).noquote()
        << QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
