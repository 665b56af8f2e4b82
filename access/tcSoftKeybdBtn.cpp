#include "tcSoftKeybdBtn.h"

#include "tcKeyboardLayouts.h"

namespace {
const char *styleClassOf(char shiftedCode)
{
    if (shiftedCode >= KeyShift && shiftedCode <= KeyClear) {
        return "PsetCtlKey PsetSpaceKey PsetKey QPushButton";
    }
    if (shiftedCode == KeySpace) {
        return "PsetSpaceKey PsetKey QPushButton";
    }
    return "PsetKey QPushButton";
}
} // namespace

tcSoftKeybdBtn::tcSoftKeybdBtn(const tcKeyEntry &key, QWidget *parent)
    : QPushButton(parent), m_shiftedCode(key.shiftedCode), m_plainCode(key.plainCode),
      m_shiftedText(QString::fromLatin1(key.shiftedText)),
      m_plainText(QString::fromLatin1(key.plainText))
{
    setProperty("class", QString::fromLatin1(styleClassOf(m_shiftedCode)));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    // Keys share out the keyboard's whole area, so they grow to a touch size with the dialog.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    // A shift key stays down while the shift is latched.
    setCheckable(m_shiftedCode == KeyShift);
    setText(m_plainText);
    // The control keys read as their names, not as their short captions ("bksp").
    switch (m_shiftedCode) {
    case KeyShift:
        setAccessibleName(QStringLiteral("Shift"));
        break;
    case KeyBackspace:
        setAccessibleName(QStringLiteral("Backspace"));
        break;
    case KeyClear:
        setAccessibleName(QStringLiteral("Clear"));
        break;
    case KeySpace:
        setAccessibleName(QStringLiteral("Space"));
        break;
    default:
        break;
    }
    connect(this, &QPushButton::clicked, this, &tcSoftKeybdBtn::slot_on_click);
}

void tcSoftKeybdBtn::slot_on_click()
{
    emit sig_key_press(m_shifted ? m_shiftedCode : m_plainCode);
}

void tcSoftKeybdBtn::slot_shift(bool shifted)
{
    m_shifted = shifted;
    setText(shifted ? m_shiftedText : m_plainText);
    if (isCheckable()) {
        setChecked(shifted);
    }
}
