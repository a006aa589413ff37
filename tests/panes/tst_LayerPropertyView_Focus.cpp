#include "PropertyPaneKit.h"
#include "common/TestRegistry.h"
#include "panes/ImageGeometryFields.h"

#include <QApplication>
#include <QTest>

using namespace fixtures;
using Pane = CLayerPropertyView;
using Geometry = CImageGeometryFields;

namespace {

void Activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A pane showing a 640 × 480 picture, active, with the focus in one field.
CEditX* FocusField(PaneKit& kit, int id) {
    kit.LoadImage();
    Activate(kit.pane.get());
    CEditX* field = kit.Field(id);
    field->setFocus();
    return QTest::qWaitFor([field] { return field->hasFocus(); }) ? field : nullptr;
}

} // namespace

class TestLayerPropertyView_Focus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Undo after a keystroke gives the field the focus back with the caret
    // where it was before the keystroke.
    void undoReturnsFocusAndCaret() {
        PaneKit kit;
        CEditX* x = FocusField(kit, Geometry::idX);
        QVERIFY(x);
        x->setCursorPosition(1); // "1|0"
        QTest::keyClick(x, Qt::Key_5);
        QCOMPARE(x->text(), QStringLiteral("150"));
        QCOMPARE(kit.ImageLayer().x, 150);

        kit.Field(Geometry::idY)->setFocus();
        QTRY_VERIFY(kit.Field(Geometry::idY)->hasFocus());
        kit.doc.Undo();
        QCOMPARE(kit.ImageLayer().x, 10);
        QCOMPARE(x->text(), QStringLiteral("10"));
        QVERIFY(x->hasFocus());
        QCOMPARE(x->SelectionStart(), 1);
        QCOMPARE(x->SelectionEnd(), 1);

        // Redo returns to where the focus was when that state was left: Y.
        kit.doc.Redo();
        QCOMPARE(kit.ImageLayer().x, 150);
        QVERIFY(kit.Field(Geometry::idY)->hasFocus());
    }

    // A selection replaced by typing comes back as it was.
    void undoRestoresASelection() {
        PaneKit kit;
        CEditX* width = FocusField(kit, Geometry::idWidth);
        QVERIFY(width);
        width->setSelection(1, 2); // "6[40]"
        QTest::keyClick(width, Qt::Key_4);
        QCOMPARE(width->text(), QStringLiteral("64"));
        kit.doc.Undo();
        QCOMPARE(width->text(), QStringLiteral("640"));
        QCOMPARE(width->selectedText(), QStringLiteral("40"));
    }

    // A focus outside the pane is left alone.
    void focusElsewhereIsNotTaken() {
        PaneKit kit;
        kit.LoadImage();
        QLineEdit elsewhere;
        elsewhere.show();
        Activate(&elsewhere);
        elsewhere.setFocus();
        kit.Field(Geometry::idX)->setText("33");
        kit.doc.Undo();
        QVERIFY(elsewhere.hasFocus());
        QVERIFY(!kit.doc.Current()->focusWindow);
    }
};

VITRELLE_TEST(TestLayerPropertyView_Focus);
#include "tst_LayerPropertyView_Focus.moc"
