#include "tcDisplayEditDlg.h"

#include "tcBench.h"
#include "tcSkinAccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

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
        setText(typed);
        m_keep = !typed.isEmpty();
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        if (m_keep) {
            m_keep = false;
            deselect();
            end(false);
        }
    }

private:
    bool m_keep = false;
};

} // namespace

tcDisplayEditDlg::tcDisplayEditDlg(QWidget *parent, const tcEditOptions &options)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("tcDisplayEditDlg"));
    setFixedSize(DialogWidth, DialogHeight);
    m_field = new TypedField(this);
    m_field->setGeometry(0, 0, 65, 16);
    const QRegularExpression pattern(
        QString::fromUtf8(options.pattern.text(), options.pattern.length()));
    m_field->setValidator(new QRegularExpressionValidator(pattern, m_field));
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setGeometry(0, 16, 40, 16);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(40, 16, 55, 16);
    m_units = new QLabel(QString::fromUtf8(options.units.text(), options.units.length()), this);
    m_units->setGeometry(65, 0, 30, 16);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
}

QString tcDisplayEditDlg::typedText() const
{
    return m_field->text();
}

bool tcDisplayEditDlg::ask(QWidget *host, QPoint position, const tcEditOptions &options,
                           tcString &typed, const QString &initial, const QString &name)
{
    QPointer<tcDisplayEditDlg> dialog = new tcDisplayEditDlg(host, options);
    if (!name.isEmpty()) {
        const QString units =
            QString::fromUtf8(options.units.text(), options.units.length()).trimmed();
        dialog->field()->setAccessibleName(units.isEmpty() ? name
                                                           : name + QStringLiteral(" in ") + units);
        dialog->setWindowTitle(name);
    }
    // Set, not typed: the first characters pass even where the pattern wants more of them.
    static_cast<TypedField *>(dialog->field())->startWith(initial);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->move(host->mapToGlobal(position));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The host may have gone while the dialog ran (the window closed under it).
    if (!dialog) {
        return false;
    }
    if (accepted) {
        const QByteArray bytes = dialog->typedText().toUtf8();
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
    const tcBench *bench = object.bench();
    if (!options.editable || !edited || !host || !bench) {
        return;
    }
    tcString text;
    const QPoint below(bench->scaleX(object.x()), bench->scaleY(object.y() + object.height()));
    if (ask(host, below, options, text, typed, tcSkinAccess::nameOf(object)) && !text.isEmpty()) {
        edited(owner, id, text);
    }
}
