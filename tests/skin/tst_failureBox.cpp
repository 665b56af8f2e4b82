// The failure box every subsystem tells its failures with: what, the file and why on lines of
// their own, long lists in the details area, and never larger than the screen.
#include "tcFailureBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class tst_FailureBox : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void aLongListFitsTheScreen();
};

void tst_FailureBox::texts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detailsText");
    const QString what = QStringLiteral("Unable to write the preset file");
    const QString why = QStringLiteral("No space left on device");
    QTest::newRow("file and reason")
        << "/data/presets/favorites/Vox.q9" << QStringList()
        << what + "\n/data/presets/favorites/Vox.q9\n" + why << QString();
    QTest::newRow("a short list in the box")
        << "/f" << QStringList{"a.q9", "b\nc.q9"}
        << what + "\n/f\n" + why + "\n\n    a.q9\n    b\u21B5c.q9" << QString();
    QStringList seven;
    for (int i = 1; i <= 7; ++i) {
        seven.append(QStringLiteral("%1.q9").arg(i));
    }
    QTest::newRow("a long list in the details")
        << "/f" << seven
        << what + "\n/f\n" + why +
               "\n\n    1.q9\n    2.q9\n    3.q9\n    4.q9\n    5.q9\n    and 2 more (Show "
               "Details...)"
        << seven.join('\n');
    const QString deep = "/" + QString(100, 'd') + "/Vox.q9";
    QTest::newRow("a long path shortened in the middle")
        << deep << QStringList()
        << what + "\n" + deep.left(71 / 3) + QChar(0x2026) + deep.right(71 - 71 / 3) + "\n" + why
        << deep;
}

void tst_FailureBox::texts()
{
    QFETCH(QString, file);
    QFETCH(QStringList, details);
    QFETCH(QString, text);
    QFETCH(QString, detailsText);
    tcFailure failure;
    failure.what = QStringLiteral("Unable to write the preset file");
    failure.file = file;
    failure.reason = QStringLiteral("No space left on device");
    failure.details = details;
    QCOMPARE(failure.text(), text);
    QCOMPARE(failure.detailsText(), detailsText);
    const auto box = tcMakeFailureBox(nullptr, failure);
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->detailedText(), detailsText);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Warning);
}

// The box that grew to 1288 pixels for a long list of presets, shown with its details open.
void tst_FailureBox::aLongListFitsTheScreen()
{
    tcFailure failure;
    failure.title = QStringLiteral("Copy Files");
    failure.what = QStringLiteral("500 presets could not be written into the folder:");
    failure.file = QStringLiteral("/data/presets/favorites/") + QString(300, 'x');
    failure.reason = QStringLiteral("No space left on device");
    for (int i = 0; i < 500; ++i) {
        failure.details.append(QStringLiteral("A rather long preset name number %1.q9").arg(i));
    }
    const auto box = tcMakeFailureBox(nullptr, failure);
    QSize shown;
    QSize opened;
    QTimer::singleShot(0, [&] {
        shown = box->size();
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                button->click(); // "Show Details..."
            }
        }
        QTimer::singleShot(50, [&] {
            opened = box->size();
            box->button(QMessageBox::Ok)->click();
        });
    });
    box->exec();
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(shown.isValid() && opened.isValid());
    QVERIFY2(opened.height() > shown.height(), "the details opened");
    for (const QSize &size : {shown, opened}) {
        QVERIFY2(size.height() <= screen.height() && size.width() <= screen.width(),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }
}

QTEST_MAIN(tst_FailureBox)
#include "tst_failureBox.moc"
