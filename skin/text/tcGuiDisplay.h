#pragma once

#include "tcEditOptions.h"
#include "tcGuiObject.h"

// A value display: a short text in a box, with colours for the normal, error and warning states
// and for a value changed on the panel that the processor has not taken yet (pending).
class tcGuiDisplay : public tcGuiObject
{
public:
    // The colours a skin can set; the backgrounds and the frame may also be transparent.
    enum Colour : int {
        Fg,
        Bg,
        FgError,
        BgError,
        FgWarn,
        BgWarn,
        FrameColour,
        FgPending,
        BgPending,
        ColourCount
    };

    tcGuiDisplay(tcBench *bench, const tcString &name);

    std::unique_ptr<tcGuiObject> clone(tcBench *bench) const override;
    void copyAppearance(const tcGuiObject &from) override;
    const char *defaultFontName() const override;
    void postLoad() override;
    void paint(QPainter &painter) override;
    void setCaption(const tcString &text) override;
    void measureCaption(int alignment) override;
    void tick() override;
    bool animating() const override;
    void setModeFlag(bool on) override;
    void doubleClick(int x, int y) override;
    bool takesLeft() const override;
    bool takesDoubleClick() const override;
    // Enter or Space: the typing box of an editable display, the owner's double-click
    // notification of a clickable one.
    bool keyActivate() override;
    bool openEditor(const QString &typed) override;

    // Owner operations: the value text is setCaption; the state is 0 normal, 1 error, 2 warning,
    // 3 pending. Without pending colours of its own a pending display keeps the normal
    // background and shows its text in the pending colour.
    enum State : int { Normal, Error, Warning, Pending };
    void setState(int n);
    int state() const { return m_state; }
    // What is drawn: the caption, or a marquee window of it, cut and padded.
    const tcString &shownText() const { return m_shown; }
    void setEdited(tcTextFn fn) { m_edited = fn; }
    void setDoubleClicked(tcClickedFn fn) { m_doubleClicked = fn; }

    // The text between the end of a scrolling caption and its repetition.
    static constexpr const char *MarqueeGap = "  ...  ";

    QRgb colour(Colour which) const;
    void setColour(Colour which, QRgb value);
    // Only the backgrounds and the frame can be transparent; a transparent colour is not drawn.
    bool isTransparent(Colour which) const;
    void setTransparent(Colour which);

    int characterCount() const { return m_characterCount; }
    void setCharacterCount(int n) { m_characterCount = n < 0 ? 0 : n; }
    bool pad() const { return m_pad; }
    void setPad(bool on) { m_pad = on; }
    tcEditOptions &editOptions() { return m_edit; }
    const tcEditOptions &editOptions() const { return m_edit; }

private:
    int m_characterCount = 8;
    bool m_pad = true;
    QRgb m_fgError = 0xFFF00000;
    QRgb m_bgError = 0xFF000000;
    QRgb m_fgWarn = 0xFFF08000;
    QRgb m_bgWarn = 0xFF000000;
    QRgb m_frameColour = 0xFF000000;
    QRgb m_fgPending = 0xFF4FB4FF;
    QRgb m_bgPending = 0xFF000000;
    bool m_bgPendingSet = false;
    bool m_bgTransparent = false;
    bool m_bgErrorTransparent = false;
    bool m_bgWarnTransparent = false;
    bool m_frameTransparent = true;
    tcEditOptions m_edit;
    tcString m_shown{"        "};
    int m_state = Normal;
    int m_marqueePosition = 0;
    int m_marqueePeriod = 7;
    int m_marqueeCountdown = 0;
    tcTextFn m_edited = nullptr;
    tcClickedFn m_doubleClicked = nullptr;

    void fit(const QString &source);
};
