#pragma once

#include <QPushButton>

struct tcKeyEntry;

// One key of the on-screen keyboard: types its shifted or plain code when clicked.
class tcSoftKeybdBtn : public QPushButton
{
    Q_OBJECT

public:
    tcSoftKeybdBtn(const tcKeyEntry &key, QWidget *parent = nullptr);

    bool isShifted() const { return m_shifted; }
    char shiftedCode() const { return m_shiftedCode; }
    char plainCode() const { return m_plainCode; }

signals:
    void sig_key_press(char code);

public slots:
    void slot_on_click();
    void slot_shift(bool shifted);

private:
    bool m_shifted = false;
    char m_shiftedCode;
    char m_plainCode;
    QString m_shiftedText;
    QString m_plainText;
};
