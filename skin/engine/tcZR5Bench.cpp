/*
 * Loads the skin through the base bench, gives every loaded object the host widget, sizes the
 * window from the "BKGRND" image and, when a group factory was set, builds, activates and
 * refreshes the main control group. The spectrum graph inside that group takes its range from the
 * settings store right after loading, and the destructor writes that range back, so the store has
 * to be set before load() for a saved range to apply. fitHostWindow() then turns the host into a
 * frameless top-level window of the window size, scaled when the bench is scaled.
 */
#include "tcZR5Bench.h"

#include "tcGuiApGraph.h"
#include "tcIniStore.h"

namespace {
constexpr const char *OptionsSection = "OPTIONS";
constexpr const char *RangeKey = "SPECTRA_RANGE";
} // namespace

tcZR5Bench::tcZR5Bench() = default;

tcZR5Bench::tcZR5Bench(const QString &skinFolder) : tcAPBench(skinFolder) {}

tcZR5Bench::~tcZR5Bench()
{
    if (m_store && m_spectrum) {
        m_store->setInt(OptionsSection, RangeKey, m_spectrum->range());
    }
}

void tcZR5Bench::attach(QWidget *host)
{
    setHostOnly(host);
    setWindowSize(QSize(DefaultWidth, DefaultHeight));
}

int tcZR5Bench::load()
{
    // Both pointers are cleared first, so a failed base load or a factory that makes no group
    // leaves neither pointing into an earlier load.
    m_mainGroup = nullptr;
    m_spectrum = nullptr;
    if (tcBenchMaster::load() == -1) {
        return -1;
    }
    for (const auto &object : objects()) {
        object->setHostWidget(host());
    }
    if (const tcGuiObject *background = findObject(tcString("BKGRND"))) {
        setWindowSize(QSize(background->width(), background->height()));
    } else {
        message("ERROR: Loading the skin file, no BKGRND image found");
    }
    if (m_groupFactory) {
        std::unique_ptr<tcBenchGroup> group = m_groupFactory(*this);
        if (group) {
            m_mainGroup = group.get();
            addGroup(std::move(group));
            // findSpectrum() asks m_mainGroup which objects it holds, so it can only run after
            // m_mainGroup is set.
            m_spectrum = findSpectrum();
            if (m_spectrum && m_store) {
                // The current range is the default for a missing key; setRange() clamps whatever
                // is stored into 0 .. RangeCount - 1.
                m_spectrum->setRange(
                    m_store->getInt(OptionsSection, RangeKey, m_spectrum->range()));
            }
            m_mainGroup->activate(true);
            m_mainGroup->refresh_all();
        }
    }
    refreshGroups();
    return 0;
}

void tcZR5Bench::fitHostWindow()
{
    QWidget *widget = host();
    if (!widget) {
        return;
    }
    // Changing the flags of a shown window hides it, so they change only when they must.
    const Qt::WindowFlags wanted = Qt::Window | Qt::FramelessWindowHint;
    if ((widget->windowFlags() & wanted) != wanted) {
        const bool shown = widget->isVisible();
        widget->setWindowFlags(widget->windowFlags() | wanted);
        if (shown) {
            widget->show();
        }
    }
    const QSize size = windowSize();
    widget->resize(isScaled() ? int(size.width() * scaleFactorX()) : size.width(),
                   isScaled() ? int(size.height() * scaleFactorY()) : size.height());
}

tcGuiApGraph *tcZR5Bench::findSpectrum() const
{
    for (const auto &object : objects()) {
        // Returns the first ApGraph, in load order, that belongs to the main group; ApGraphs
        // outside the group are ignored.
        if (object->kind() == tcGuiKind::ApGraph && m_mainGroup->holdsObject(object.get())) {
            return static_cast<tcGuiApGraph *>(object.get());
        }
    }
    return nullptr;
}
