#pragma once

#include "tcBenchGroup.h"
#include "tcBenchMaster.h"
#include "tcConnectionState.h"

#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

// A skin bench tied to its host widget and to the control groups that show and bind its objects:
// it paints the background and the groups' objects, turns repaint requests into widget updates
// and forwards notifications to the groups.
class tcAPBench : public tcBenchMaster
{
public:
    static constexpr int DefaultWidth = 300;
    static constexpr int DefaultHeight = 150;

    tcAPBench();
    explicit tcAPBench(const QString &skinFolder);
    ~tcAPBench() override;

    void clear() override;
    void stepFocused(int steps) override;
    void setCoarseFocused(bool on) override;
    void fitHostWindow() override;
    void paint(QPainter &painter, const QRect &rect) override;
    void invalidate(const QRect &rect) override;
    bool scrollWidgetArea(const QRect &rect, int dx) override;
    void holdRepaints(bool on) override;
    void messageV(const char *format, va_list args) override;

    // Stores the host, resets the window size and empties the control-group list.
    virtual void attach(QWidget *host);
    QWidget *host() const { return m_host; }
    QSize windowSize() const { return m_windowSize; }

    // Control groups, painted in list order; the bench owns them.
    void addGroup(std::unique_ptr<tcBenchGroup> group);
    const std::vector<std::unique_ptr<tcBenchGroup>> &groups() const { return m_groups; }

    // Forwarding to every control group.
    void settingChanged(int id, int channel);
    void globalChanged(int id);
    void refreshGroups();
    void showMeters(const uint8_t *block);
    // The link's state: controls that need the processor act only while it is OnLine.
    void setConnectionState(tcConnectionState state);
    tcConnectionState connectionState() const { return m_connectionState; }

    // Why the loaded skin cannot give the window its face: the background picture ("BKGRND")
    // it names could not be read, or it names none. Empty when the background is there.
    QString backgroundProblem() const;

    // Test and viewer aid: also paint the visible objects that belong to no control group. Off
    // by default: objects outside every group are not painted.
    void setPaintUngrouped(bool on) { m_paintUngrouped = on; }
    bool paintsUngrouped() const { return m_paintUngrouped; }

protected:
    void setWindowSize(QSize size) { m_windowSize = size; }
    void setHostOnly(QWidget *host) { m_host = host; }
    void clearGroups();

private:
    void paintBackground(QPainter &painter, const QRect &rect);
    bool isGrouped(const tcGuiObject *object) const;

    QPointer<QWidget> m_host;
    // holdRepaints(): the event loop level whose repaints wait (-1: none), and what they cover.
    int m_holdLevel = -1;
    QRegion m_held;
    QSize m_windowSize{DefaultWidth, DefaultHeight};
    std::vector<std::unique_ptr<tcBenchGroup>> m_groups;
    bool m_paintUngrouped = false;
    tcConnectionState m_connectionState = tcConnectionState::Idle;
    tcString m_backgroundName{"BKGRND"};
};
