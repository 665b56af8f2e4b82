#pragma once

#include "tcGuiStripObject.h"

// A check box drawn from an image strip: three unchecked frames (normal, pointer over, down), then
// the same three checked.
class tcGuiCheckBox : public tcGuiStripObject
{
public:
    tcGuiCheckBox(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void paint(QPainter &painter) override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    bool tracksHover() const override;
    bool keyActivate() override;
    int checkState() const override;

    // Owner operation: no notification.
    void setChecked(bool on);
    bool isChecked() const { return m_checked; }
    bool isDown() const { return m_down; }
    void setToggled(tcSwitchFn fn) { m_toggled = fn; }

private:
    void toggle();

    bool m_checked = false;
    bool m_down = false;
    tcSwitchFn m_toggled = nullptr;
};
