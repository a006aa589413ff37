/*
 * Checks CArchive's binary format byte for byte and by round trip: writing tests build bytes with
 * Stored, and reading tests run LoadFailure, which gives the exception's cause or nothing. The
 * string rows sit on both sides of each size where the length prefix grows, and consumedAll
 * confirms that reading ends exactly at the data's end. Further tests cover older single-byte
 * strings, claimed lengths far beyond the data, counts, fixed-size scalars, values split across
 * the internal buffer, and the header's tag and version check.
 */
#include "ArchiveFixtures.h"
#include "common/TestRegistry.h"

#include <QTest>

using fixtures::Hex;
using fixtures::LoadFailure;
using fixtures::Stored;

class TestArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("prefix"); // bytes before the UTF-16 code units
        // The prefix is 4 bytes up to 254 units, 6 bytes from 255 and 10 bytes from 0xFFFE, so the
        // rows probe each step from both sides.
        QTest::newRow("empty") << QString() << Hex("FF FEFF 00");
        QTest::newRow("AB") << QStringLiteral("AB") << Hex("FF FEFF 02");
        QTest::newRow("254 units, one-byte length") << QString(254, u'x') << Hex("FF FEFF FE");
        QTest::newRow("255 units, 16-bit length") << QString(255, u'x') << Hex("FF FEFF FF FF00");
        QTest::newRow("0xFFFD units") << QString(0xFFFD, u'y') << Hex("FF FEFF FF FDFF");
        QTest::newRow("0xFFFE units, 32-bit length")
            << QString(0xFFFE, u'z') << Hex("FF FEFF FF FFFF FEFF0000");
        // One code point but two UTF-16 units, so the length counts units and the prefix matches
        // that of "AB".
        QTest::newRow("outside the BMP") << QStringLiteral("😀") << Hex("FF FEFF 02");
    }
    void strings() {
        QFETCH(QString, text);
        QFETCH(QByteArray, prefix);
        const QByteArray bytes = Stored([&](CArchive& ar) { ar.WriteString(text); });
        QCOMPARE(bytes.left(prefix.size()), prefix);
        // Two bytes per unit follow the prefix: "AB" gives 4 + 2 * 2 = 8 bytes.
        QCOMPARE(bytes.size(), prefix.size() + 2 * text.size());
        QByteArray units(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
        QCOMPARE(bytes.mid(prefix.size()), units); // little-endian on this machine

        QString read;
        bool consumedAll = false;
        QVERIFY(!LoadFailure(
            bytes, [&](CArchive& ar) { read = ar.ReadString(); }, &consumedAll));
        // A read that left bytes behind would still succeed, so consumedAll is what checks the
        // length.
        QVERIFY(consumedAll);
        QCOMPARE(read, text);
    }

    // Pins the whole byte sequence as a literal, independent of the host byte order that the
    // strings test relies on.
    void exampleStringBytes() {
        QCOMPARE(Stored([](CArchive& ar) { ar.WriteString(QStringLiteral("AB")); }),
                 Hex("FF FE FF 02 41 00 42 00"));
    }

    // Older writers stored single-byte text in the Japanese code page.
    void readsSingleByteStrings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short form") << Hex("03 82A0 41") << QStringLiteral("あA");
        QTest::newRow("16-bit length") << Hex("FF 0300 82A0 41") << QStringLiteral("あA");
        QTest::newRow("32-bit length") << Hex("FF FFFF 02000000 8160") << QStringLiteral("～");
        QTest::newRow("NEC special character") << Hex("02 8740") << QStringLiteral("①");
        QTest::newRow("half-width katakana") << Hex("01 B1") << QStringLiteral("ｱ");
        QTest::newRow("empty") << Hex("00") << QString();
    }
    // These rows have no consumedAll check; they only require the read to succeed and give the
    // expected text.
    void readsSingleByteStrings() {
        QFETCH(QByteArray, bytes);
        QString read;
        QVERIFY(!LoadFailure(bytes, [&](CArchive& ar) { read = ar.ReadString(); }));
        QTEST(read, "expected");
    }

    // A claimed length larger than the data ends the read as data that ends too
    // early, however large the claim; nothing the size of the claim is allocated.
    void forgedStringLengths_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row must fail with EndOfFile and no other cause; just above 2^62 units, two bytes
        // per unit already passes 2^63, beyond a signed 64-bit size.
        QTest::newRow("UTF-16, 64-bit length")
            << Hex("FF FEFF FF FFFF FFFFFFFF FFFFFFFFFFFFFF7F 4100");
        QTest::newRow("UTF-16, just above 2^62 units")
            << Hex("FF FEFF FF FFFF FFFFFFFF 0100000000000040 4100");
        QTest::newRow("UTF-16, largest 64-bit length")
            << Hex("FF FEFF FF FFFF FFFFFFFF FFFFFFFFFFFFFFFF 4100");
        QTest::newRow("UTF-16, 32-bit length") << Hex("FF FEFF FF FFFF FEFFFFFF 4100");
        QTest::newRow("single-byte, 64-bit length") << Hex("FF FFFF FFFFFFFF 0000000001000000 41");
        // Data that ends inside the length field itself must also give EndOfFile.
        QTest::newRow("cut inside the length") << Hex("FF FEFF FF FF");
    }
    void forgedStringLengths() {
        QFETCH(QByteArray, bytes);
        const auto failure = LoadFailure(bytes, [](CArchive& ar) { ar.ReadString(); });
        QCOMPARE(failure, std::optional(CArchiveException::EndOfFile));
    }

    void counts_data() {
        QTest::addColumn<quint64>("count");
        QTest::addColumn<QByteArray>("bytes");
        // Each row checks the exact bytes written and that reading gives the count back; the
        // encoding is 2 bytes at 0xFFFE, 6 at 0xFFFF and 14 at 0xFFFFFFFF.
        QTest::newRow("zero") << quint64(0) << Hex("0000");
        QTest::newRow("0xFFFE") << quint64(0xFFFE) << Hex("FEFF");
        QTest::newRow("0xFFFF") << quint64(0xFFFF) << Hex("FFFF FFFF0000");
        QTest::newRow("0xFFFFFFFF") << quint64(0xFFFFFFFF) << Hex("FFFF FFFFFFFF FFFFFFFF00000000");
    }
    void counts() {
        QFETCH(quint64, count);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Stored([&](CArchive& ar) { ar.WriteCount(count); }), bytes);
        quint64 read = 0;
        QVERIFY(!LoadFailure(bytes, [&](CArchive& ar) { read = ar.ReadCount(); }));
        QCOMPARE(read, count);
    }

    void scalars() {
        const QByteArray bytes = Stored([](CArchive& ar) {
            ar.WriteI32(-2);
            ar.WriteF32(1.5f);
            ar.WriteBool(true);
            ar.WriteColor(0x80112233);
            ar.WriteU64(0x0102030405060708ull);
        });
        QCOMPARE(bytes, Hex("FEFFFFFF 0000C03F 01 80112233 0807060504030201"));
        // Reads run in write order; a failed QCOMPARE returns from the lambda only, so it fails
        // the test without turning into a LoadFailure cause.
        QVERIFY(!LoadFailure(bytes, [](CArchive& ar) {
            QCOMPARE(ar.ReadI32(), -2);
            QCOMPARE(ar.ReadF32(), 1.5f);
            QCOMPARE(ar.ReadBool(), true);
            QCOMPARE(ar.ReadColor(), 0x80112233u);
            QCOMPARE(ar.ReadU64(), 0x0102030405060708ull);
        }));
        // Any non-zero byte is true.
        QVERIFY(!LoadFailure(Hex("07"), [](CArchive& ar) { QVERIFY(ar.ReadBool()); }));
    }

    // Values that straddle the 4096-byte buffer come through whole.
    void valuesAcrossBufferBoundaries() {
        // Records are 5 bytes, which does not divide 4096, so values keep landing on buffer edges:
        // record 1638 starts at byte 8190, so its U32 covers bytes 8191 to 8194 across the 8192
        // mark.
        const QByteArray bytes = Stored([](CArchive& ar) {
            for (uint32_t i = 0; i < 3000; ++i) {
                ar.WriteU8(uint8_t(i));
                ar.WriteU32(i * 2654435761u);
            }
        });
        // One byte plus four per record, 15000 bytes in all, with nothing else written.
        QCOMPARE(bytes.size(), 3000 * 5);
        QVERIFY(!LoadFailure(bytes, [](CArchive& ar) {
            for (uint32_t i = 0; i < 3000; ++i) {
                QCOMPARE(ar.ReadU8(), uint8_t(i));
                QCOMPARE(ar.ReadU32(), i * 2654435761u);
            }
        }));
    }

    void headers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("failure"); // -1 none, else the cause
        QTest::newRow("known version") << Hex("36 0100") << -1;
        QTest::newRow("older version") << Hex("36 0000") << -1;
        QTest::newRow("newer version") << Hex("36 0200") << int(CArchiveException::Generic);
        QTest::newRow("wrong tag") << Hex("37 0000") << int(CArchiveException::Generic);
        QTest::newRow("cut short") << Hex("36 01") << int(CArchiveException::EndOfFile);
        QTest::newRow("nothing") << QByteArray() << int(CArchiveException::EndOfFile);
    }
    void headers() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, failure);
        // ReadHeader takes the expected tag and the highest version; the rows expect an older
        // version to pass, a newer one or another tag to fail as Generic, and missing bytes to
        // fail as EndOfFile.
        const auto cause = LoadFailure(bytes, [](CArchive& ar) { ar.ReadHeader(0x36, 1); });
        QCOMPARE(cause ? int(*cause) : -1, failure);
    }
};

VITRELLE_TEST(TestArchive);
#include "tst_Archive.moc"
