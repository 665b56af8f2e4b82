/*
 * Lets the user type a new value for a skin object in a small frameless dialog. tcEditLook::of
 * collects the object's colours, font, caption and scaled on-screen rectangle. The dialog offers
 * the number part of the caption and styles itself from that look. It checks each change either
 * against the options' own pattern or by reading a number and unit through tcTypedNumber. ask()
 * places the dialog over the object, runs it modally and returns the text to set; edit() and
 * doubleClick() connect this to an object and its callbacks.
 */
#include "tcDisplayEditDlg.h"

#include "tcBench.h"
#include "tcGuiDisplay.h"
#include "tcSkinAccess.h"
#include "tcSkinTables.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The typing box's field. When a key typed the first characters, the field keeps them with the
// cursor after them (instead of selecting them, as a field that gets the focus does), so that the
// next key adds to them.
class TypedField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    void startWith(const QString &typed)
    {
        // An empty start leaves the field's normal focus behaviour, which selects the text.
        setText(typed);
        m_keep = !typed.isEmpty();
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // The flag is cleared here, so only the first focus after startWith keeps the typed keys
        // unselected.
        if (m_keep) {
            m_keep = false;
            deselect();
            // end(false) moves the cursor past the last character without marking anything.
            end(false);
        }
    }

private:
    bool m_keep = false;
};

QString toText(const tcString &text)
{
    // The text is decoded as UTF-8 over the stored length, so it does not depend on a terminating
    // zero.
    return QString::fromUtf8(text.text(), text.length());
}

QString rgb(const QColor &colour)
{
    // The colour is written as #AARRGGBB, so the style sheet gets the alpha as well.
    return colour.name(QColor::HexArgb);
}

// Half way between two colours: a border that stands out from the background without the
// weight of the text colour.
QColor between(const QColor &a, const QColor &b)
{
    // Example: white and black give (127, 127, 127); the result's alpha is the default 255,
    // whatever the inputs' alpha.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// The number part of a display text in the form a user types it: "+ 6.0 dB" gives "+6.0".
QString numberPart(const QString &shown, const tcTypedNumber &read)
{
    QString text = shown.trimmed();
    // The unit is removed only when it ends the text; spaces are removed in either case.
    if (!read.unit.isEmpty() && text.endsWith(read.unit)) {
        text.chop(read.unit.size());
    }
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

tcEditLook tcEditLook::of(const tcGuiObject &object)
{
    tcEditLook look;
    if (object.font()) {
        look.font = object.font()->font;
    }
    // Displays have colour slots of their own. A transparent frame colour falls back to the mix of
    // text and background. Other objects use colour1 as text and colour2 as background.
    if (object.kind() == tcGuiKind::Display) {
        const auto &display = static_cast<const tcGuiDisplay &>(object);
        look.text = QColor::fromRgba(display.colour(tcGuiDisplay::Fg));
        look.background = QColor::fromRgba(display.colour(tcGuiDisplay::Bg));
        look.frame = display.isTransparent(tcGuiDisplay::FrameColour)
                         ? between(look.text, look.background)
                         : QColor::fromRgba(display.colour(tcGuiDisplay::FrameColour));
        look.error = QColor::fromRgba(display.colour(tcGuiDisplay::FgError));
    } else {
        look.text = QColor::fromRgba(object.colour1());
        look.background = QColor::fromRgba(object.colour2());
        look.frame = between(look.text, look.background);
    }
    // A background the skin leaves see-through would make the box unreadable over the panel.
    look.background.setAlpha(255);
    // The text is made opaque as well; the sheet also uses it as the selection background.
    look.text.setAlpha(255);
    look.shown = toText(object.caption());
    if (const tcBench *bench = object.bench()) {
        // The larger of the two scale factors scales the font here and, in applyLook, every fixed
        // dialog size.
        look.scale = std::max(bench->scaleFactorX(), bench->scaleFactorY());
        const int left = bench->scaleX(object.x());
        const int top = bench->scaleY(object.y());
        // The size is the difference of the scaled far and near edges, not a scaled width and
        // height.
        look.over = QRect(left, top, bench->scaleX(object.x() + object.width()) - left,
                          bench->scaleY(object.y() + object.height()) - top);
        // A font sized in pixels is scaled and rounded to at least 1 pixel; a font sized in points
        // is scaled unrounded. Without a bench, the font keeps its size and the rectangle stays
        // empty.
        if (look.font.pixelSize() > 0) {
            look.font.setPixelSize(
                std::max(1, int(std::lround(look.font.pixelSize() * look.scale))));
        } else if (look.font.pointSizeF() > 0) {
            look.font.setPointSizeF(look.font.pointSizeF() * look.scale);
        }
    }
    return look;
}

tcDisplayEditDlg::tcDisplayEditDlg(QWidget *parent, const tcEditOptions &options,
                                   const tcEditLook &look)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_options(options)
{
    setObjectName(QStringLiteral("tcDisplayEditDlg"));
    // This starts as the options' unit; a unit read from the caption replaces it.
    m_boxUnit = toText(options.units).trimmed();
    QString offered;
    // With a pattern of its own, or a caption that does not read as a number, nothing is offered
    // and the field starts empty.
    if (!usesOwnPattern()) {
        // The unit the object shows wins over its nominal one: "2.80 kHz" is edited in kHz.
        const tcTypedNumber shown = tcTypedNumber::read(look.shown, toText(options.units));
        if (shown.ok()) {
            if (!shown.unit.isEmpty()) {
                m_boxUnit = shown.unit;
            }
            offered = numberPart(look.shown, shown);
        }
    }

    m_field = new TypedField(this);
    m_field->setObjectName(QStringLiteral("value"));
    m_field->setText(offered);
    // The whole text is selected so that a first key replaces the offered value;
    // TypedField::startWith undoes this when the first keys are already known.
    m_field->selectAll();
    m_unit = new QLabel(m_boxUnit, this);
    m_unit->setObjectName(QStringLiteral("unit"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Only Ok is a default button, so Enter goes through accept() and its check.
    m_cancel->setAutoDefault(false);

    auto *entry = new QHBoxLayout;
    entry->addWidget(m_field, 1);
    entry->addWidget(m_unit);
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(entry);
    rows->addWidget(m_message);
    rows->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each edit is checked without insisting, so text that is still being typed is not marked as
    // refused.
    connect(m_field, &QLineEdit::textChanged, this, [this] { check(false); });
    // applyLook needs the layout built above. The first check then sets the message, which may
    // change the size adjustSize computed.
    applyLook(look);
    check(false);
    m_field->setFocus();
}

bool tcDisplayEditDlg::usesOwnPattern() const
{
    // Any pattern other than the one a default tcEditOptions holds switches the dialog from
    // reading numbers to matching that pattern.
    return m_options.pattern != tcEditOptions().pattern;
}

void tcDisplayEditDlg::applyLook(const tcEditLook &look)
{
    // px scales a size given in unscaled pixels and keeps it at 1 or more. For example, px(11) at
    // scale 1.5 is lround(16.5) = 17.
    const double s = look.scale > 0 ? look.scale : 1.0;
    const auto px = [s](int n) { return std::max(1, int(std::lround(n * s))); };
    QFont small = QApplication::font();
    small.setPixelSize(px(11));
    setFont(small);
    QFont value = look.font;
    // An object with no font of its own gets the small dialog font in the field.
    if (value.family().isEmpty()) {
        value = small;
    }
    m_field->setFont(value);
    m_unit->setFont(value);

    auto *rows = static_cast<QVBoxLayout *>(layout());
    rows->setContentsMargins(px(4), px(4), px(4), px(4));
    rows->setSpacing(px(4));
    // The field is at least as tall and as wide as the object it covers, with minimums of 20 and
    // 72 scaled pixels.
    const int fieldHeight = std::max(look.over.height(), px(20));
    m_field->setFixedHeight(fieldHeight);
    m_field->setMinimumWidth(std::max(look.over.width(), px(72)));
    m_ok->setFixedHeight(px(20));
    m_cancel->setFixedHeight(px(20));
    // Example: at scale 1, an object 200 wide gives a dialog 264 wide; anything narrower than 184
    // gets the minimum of 248.
    setFixedWidth(std::max(px(248), look.over.width() + px(64)));

    // Fonts in the sheet too: a font family in the application's style sheet would otherwise
    // bring back the unscaled size of the application font.
    const int valuePixels = value.pixelSize() > 0 ? value.pixelSize() : px(13);
    const QString fonts = QStringLiteral("* { font-family: \"%1\"; font-size: %2px; }"
                                         "QLineEdit, QLabel#unit { font-family: \"%3\"; "
                                         "font-size: %4px; }")
                              .arg(small.family())
                              .arg(small.pixelSize())
                              .arg(value.family())
                              .arg(valuePixels);
    // %1 is the background, %2 the text, %3 the frame, %4 the error colour and %5 the muted
    // message colour. %6 is the border width (the scale truncated, at least 1), %7 the radius, %8
    // the padding, and %9 and %10 the button minimums.
    const QString sheet =
        fonts +
        QStringLiteral(
            "tcDisplayEditDlg { background: %1; border: %6px solid %3; }"
            "QLineEdit { background: %1; color: %2; border: %6px solid %3; border-radius: %7px;"
            " padding: 0 %8px; selection-background-color: %2; selection-color: %1; }"
            "QLineEdit[refused=\"true\"] { border-color: %4; }"
            "QLabel { color: %2; background: transparent; }"
            "QLabel#message { color: %5; }"
            "QLabel#message[refused=\"true\"] { color: %4; }"
            "QPushButton { background: %1; color: %2; border: %6px solid %3;"
            " border-radius: %7px; padding: 0 %8px; min-height: %9px; min-width: %10px; }"
            "QPushButton:default { border-color: %2; }"
            "QPushButton:pressed { background: %3; }")
            .arg(rgb(look.background), rgb(look.text), rgb(look.frame), rgb(look.error),
                 rgb(between(look.text, look.background)))
            .arg(std::max(1, int(s)))
            .arg(px(3))
            .arg(px(6))
            .arg(px(18))
            .arg(px(48));
    setStyleSheet(sheet);
    // The size is recomputed after the sheet is applied, because the sheet's fonts and paddings
    // change it.
    adjustSize();
}

void tcDisplayEditDlg::startWith(const QString &typed)
{
    if (!typed.isEmpty()) {
        // The cast holds because m_field is always the TypedField created in the constructor.
        static_cast<TypedField *>(m_field)->startWith(typed);
    }
}

QString tcDisplayEditDlg::typedText() const
{
    return m_field->text();
}

QString tcDisplayEditDlg::acceptedText() const
{
    if (usesOwnPattern()) {
        return m_field->text().trimmed();
    }
    // The number is rebuilt from the value read, with up to 12 significant digits, followed by the
    // box unit if there is one. For example, 3.5 in a kHz box gives "3.5 kHz".
    const QString number = QString::number(m_read.value, 'g', 12);
    return m_boxUnit.trimmed().isEmpty() ? number : number + QLatin1Char(' ') + m_boxUnit;
}

void tcDisplayEditDlg::setRefused(bool refused, const QString &message)
{
    m_refused = refused;
    m_message->setText(message);
    for (QWidget *widget : {static_cast<QWidget *>(m_field), static_cast<QWidget *>(m_message)}) {
        // The property is changed, and the widget re-polished, only when its value differs.
        // Style-sheet rules on a dynamic property are not re-applied until the widget is polished
        // again.
        if (widget->property(RefusedProperty).toBool() != refused) {
            widget->setProperty(RefusedProperty, refused);
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
}

void tcDisplayEditDlg::check(bool insist)
{
    const QString text = m_field->text();
    if (usesOwnPattern()) {
        // The pattern must match the whole trimmed text. A pattern that is not valid refuses every
        // input.
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(toText(m_options.pattern)));
        const bool matches = pattern.isValid() && pattern.match(text.trimmed()).hasMatch();
        m_read = tcTypedNumber();
        m_read.state = matches ? tcTypedNumber::State::Ok : tcTypedNumber::State::Invalid;
        // An empty field is marked only when insisting, that is, on accept.
        const bool show = !matches && (insist || !text.isEmpty());
        setRefused(show, show ? QStringLiteral("Not in the form this value takes")
                              : QStringLiteral("Enter sets the value, Esc cancels"));
        return;
    }
    m_read = tcTypedNumber::read(text, m_boxUnit);
    switch (m_read.state) {
    case tcTypedNumber::State::Ok:
        // When the typed unit differs from the box unit, the text is still accepted, and the
        // message shows the read value with 6 significant digits followed by the box unit.
        if (!m_read.unit.isEmpty() && m_read.unit.trimmed() != m_boxUnit) {
            setRefused(false, QStringLiteral("= %1 %2")
                                  .arg(QString::number(m_read.value, 'g', 6), m_boxUnit)
                                  .trimmed());
        } else {
            setRefused(false, QStringLiteral("Enter sets the value, Esc cancels"));
        }
        break;
    case tcTypedNumber::State::Empty:
    case tcTypedNumber::State::Incomplete:
        // Still being typed: said plainly, marked only once the user tries to set it.
        setRefused(insist, m_read.state == tcTypedNumber::State::Empty && !m_boxUnit.isEmpty()
                               ? QStringLiteral("Type a value in %1").arg(m_boxUnit)
                               : m_read.reason);
        break;
    case tcTypedNumber::State::Invalid:
        setRefused(true, m_read.reason);
        break;
    }
}

void tcDisplayEditDlg::accept()
{
    check(true);
    // Refused text keeps the dialog open with the focus back in the field; Cancel and Esc still
    // reject.
    if (!m_read.ok()) {
        m_field->setFocus();
        return;
    }
    QDialog::accept();
}

bool tcDisplayEditDlg::ask(QWidget *host, QPoint position, const tcEditOptions &options,
                           tcString &typed, const QString &initial, const QString &name)
{
    tcEditLook look;
    // A zero-size rectangle at the given position, so the field's corner lands on that point.
    look.over = QRect(position, QSize(0, 0));
    return ask(host, options, look, typed, initial, name);
}

bool tcDisplayEditDlg::ask(QWidget *host, const tcEditOptions &options, const tcEditLook &look,
                           tcString &typed, const QString &initial, const QString &name)
{
    // The QPointer becomes null if the dialog is deleted while exec runs, which the check below
    // relies on.
    QPointer<tcDisplayEditDlg> dialog = new tcDisplayEditDlg(host, options, look);
    if (!name.isEmpty()) {
        const QString units = dialog->boxUnit().trimmed();
        dialog->field()->setAccessibleName(units.isEmpty() ? name
                                                           : name + QStringLiteral(" in ") + units);
        dialog->setWindowTitle(name);
    }
    dialog->startWith(initial);
    // The dialog is not deleted on close, so acceptedText can still be read after exec;
    // deleteLater frees it below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The field lies over the object it edits; the box stays on the screen.
    const int inset = dialog->layout()->contentsMargins().left();
    // Moving up and left by the margin puts the field's top-left corner on the object's top-left
    // corner.
    QPoint at = host->mapToGlobal(look.over.topLeft()) - QPoint(inset, inset);
    if (const QScreen *screen = host->screen()) {
        const QRect area = screen->availableGeometry();
        // Example: in an area whose right edge is 1919, a 264-wide dialog asked for at x 1800
        // moves to 1655. A dialog wider than the area is pinned to the left edge.
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() - dialog->width())));
        at.setY(std::clamp(at.y(), area.top(),
                           std::max(area.top(), area.bottom() - dialog->height())));
    }
    dialog->move(at);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The host may have gone while the dialog ran (the window closed under it).
    if (!dialog) {
        return false;
    }
    if (accepted) {
        const QByteArray bytes = dialog->acceptedText().toUtf8();
        // typed is written only on accept; a cancelled dialog leaves it as it was.
        typed.assign(bytes.constData(), int(bytes.size()));
    }
    dialog->deleteLater();
    return accepted;
}

void tcDisplayEditDlg::doubleClick(const tcGuiObject &object, const tcEditOptions &options,
                                   tcTextFn edited, tcClickedFn doubleClicked)
{
    // The object's owner and number are taken before the dialog runs.
    void *owner = object.owner();
    // The double-click callback runs whether the edit was made, refused, cancelled or skipped, as
    // long as the options allow it.
    const int id = object.controlId();
    edit(object, options, edited, QString());
    if (options.doubleClickable && doubleClicked) {
        doubleClicked(owner, id);
    }
}

void tcDisplayEditDlg::edit(const tcGuiObject &object, const tcEditOptions &options,
                            tcTextFn edited, const QString &typed)
{
    void *owner = object.owner();
    const int id = object.controlId();
    QWidget *host = object.hostWidget();
    // Nothing is asked without an editable option, a text callback, a host widget and a bench. An
    // empty result is never passed to the callback.
    if (!options.editable || !edited || !host || !object.bench()) {
        return;
    }
    tcString text;
    if (ask(host, options, tcEditLook::of(object), text, typed, tcSkinAccess::nameOf(object)) &&
        !text.isEmpty()) {
        edited(owner, id, text);
    }
}
