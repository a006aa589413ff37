/*
 * Pins down how the number-text helpers read leading integers, decimals and base-16 numbers from
 * text, and how they write decimals and integers. Each data row gives an input and the value, or
 * the value and consumed length, it must produce. The locale test switches both the Qt default and
 * the C numeric locale to German, then restores both.
 */
#include "common/TestRegistry.h"

#include "model/NumberText.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

// Numbers read from and written into text: the fields' decimal numbers with a
// point whatever the locale, and base-16 numbers as the C library reads them.
class TestNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "320" << qint64(320);
        // Leading blanks and one sign are skipped, reading stops at the first non-digit, and text
        // with no digit gives 0.
        QTest::newRow("blanks and sign") << "  \t-80" << qint64(-80);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("trailing text ignored") << "12abc" << qint64(12);
        QTest::newRow("stops at the point") << "12.9" << qint64(12);
        QTest::newRow("stops at an exponent") << "1e9" << qint64(1);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("no number") << "abc" << qint64(0);
        // The value is 64 bits wide; past that range it saturates at the largest qint64.
        QTest::newRow("beyond 32 bits") << "2147483648" << qint64(2147483648);
        QTest::newRow("beyond 64 bits saturates")
            << "99999999999999999999999" << std::numeric_limits<qint64>::max();
        // Only ASCII digits count as digits.
        QTest::newRow("full-width digits are no number") << "１２" << qint64(0);
    }
    void leadingInteger() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(LeadingInteger(text), value);
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal") << "33.3" << 33.3;
        QTest::newRow("blanks, sign, point first") << "  -.5" << -0.5;
        QTest::newRow("exponent") << "1e9" << 1e9;
        // An exponent with no digits is left unread, as is any text after the number; the point is
        // the only decimal separator.
        QTest::newRow("exponent without digits ignored") << "2e+" << 2.0;
        QTest::newRow("trailing text ignored") << "45.00°" << 45.0;
        QTest::newRow("comma ends the number") << "1,5" << 1.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        // Words such as inf are not read and underflow gives 0, while overflow reads as infinity
        // in the next test.
        QTest::newRow("no words") << "inf" << 0.0;
        QTest::newRow("underflow") << "1e-400" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    void numberTooLargeReadsInfinite() {
        QVERIFY(std::isinf(LeadingNumber(u"1e400")));
        QVERIFY(LeadingNumber(u"-1e400") < 0);
    }

    // The user's locale never changes how numbers are written or read.
    void formatsIgnoreTheLocale() {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German));
        const char* cBefore = std::setlocale(LC_NUMERIC, nullptr);
        // The string that setlocale returns may be overwritten by the next call, so it is copied
        // before switching.
        const std::string saved = cBefore ? cBefore : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        // DecimalText gives six decimals and TwoDecimalText gives two, each with a point even
        // under German, whose separator is a comma.
        QCOMPARE(DecimalText(100), QStringLiteral("100.000000"));
        QCOMPARE(TwoDecimalText(44.95f), QStringLiteral("44.95"));
        QCOMPARE(IntegerText(-2147483648LL), QStringLiteral("-2147483648"));
        QCOMPARE(LeadingNumber(u"12.5"), 12.5);
        std::setlocale(LC_NUMERIC, saved.c_str());
        QLocale::setDefault(before);
    }

    void hexNumbersReadAsTheCLibraryDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("length");
        QTest::newRow("plain") << "00f5f5f5" << 0xf5f5f5u << 8;
        QTest::newRow("leading blanks") << "  \t1f" << 0x1fu << 5;
        QTest::newRow("0x prefix") << "0x1f" << 0x1fu << 4;
        // As with the C library's strtoul, the length counts the characters consumed: in 0xzz only
        // the 0 is read, giving 1.
        QTest::newRow("0x without digits") << "0xzz" << 0u << 1;
        QTest::newRow("sign") << "+10" << 0x10u << 3;
        // A minus sign negates in unsigned arithmetic. Nine hex digits exceed 32 bits, so the
        // value saturates, while all nine still count in the length.
        QTest::newRow("negative wraps") << "-1" << 0xffffffffu << 2;
        QTest::newRow("too large") << "123456789" << 0xffffffffu << 9;
        QTest::newRow("no digits") << "zz" << 0u << 0;
        QTest::newRow("empty") << "" << 0u << 0;
        QTest::newRow("full-width digits are no digits") << "１２" << 0u << 0;
    }

    void hexNumbersReadAsTheCLibraryDoes() {
        QFETCH(QString, text);
        QFETCH(uint, value);
        QFETCH(int, length);
        const HexReading read = LeadingHex(text);
        QCOMPARE(read.value, uint32_t(value));
        QCOMPARE(read.length, qsizetype(length));
    }
};

VITRELLE_TEST(TestNumberText);
#include "tst_NumberText.moc"
