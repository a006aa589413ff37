/*
 * Table tests for bootpack's conversions between UTF-16 and UTF-8, bridged through the
 * std::u16string and std::string forms. Malformed input becomes U+FFFD (EF BF BD in UTF-8) in both
 * directions. Encoding replaces each lone surrogate with one U+FFFD. Decoding replaces each byte
 * of a rejected sequence separately, and a byte that breaks a sequence is decoded afresh.
 */
#include "bootpack/Utf.h"
#include "common/TestRegistry.h"

#include <QTest>

class TestUtf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromUtf16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ASCII") << "setup.exe" << QByteArray("setup.exe");
        QTest::newRow("two bytes") << QStringLiteral("é") << QByteArray("\xC3\xA9");
        QTest::newRow("three bytes")
            << QStringLiteral("テスト") << QByteArray("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
        QTest::newRow("surrogate pair")
            << QStringLiteral("\U0001F3A8") << QByteArray("\xF0\x9F\x8E\xA8");
        // A lone surrogate becomes a single U+FFFD and its neighbours are kept.
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD800) + 'b'
                                             << QByteArray("a\xEF\xBF\xBD"
                                                           "b");
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << QByteArray("\xEF\xBF\xBD");
        QTest::newRow("high surrogate at the end")
            << QString(QChar(0xDBFF)) << QByteArray("\xEF\xBF\xBD");
    }
    void fromUtf16() {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QCOMPARE(QByteArray::fromStdString(bootpack::utf8FromUtf16(text.toStdU16String())), utf8);
    }

    void fromUtf8_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("text");
        const QString bad = QString(QChar(0xFFFD));
        QTest::newRow("ASCII") << QByteArray("setup.exe") << "setup.exe";
        QTest::newRow("Japanese") << QByteArray("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88")
                                  << QStringLiteral("テスト");
        QTest::newRow("four bytes")
            << QByteArray("\xF0\x9F\x8E\xA8") << QStringLiteral("\U0001F3A8");
        QTest::newRow("highest code point")
            << QByteArray("\xF4\x8F\xBF\xBF") << QStringLiteral("\U0010FFFF");
        // Each byte of a truncated, overlong, surrogate or out-of-range sequence gets its own
        // replacement, so three or four bytes give three or four U+FFFD.
        QTest::newRow("cut short") << QByteArray("a\xE3\x83") << "a" + bad + bad;
        QTest::newRow("stray continuation") << QByteArray("\x80z") << bad + "z";
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << bad + bad;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << bad + bad + bad;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << bad + bad + bad + bad;
        // The 'a' that interrupts the three-byte sequence is kept, so only the lead byte is
        // replaced.
        QTest::newRow("bad continuation") << QByteArray("\xE3"
                                                        "a")
                                          << bad + "a";
    }
    void fromUtf8() {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdU16String(bootpack::utf16FromUtf8(utf8.toStdString())), text);
    }
};

VITRELLE_TEST(TestUtf);
#include "tst_Utf.moc"
