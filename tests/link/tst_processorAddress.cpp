// The address rule as each build compiles it. Built twice: against the link library (the
// build's own setting, the loopback guard in every build from the tree) and, as
// tst_processorAddressPackage, from the rule's source file with the guard off, as the package
// build compiles it. Only the rule is called: nothing here opens a socket.
#include "tcProcessorAddress.h"

#include <QtTest>

#ifndef Q9_EXPECT_LOOPBACK_ONLY
#error "Q9_EXPECT_LOOPBACK_ONLY says which setting this copy of the test checks"
#endif

class tst_processorAddress : public QObject
{
    Q_OBJECT

private slots:
    void buildSetting();
    void addresses_data();
    void addresses();
};

void tst_processorAddress::buildSetting()
{
    QCOMPARE(tcProcessorAddress::loopbackOnly(), bool(Q9_EXPECT_LOOPBACK_ONLY));
}

void tst_processorAddress::addresses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("value"); // host byte order; 0 for a text that is no address
    QTest::addColumn<bool>("guarded");  // reached by a build with the loopback guard
    QTest::addColumn<bool>("package");  // reached by the package build

    QTest::newRow("loopback") << QByteArray("127.0.0.1") << 0x7F000001u << true << true;
    QTest::newRow("loopback, far end")
        << QByteArray("127.255.255.254") << 0x7FFFFFFEu << true << true;
    QTest::newRow("studio network") << QByteArray("10.20.0.15") << 0x0A14000Fu << false << true;
    QTest::newRow("private 172.16/12") << QByteArray("172.16.4.2") << 0xAC100402u << false << true;
    QTest::newRow("private 192.168/16")
        << QByteArray("192.168.87.5") << 0xC0A85705u << false << true;
    QTest::newRow("next to loopback") << QByteArray("128.0.0.1") << 0x80000001u << false << true;
    QTest::newRow("below loopback")
        << QByteArray("126.255.255.255") << 0x7EFFFFFFu << false << true;
    QTest::newRow("leading zeros are decimal")
        << QByteArray("010.020.000.015") << 0x0A14000Fu << false << true;
    QTest::newRow("this network") << QByteArray("0.1.2.3") << 0x00010203u << false << false;
    QTest::newRow("multicast") << QByteArray("224.0.0.1") << 0xE0000001u << false << false;
    QTest::newRow("reserved") << QByteArray("240.1.1.1") << 0xF0010101u << false << false;
    QTest::newRow("broadcast") << QByteArray("255.255.255.255") << 0xFFFFFFFFu << false << false;
    QTest::newRow("last unicast") << QByteArray("223.255.255.254") << 0xDFFFFFFEu << false << true;

    // Texts other readers take for an address, read here as none.
    for (const char *text :
         {"127.1", "10.0.0", "10.0.0.1.2", "10.0.0.256", "1000.0.0.1", "0x0a000007", "10.0.0.1\n",
          " 10.0.0.1", "10.0.0. 1", "+10.0.0.1", "10..0.1", "10.0.0.", ".10.0.0", "", "localhost",
          "studio.local", "10.0.0.1/24", "::1"}) {
        QTest::addRow("not an address: \"%s\"", QByteArray(text).replace('\n', "\\n").constData())
            << QByteArray(text) << 0u << false << false;
    }
}

void tst_processorAddress::addresses()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, value);
    QFETCH(bool, guarded);
    QFETCH(bool, package);
    uint32_t address = 0xDEADBEEF;
    const bool parsed = tcProcessorAddress::parse(text.constData(), address);
    QCOMPARE(parsed, value != 0);
    if (!parsed) {
        QCOMPARE(address, 0xDEADBEEFu); // untouched
        return;
    }
    QCOMPARE(address, value);
    QCOMPARE(tcProcessorAddress::reachable(address), Q9_EXPECT_LOOPBACK_ONLY ? guarded : package);
}

QTEST_APPLESS_MAIN(tst_processorAddress)
#include "tst_processorAddress.moc"
