/*
 * Tests of CEditX and CInternalUpdateAnchor, with a MessageProbe as the field's owner recording
 * each value-commit message. Several tests connect textChanged to ReportCommit the way a pane
 * would, so they can check that the setters stay silent while typed keys report. The test object
 * also filters the owner's events, to see whether the field says it is reporting at the moment its
 * message arrives.
 */
#include "PaneFixtures.h"
#include "common/TestRegistry.h"
#include "gui/InternalUpdateAnchor.h"

#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace fixtures;

class TestEditX : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each live anchor adds one to the counter, and the count must be back to zero after an
    // exception unwinds both, so the anchors' destructors undo their counts in any exit from the
    // block.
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
        // Each setter changes the text and so fires this handler; the owner must still receive
        // nothing, and touched must end up false.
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
        // The filter and the watched field must be set before the key press, or the keystroke's
        // message would pass unchecked.
        owner.installEventFilter(this);
        reportingOf = &edit;
        QTest::keyClick(&edit, Qt::Key_7);
        // Taken right after the key, so only the typed character's commit is judged.
        reportingSeen = sawReporting;
        edit.ReportCommit(COMMIT_ENTER);
        QCOMPARE(owner.received.size(), size_t(2));
        QCOMPARE(owner.received[0].message, unsigned(WM_APP_VALUECOMMIT));
        QCOMPARE(owner.received[0].first, qintptr(1003));
        QCOMPARE(owner.received[0].second, qintptr(COMMIT_CHANGE));
        QCOMPARE(owner.received[1].second, qintptr(COMMIT_ENTER));
        QVERIFY(reportingSeen);
        // Once the reports have returned, the field no longer says it is reporting.
        QVERIFY(!edit.IsReporting());
    }

    void ownerOtherThanParent() {
        MessageProbe parent;
        MessageProbe owner;
        CEditX edit(1000, &parent);
        // After SetOwner, messages go only to the new owner and never to the widget parent.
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
        // Focus is put elsewhere first, so that focusing the field is a real focus change; QTRY
        // waits because focus arrives through events.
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
