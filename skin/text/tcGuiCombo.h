#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"
#include "tcListColours.h"

// A combo: a text field with a two-part button at its right end that steps through items,
// drops a list down or reports steps to its owner.
class tcGuiCombo : public tcGuiObject
{
public:
    enum Type : int { Drop, Roll, User };

    tcGuiCombo(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    void setImage(tcGuiImage *image) override;
    void setCaptionX(int n) override;
    void setCaptionY(int n) override;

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
};
