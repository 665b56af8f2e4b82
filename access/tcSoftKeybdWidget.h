#pragma once

#include <QWidget>

class QLineEdit;
class tcSoftKeybdBtn;

// An on-screen keyboard for touch screens: an edit showing what was typed above a grid of keys
// laid out for a character class.
class tcSoftKeybdWidget : public QWidget
{
    Q_OBJECT

public:
    enum class LayoutKind { Grid };

    tcSoftKeybdWidget(QWidget *parent, int characterClass, int x, int y, int width, int height,
                      bool withEdit, int maximumLength, LayoutKind kind = LayoutKind::Grid);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    bool isShifted() const { return m_shift; }
    QList<tcSoftKeybdBtn *> keys() const { return m_keys; }
    // The key whose plain caption is the given text, for tests and scripted input.
    tcSoftKeybdBtn *keyByPlainText(const QString &text, int occurrence = 0) const;

signals:
    void sig_shift(bool shifted);
    void sig_key_press(char code);

public slots:
    void slot_key_press(char code);

private:
    QLineEdit *m_edit;
    QList<tcSoftKeybdBtn *> m_keys;
    bool m_shift = false;
};
