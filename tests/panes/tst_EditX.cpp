#include "PaneFixtures.h"
#include "common/TestRegistry.h"
#include "panes/InternalUpdateAnchor.h"
#include "panes/NumberText.h"

#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace fixtures;

class TestEditX : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leadingInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "320" << qint64(320);
        QTest::newRow("blanks and sign") << "  \t-80" << qint64(-80);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("trailing text ignored") << "12abc" << qint64(12);
        QTest::newRow("stops at the point") << "12.9" << qint64(12);
        QTest::newRow("stops at an exponent") << "1e9" << qint64(1);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("no number") << "abc" << qint64(0);
        QTest::newRow("beyond 32 bits") << "2147483648" << qint64(2147483648);
        QTest::newRow("beyond 64 bits saturates")
            << "99999999999999999999999" << std::numeric_limits<qint64>::max();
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
        QTest::newRow("exponent without digits ignored") << "2e+" << 2.0;
        QTest::newRow("trailing text ignored") << "45.00°" << 45.0;
        QTest::newRow("comma ends the number") << "1,5" << 1.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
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
        const std::string saved = cBefore ? cBefore : "C";
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        QCOMPARE(DecimalText(100), QStringLiteral("100.000000"));
        QCOMPARE(TwoDecimalText(44.95f), QStringLiteral("44.95"));
        QCOMPARE(IntegerText(-2147483648LL), QStringLiteral("-2147483648"));
        QCOMPARE(LeadingNumber(u"12.5"), 12.5);
        std::setlocale(LC_NUMERIC, saved.c_str());
        QLocale::setDefault(before);
    }

    void anchorCountsWhileItLives() {
        int counter = 0;
        try {
            CInternalUpdateAnchor outer(counter);
            CInternalUpdateAnchor inner(counter);
            QCOMPARE(counter, 2);
            throw std::runtime_error("leave the block");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(counter, 0);
    }

    void silentSetterReportsNothing() {
        MessageProbe owner;
        CEditX edit(1001, &owner);
        connect(&edit, &QLineEdit::textChanged, &edit, [&] { edit.ReportCommit(COMMIT_CHANGE); });
        edit.touched = true;
        edit.SetInteger(640);
        edit.SetNumber(50);
        edit.SetTwoDecimals(45);
        QCOMPARE(edit.text(), QStringLiteral("45.00"));
        QVERIFY(!edit.touched);
        QVERIFY(owner.received.empty());
    }

    // A typed character is one commit with reason 4, reported while the field
    // says it is reporting; Enter is reason 2.
    void typingAndEnterReport() {
        MessageProbe owner;
        CEditX edit(1003, &owner);
        bool reportingSeen = false;
        connect(&edit, &QLineEdit::textChanged, &edit, [&] { edit.ReportCommit(COMMIT_CHANGE); });
        owner.installEventFilter(this);
        reportingOf = &edit;
        QTest::keyClick(&edit, Qt::Key_7);
        reportingSeen = sawReporting;
        edit.ReportCommit(COMMIT_ENTER);
        QCOMPARE(owner.received.size(), size_t(2));
        QCOMPARE(owner.received[0].message, unsigned(WM_APP_VALUECOMMIT));
        QCOMPARE(owner.received[0].first, qintptr(1003));
        QCOMPARE(owner.received[0].second, qintptr(COMMIT_CHANGE));
        QCOMPARE(owner.received[1].second, qintptr(COMMIT_ENTER));
        QVERIFY(reportingSeen);
        QVERIFY(!edit.IsReporting());
    }

    void ownerOtherThanParent() {
        MessageProbe parent;
        MessageProbe owner;
        CEditX edit(1000, &parent);
        edit.SetOwner(&owner);
        edit.ReportCommit(COMMIT_ENTER);
        QVERIFY(parent.received.empty());
        QCOMPARE(owner.received.size(), size_t(1));
    }

    void focusClearsTouched() {
        QWidget window;
        auto* edit = new CEditX(1000, &window);
        auto* other = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        edit->touched = true;
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!edit->touched);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (PayloadOf<ValueCommitMessage>(event) && reportingOf)
            sawReporting = sawReporting || reportingOf->IsReporting();
        return QObject::eventFilter(watched, event);
    }

private:
    CEditX* reportingOf = nullptr;
    bool sawReporting = false;
};

VITRELLE_TEST(TestEditX);
#include "tst_EditX.moc"
