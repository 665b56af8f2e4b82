#include "tcDisplayEditDlg.h"

#include "tcBench.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

tcDisplayEditDlg::tcDisplayEditDlg(QWidget *parent, const tcEditOptions &options)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("tcDisplayEditDlg"));
    setFixedSize(DialogWidth, DialogHeight);
    m_field = new QLineEdit(this);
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
                           tcString &typed)
{
    QPointer<tcDisplayEditDlg> dialog = new tcDisplayEditDlg(host, options);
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
    const bool edits = options.editable && edited;
    const bool notifies = options.doubleClickable && doubleClicked;
    if (!edits && !notifies) {
        return;
    }
    // The object's owner and number are taken before the dialog runs.
    void *owner = object.owner();
    const int id = object.controlId();
    QWidget *host = object.hostWidget();
    const tcBench *bench = object.bench();
    if (edits && host && bench) {
        tcString typed;
        const QPoint below(bench->scaleX(object.x()), bench->scaleY(object.y() + object.height()));
        if (ask(host, below, options, typed) && !typed.isEmpty()) {
            edited(owner, id, typed);
        }
    }
    if (notifies) {
        doubleClicked(owner, id);
    }
}
