#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"
#include "tcListColours.h"

#include <QPointer>

#include <vector>

class tcComboPopup;

// A combo: a text field with a two-part button at its right end that steps through items,
// drops a list down or reports steps to its owner.
class tcGuiCombo : public tcGuiObject
{
public:
    enum Type : int { Drop, Roll, User };

    tcGuiCombo(tcBench *bench, const tcString &name);
    ~tcGuiCombo() override;

    // Auto-roll: ticks of holding without a step, then steps of 1, 5 and 10.
    static constexpr int RollStartTicks = 5;

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void hide() override;
    bool pressLeft(int x, int y) override;
    void drag(int x, int y, int modifiers) override;
    void release(int x, int y) override;
    void hover(int x, int y, int modifiers) override;
    void doubleClick(int x, int y) override;
    void tick() override;
    bool animating() const override;
    bool takesDoubleClick() const override;
    bool tracksHover() const override;
    bool takesKeySteps() const override;
    void keyStep(int steps, int modifiers) override;

    // Owner operations.
    void setItems(std::vector<tcString> items);
    const std::vector<tcString> &items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    void setIndex(int n, bool notify);
    int index() const { return m_index; }
    // Only in "USER" mode.
    void setUserText(const tcString &text);
    void setSelected(tcValueFn fn) { m_selected = fn; }
    void setEdited(tcTextFn fn) { m_edited = fn; }
    void setDoubleClicked(tcClickedFn fn) { m_doubleClicked = fn; }

    int buttonWidth() const { return m_buttonWidth; }
    bool isArmed() const { return m_armed; }
    bool onUpper() const { return m_upper; }
    bool onLower() const { return m_lower; }
    int rollCounter() const { return m_roll; }
    // The drop-down list, once it has been opened.
    tcComboPopup *popup() const;
    // The step for the roll counter: 0, then 1, 5 and 10.
    static int rollStep(int counter);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    tcGuiImage *buttonImage() const { return m_buttonImage; }
    int rows() const { return m_rows; }
    void setRows(int n) { m_rows = n; }
    const tcSkinFont *listFont() const { return m_listFont; }
    void setListFont(const tcSkinFont *font) { m_listFont = font; }
    tcListColours &colours() { return m_colours; }
    const tcListColours &colours() const { return m_colours; }
    bool reverse() const { return m_reverse; }
    void setReverse(bool on) { m_reverse = on; }
    tcEditOptions &editOptions() { return m_edit; }
    const tcEditOptions &editOptions() const { return m_edit; }
    const tcString &userText() const { return m_userText; }
    bool captionXGiven() const { return m_captionXGiven; }
    bool captionYGiven() const { return m_captionYGiven; }

    // The type named by a skin keyword ("DROP", "ROLL", "USER"); -1 for any other text.
    static int typeOf(const char *keyword);

private:
    int m_type = User;
    tcGuiImage *m_buttonImage = nullptr;
    int m_rows = 4;
    const tcSkinFont *m_listFont = nullptr;
    tcListColours m_colours;
    bool m_reverse = false;
    tcEditOptions m_edit;
    tcString m_userText{"--------"};
    bool m_captionXGiven = false;
    bool m_captionYGiven = false;
    std::vector<tcString> m_items;
    int m_index = 0;
    int m_buttonWidth = 0;
    bool m_armed = false;
    bool m_upper = false;
    bool m_lower = false;
    int m_roll = 0;
    QPointer<tcComboPopup> m_popup;
    tcValueFn m_selected = nullptr;
    tcTextFn m_edited = nullptr;
    tcClickedFn m_doubleClicked = nullptr;

    bool onButton(int x, int y) const;
    // Which half of the button area the point is on: -1 upper, 1 lower, 0 outside.
    int halfOf(int x, int y) const;
    // A step of the index ("ROLL") or a reported step ("USER").
    void roll(int step);
    void openPopup();
};
