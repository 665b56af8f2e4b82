#pragma once

#include "tcGuiKnob.h"
#include "tcTimer.h"

#include <vector>

// A navigation knob that steps through a list of item texts. It looks like a knob (ring style,
// knob and light strips); its value range is the list's indexes. A step only previews an item;
// the preview is committed with setCoarse(true) and falls back to the committed item when it is
// not committed within the time-out.
class tcGuiNavKnombo : public tcGuiKnob
{
public:
    static constexpr uint32_t PreviewTimeoutMs = 10000;

    tcGuiNavKnombo(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void release(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void wheel(int steps, int modifiers) override;
    bool takesWheel() const override;
    bool tracksHover() const override;
    bool isNavigable() const override;
    void navStep(int steps) override;
    void setCoarse(bool on) override;
    void setMarked(bool on) override;
    void tick() override;
    bool animating() const override;
    int maximum() const override;
    bool takesKeySteps() const override;
    void keyStep(int steps, int modifiers) override;

    bool wraps() const { return m_wrap; }
    void setWrap(bool on) { m_wrap = on; }

    // As a value control the position is the committed item's index: the list is the range, a
    // new value commits an item without a report, and a commit by the user is the move reported.
    void setRange(int, int) override {}
    void setValue(int n) override { setIndex(n, false); }
    int value() const override { return m_committed; }
    void setValueChanged(tcValueFn fn) override { m_committedFn = fn; }

    // Owner operations.
    void setItems(std::vector<tcString> items);
    const std::vector<tcString> &items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    // The text of item i; empty outside the list.
    tcString itemText(int i) const;
    void setIndex(int n, bool notify);
    int index() const { return m_committed; }
    int previewIndex() const { return m_preview; }
    bool previewPending() const { return m_timeout.running(); }
    void setPreviewChanged(tcValueFn fn) { m_previewChanged = fn; }
    void setCommitted(tcValueFn fn) { m_committedFn = fn; }

private:
    void revertPreview();

    std::vector<tcString> m_items;
    int m_committed = 0;
    int m_preview = 0;
    bool m_wrap = false;
    tcTimer m_timeout;
    tcValueFn m_previewChanged = nullptr;
    tcValueFn m_committedFn = nullptr;
};
