/*
 * Builds and runs the two confirmation dialogs of the sync path. tcAskSync sums up the differences
 * in a message box and, on request, opens tcDifferencesDlg for a choice per row; when that table
 * is cancelled it goes back to the message box. tcAskPhantomPower asks once before phantom power
 * is switched on lists of channels. Neither sends anything: each only returns the answer, and
 * tcAskSync also fills chosen, for the caller to act on.
 */
#include "tcSyncQuestion.h"

#include "tcDifferencesDlg.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {
// Lines named in the question itself; the table shows them all.
constexpr int ListedLines = 6;
} // namespace

tcSyncChoice tcAskSync(QWidget *parent, const QString &device,
                       const std::vector<tcDifference> &differences,
                       std::vector<tcDifference> &chosen)
{
    // Cleared first, so KeepProcessor and Postpone taken from the message box return with chosen
    // empty, whatever the caller passed in.
    chosen.clear();
    const int count = int(differences.size());
    QStringList lines;
    // Only the first ListedLines differences are spelled out: with 9 differences the text lists 6
    // lines and then "and 3 more".
    for (int i = 0; i < count && i < ListedLines; ++i) {
        lines << QStringLiteral("  ") + tcDifferenceText::line(differences[size_t(i)],
                                                               QStringLiteral("here"),
                                                               QStringLiteral("on the processor"));
    }
    if (count > ListedLines) {
        lines << QStringLiteral("  and %1 more").arg(count - ListedLines);
    }
    // An empty device name falls back to the generic wording instead of an empty pair of quotes.
    const QString who =
        device.isEmpty() ? QStringLiteral("the processor") : QStringLiteral("\"%1\"").arg(device);
    // Singular and plural follow count: 1 gives "1 change ... differs", 4 gives "4 changes ...
    // differ".
    const QString text =
        QStringLiteral("%1 made on the panel while it was not connected to %2 %3 from the "
                       "processor's values:\n\n%4\n\nNothing has been sent yet.")
            .arg(count == 1 ? QStringLiteral("1 change") : QStringLiteral("%1 changes").arg(count),
                 who, count == 1 ? QStringLiteral("differs") : QStringLiteral("differ"),
                 lines.join(QLatin1Char('\n')));
    // Repeats only when Show differences was pressed and the table was then cancelled; every other
    // path returns.
    for (;;) {
        // Built anew on each pass; the answer is found by comparing clickedButton with each button
        // pointer, the roles only place the buttons.
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(tcSyncText::Title), text,
                        QMessageBox::NoButton, parent);
        box.setObjectName(QStringLiteral("syncQuestion"));
        QPushButton *send =
            box.addButton(QString::fromLatin1(tcSyncText::SendMine), QMessageBox::AcceptRole);
        QPushButton *keep = box.addButton(QString::fromLatin1(tcSyncText::KeepProcessor),
                                          QMessageBox::DestructiveRole);
        QPushButton *show = box.addButton(QString::fromLatin1(tcSyncText::ShowDifferences),
                                          QMessageBox::ActionRole);
        // Send my changes is the default, so Enter takes it.
        box.setDefaultButton(send);
        box.exec();
        if (box.clickedButton() == send) {
            chosen = differences;
            return tcSyncChoice::SendMine;
        }
        if (box.clickedButton() == keep) {
            return tcSyncChoice::KeepProcessor;
        }
        // Any other ending, such as closing the window, is Postpone, with chosen still empty.
        if (box.clickedButton() != show) {
            return tcSyncChoice::Postpone;
        }
        tcDifferencesDlg::Texts texts;
        texts.title = QStringLiteral("Differences");
        texts.intro = QStringLiteral("Values changed on the panel while it was not connected, "
                                     "beside the processor's. Checked rows send the panel's "
                                     "value; the others keep the processor's.");
        texts.leftHeader = QStringLiteral("Panel");
        texts.rightHeader = QStringLiteral("Processor");
        texts.choiceHeader = QStringLiteral("Send panel value");
        texts.acceptText = QStringLiteral("Apply");
        tcDifferencesDlg table(differences, texts, parent);
        // An accepted table with no row checked counts as KeepProcessor; otherwise only the
        // checked rows are sent.
        if (table.exec() == QDialog::Accepted) {
            chosen = table.chosen();
            return chosen.empty() ? tcSyncChoice::KeepProcessor : tcSyncChoice::SendMine;
        }
        // Cancelled: back to the question, nothing decided.
    }
}

bool tcAskPhantomPower(QWidget *parent, const QStringList &on, const QStringList &off)
{
    // Nothing to switch means nothing to confirm, so no box appears.
    if (on.isEmpty() && off.isEmpty()) {
        return true;
    }
    QStringList what;
    if (!on.isEmpty()) {
        what << QStringLiteral("enable phantom power on %1").arg(on.join(", "));
    }
    // With both lists the clauses are joined by "and", e.g. "enable phantom power on Mic 1 and
    // disable phantom power on Mic 2".
    if (!off.isEmpty()) {
        what << QStringLiteral("disable phantom power on %1").arg(off.join(", "));
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Set Phantom Power"),
                    QStringLiteral("Are you sure you wish to %1?\n\n This change will take a few "
                                   "seconds to apply")
                        .arg(what.join(QStringLiteral(" and "))),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    // Enter thus answers Cancel; only an explicit Ok returns true.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}
