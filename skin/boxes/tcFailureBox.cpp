/*
 * Builds the text and the message box for a failure. tcFailure::text joins what, the file path
 * (shortened in the middle) and the reason, then the list through tcListInBox. detailsText holds
 * only what that text cut off: the whole path when it was shortened, and the whole list when it
 * had more than FailureListInBox entries. tcMakeFailureBox puts both into a plain-text
 * QMessageBox, and tcShowFailure runs it modally.
 */
#include "tcFailureBox.h"

#include <QDir>

#include <cstring>

namespace {

QString shownPath(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= FailurePathInBox) {
        return native;
    }
    // Worked example with 72: keep is 71, so 23 characters from the start, the ellipsis and 48
    // from the end give exactly 72.
    const int keep = FailurePathInBox - 1;
    return native.left(keep / 3) + QChar(0x2026) + native.right(keep - keep / 3);
}

bool pathShortened(const QString &path)
{
    // Gives the same answer as shownPath's test, because oneLine and toNativeSeparators swap one
    // character for one and keep the length.
    return path.size() > FailurePathInBox;
}

// Text from files and the processor may hold anything; one entry stays on one line.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    text.replace(QLatin1Char('\r'), QChar(0x21B5));
    return text;
}

} // namespace

QString tcFailure::text() const
{
    QStringList lines;
    if (!what.isEmpty()) {
        lines.append(what);
    }
    if (!file.isEmpty()) {
        lines.append(shownPath(oneLine(file)));
    }
    if (!reason.isEmpty()) {
        lines.append(reason);
    }
    QString body = lines.join(QLatin1Char('\n'));
    if (details.isEmpty()) {
        return body;
    }
    return body + QStringLiteral("\n\n") + tcListInBox(details);
}

QString tcListInBox(const QStringList &entries)
{
    const bool all = entries.size() <= FailureListInBox;
    // With 6 allowed, 6 entries are all shown, while 7 show 5 plus "and 2 more", so the box never
    // takes more than six list lines.
    const int shown = all ? int(entries.size()) : FailureListInBox - 1;
    QStringList list;
    for (int i = 0; i < shown; ++i) {
        list.append(QStringLiteral("    ") + oneLine(entries[i]));
    }
    if (!all) {
        list.append(
            QStringLiteral("    and %1 more (Show Details...)").arg(entries.size() - shown));
    }
    return list.join(QLatin1Char('\n'));
}

QString tcListInDetails(const QStringList &entries)
{
    // Uses the same limit as tcListInBox, so the details carry the list exactly when the box cut
    // it short.
    if (entries.size() <= FailureListInBox) {
        return QString();
    }
    QStringList lines;
    for (const QString &entry : entries) {
        lines.append(oneLine(entry));
    }
    return lines.join(QLatin1Char('\n'));
}

QString tcFailure::detailsText() const
{
    QStringList lines;
    if (pathShortened(file)) {
        lines.append(QDir::toNativeSeparators(oneLine(file)));
    }
    const QString list = tcListInDetails(details);
    if (!list.isEmpty()) {
        // The blank line only separates the path from the list when both are present.
        if (!lines.isEmpty()) {
            lines.append(QString());
        }
        lines.append(list);
    }
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<QMessageBox> tcMakeFailureBox(QWidget *parent, const tcFailure &failure)
{
    auto box = std::make_unique<QMessageBox>(failure.icon, failure.title, failure.text(),
                                             QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("tcFailureBox"));
    // Names and paths come from files and the processor: never read as markup.
    box->setTextFormat(Qt::PlainText);
    const QString details = failure.detailsText();
    if (!details.isEmpty()) {
        box->setDetailedText(details);
    }
    return box;
}

void tcShowFailure(QWidget *parent, const tcFailure &failure)
{
    // The temporary box lives until exec returns and is then destroyed.
    tcMakeFailureBox(parent, failure)->exec();
}

QString tcSystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
