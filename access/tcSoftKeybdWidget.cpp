/*
 * Lays out an edit line above a grid of tcSoftKeybdBtn keys taken from the class's layout, and
 * turns key presses into edits of that line. Each key sends its code to slot_key_press. The
 * widget's sig_shift reaches every key, so all captions follow the shift state.
 */
#include "tcSoftKeybdWidget.h"

#include "tcKeyboardLayouts.h"
#include "tcSoftKeybdBtn.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

tcSoftKeybdWidget::tcSoftKeybdWidget(QWidget *parent, int characterClass, int x, int y, int width,
                                     int height, bool withEdit, int maximumLength, LayoutKind)
    : QWidget(parent)
{
    setProperty("class", QStringLiteral("PsetKeybd QWidget"));
    setGeometry(x, y, width, height);

    m_edit = new QLineEdit(this);
    m_edit->setProperty("class", QStringLiteral("PsetKeyEdit QLineEdit"));
    m_edit->setMaxLength(maximumLength);
    // The validator checks only what is typed into the edit directly. Key presses change the text
    // through setText, which QLineEdit does not validate.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromLatin1(tcKeyboardLayouts::pattern(characterClass))), m_edit));
    m_edit->setVisible(withEdit);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const tcKeyEntry &entry : tcKeyboardLayouts::layout(characterClass)) {
        auto *key = new tcSoftKeybdBtn(entry, this);
        grid->addWidget(key, entry.row, entry.column, entry.rowSpan, entry.columnSpan);
        connect(key, &tcSoftKeybdBtn::sig_key_press, this, &tcSoftKeybdWidget::slot_key_press);
        connect(this, &tcSoftKeybdWidget::sig_shift, key, &tcSoftKeybdBtn::slot_shift);
        m_keys << key;
    }
    // Every column and row takes an equal share, so keys of one span have one size.
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setColumnStretch(column, 1);
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
        grid->setRowStretch(row, 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    layout->addLayout(grid, 1);
}

QString tcSoftKeybdWidget::text() const
{
    return m_edit->text();
}

tcSoftKeybdBtn *tcSoftKeybdWidget::keyByPlainText(const QString &text, int occurrence) const
{
    for (tcSoftKeybdBtn *key : m_keys) {
        // Shifted keys are skipped, and all keys shift together, so nothing is found while shift
        // is on. occurrence counts matches from 0: of the two keys captioned shift, 1 returns the
        // second.
        if (!key->isShifted() && key->text() == text && occurrence-- == 0) {
            return key;
        }
    }
    return nullptr;
}

void tcSoftKeybdWidget::slot_key_press(char code)
{
    switch (code) {
    case KeyShift:
        // Shift latches: it stays on after a character is typed until it is pressed again, and it
        // is not passed on through sig_key_press.
        m_shift = !m_shift;
        emit sig_shift(m_shift);
        return;
    case KeyBackspace: {
        QString text = m_edit->text();
        // Chopping an empty text leaves it empty.
        text.chop(1);
        m_edit->setText(text);
        break;
    }
    case KeyClear:
        m_edit->clear();
        break;
    default:
        // Keys type only characters of their class, so the validator is not consulted; the
        // maximum length still cuts the text.
        m_edit->setText((m_edit->text() + QLatin1Char(code)).left(m_edit->maxLength()));
        break;
    }
    // Passed on only after the edit has changed, for every key except shift.
    emit sig_key_press(code);
}
