/*
 * Unit tests that fix tcString's observable rules. They check the capacity steps, a checksum that
 * sums the characters as signed values, and equality that compares text even when length and
 * checksum match. They also cover format beyond a fixed buffer, split, replaceAll, truncate, and
 * appending a string to itself.
 */
#include "tcString.h"

#include <QtTest>

class tst_String : public QObject
{
    Q_OBJECT

private slots:
    void capacityGrowsByNeededPlus32();
    void checksumIsSumOfSignedChars();
    void equalityFastPathAndTexts();
    void formatGrowsBeyondScratchBuffer();
    void split_data();
    void split();
    void replaceAllAndTruncate();
    void selfAppend();
};

void tst_String::capacityGrowsByNeededPlus32()
{
    tcString s;
    // 32 counts the terminator too, so 31 characters fit. The 32nd character needs 33 bytes, and
    // the capacity moves to 64. clear brings it back to 32.
    QCOMPARE(s.capacity(), 32);
    s = "0123456789012345678901234567890"; // 31 characters still fit with the terminator
    QCOMPARE(s.capacity(), 32);
    s.append("x");
    QCOMPARE(s.length(), 32);
    QCOMPARE(s.capacity(), 64);
    s.clear();
    QCOMPARE(s.capacity(), 32);
    QCOMPARE(s.length(), 0);
}

void tst_String::checksumIsSumOfSignedChars()
{
    tcString s("AB");
    QCOMPARE(s.checksum(), 65 + 66);
    s.append("\xff");
    // "\xff" counts as -1 because char is summed as signed: 65 + 66 - 1 = 130.
    QCOMPARE(s.checksum(), 65 + 66 - 1);
    s.truncate(1);
    QCOMPARE(s.checksum(), 65);
}

void tst_String::equalityFastPathAndTexts()
{
    // Same length and checksum, different characters: must still compare unequal.
    tcString a("AD"), b("BC");
    // 'A' + 'D' = 65 + 68 = 133 = 66 + 67 = 'B' + 'C', with equal lengths too, so only a
    // comparison of the characters tells them apart.
    QCOMPARE(a.checksum(), b.checksum());
    QVERIFY(a != b);
    QVERIFY(tcString("KNOB") == tcString("KNOB"));
    QVERIFY(tcString("KNOB") == "KNOB");
    QVERIFY(tcString("KNOB") != "knob");
}

void tst_String::formatGrowsBeyondScratchBuffer()
{
    const std::string longText(1000, 'z');
    tcString s;
    s.format("%s-%d", longText.c_str(), 42);
    // 1000 letters, one '-' and the two digits of 42 make 1003.
    QCOMPARE(s.length(), 1003);
    QVERIFY(QByteArray(s.text()).endsWith("-42"));
}

void tst_String::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropEmpty");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("plain") << "a;b;c" << false << QStringList{"a", "b", "c"};
    QTest::newRow("keep empty") << "Studio;;Live" << false << QStringList{"Studio", "", "Live"};
    // With dropEmpty set, both the inner empty piece and the empty piece after the trailing ';'
    // are left out, and an empty text gives no pieces at all.
    QTest::newRow("drop empty") << "Studio;;Live;" << true << QStringList{"Studio", "Live"};
    QTest::newRow("no separator") << "abc" << false << QStringList{"abc"};
    QTest::newRow("empty text dropped") << "" << true << QStringList{};
}

void tst_String::split()
{
    QFETCH(QString, text);
    QFETCH(bool, dropEmpty);
    QFETCH(QStringList, pieces);
    QStringList got;
    for (const tcString &piece : tcString(text.toLatin1().constData()).split(";", dropEmpty)) {
        got << QString::fromLatin1(piece.text());
    }
    QCOMPARE(got, pieces);
}

void tst_String::replaceAllAndTruncate()
{
    tcString s("a.cfg.cfg");
    s.replaceAll(".cfg", "");
    QCOMPARE(QByteArray(s.text()), QByteArray("a"));
    tcString t("COMP_THR_DSPY");
    t.truncate(4);
    QVERIFY(t == "COMP");
    // After truncate the checksum must equal that of a fresh "COMP", so the checksum is kept in
    // step with the length.
    QCOMPARE(t.checksum(), tcString("COMP").checksum());
}

void tst_String::selfAppend()
{
    tcString s("abc");
    // The source points into s's own buffer, which append may reallocate while growing it.
    s.append(s.text(), s.length());
    QVERIFY(s == "abcabc");
}

QTEST_APPLESS_MAIN(tst_String)
#include "tst_string.moc"
