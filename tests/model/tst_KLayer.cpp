/*
 * Checks the layer classes through their shared interface. CreateLayer builds a canvas, image or
 * fill from a type code and refuses other codes, and each class starts with fixed defaults. Clone
 * gives a separate, equal copy, and Equals compares only persistent fields of the same class. Each
 * cloneEqualsUntilChanged row changes one field of a copy and states whether equality must
 * survive, which pins down which fields count. displayNames fixes the name shown for each kind of
 * layer.
 */
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "model/ProjectRecords.h"

#include <QTest>

#include <functional>

using fixtures::Fill;
using fixtures::Image;

// A change to one persistent field of a layer.
using LayerChange = std::function<void(CKLayer&)>;
// Registered so a change function can travel in a QTest data row.
Q_DECLARE_METATYPE(LayerChange)

namespace {
// Adapts a change written for one layer class to the CKLayer& the rows carry. The static_cast
// relies on the row's layer really being of that class, which every row below keeps.
template <class Layer> LayerChange On(std::function<void(Layer&)> change) {
    return [change](CKLayer& layer) { change(static_cast<Layer&>(layer)); };
}
} // namespace

class TestKLayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void factoryBuildsByTypeCode_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("builtType");
        QTest::newRow("canvas") << 0 << 0;
        QTest::newRow("image") << 1 << 1;
        QTest::newRow("fill") << 2 << 2;
    }
    void factoryBuildsByTypeCode() {
        QFETCH(int, type);
        QFETCH(int, builtType);
        // A null cache manager is enough to build any type, and a fresh layer has an empty box at
        // the origin.
        const LayerPtr layer = CreateLayer(type, nullptr);
        QVERIFY(layer);
        QCOMPARE(layer->GetType(), builtType);
        QCOMPARE(layer->GetBounds(), QRect(0, 0, 0, 0));
    }

    void factoryRefusesUnknownCodes() {
        // Codes outside 0 to 2 give a null pointer, not some default layer.
        QVERIFY(!CreateLayer(-1, nullptr));
        QVERIFY(!CreateLayer(3, nullptr));
    }

    void defaults() {
        const CKLayerF fill(nullptr);
        QCOMPARE(fill.color, 0x80000000u);
        QVERIFY(!fill.ellipse);
        const CKLayerC canvas(nullptr);
        QVERIFY(canvas.autoSize);
        QCOMPARE(canvas.color, 0x00000000u);
        QCOMPARE(canvas.GetBounds(), QRect(0, 0, 0, 0));
        const CKLayerI image(nullptr);
        QCOMPARE(image.scaleX, 1.0f);
        QCOMPARE(image.opacity, 100.0f);
        QVERIFY(!image.HasPivot());
    }

    // Clone makes an equal copy; any persistent change breaks equality, while
    // transient state never matters.
    void cloneEqualsUntilChanged_data() {
        QTest::addColumn<LayerPtr>("layer");
        QTest::addColumn<LayerChange>("change");
        QTest::addColumn<bool>("stillEqual");

        // Each section shares one layer across its rows. The change is applied only to the clone,
        // so earlier rows leave the shared layer untouched.
        const LayerPtr canvas = CreateLayer(LayerTypeCanvas, nullptr);
        QTest::newRow("canvas: nothing") << canvas << LayerChange([](CKLayer&) {}) << true;
        QTest::newRow("canvas: autoSize")
            << canvas << On<CKLayerC>([](CKLayerC& c) { c.autoSize = false; }) << false;
        QTest::newRow("canvas: fixedHeight")
            << canvas << On<CKLayerC>([](CKLayerC& c) { c.fixedHeight = 5; }) << false;
        QTest::newRow("canvas: color")
            << canvas << On<CKLayerC>([](CKLayerC& c) { c.color = 0xff000000; }) << false;
        // pendingResize and pendingWidth stay out of Equals, so the copy still compares equal.
        QTest::newRow("canvas: pending resize is transient")
            << canvas << On<CKLayerC>([](CKLayerC& c) {
                   c.pendingResize = true;
                   c.pendingWidth = 7;
               })
            << true;

        const LayerPtr fill = Fill(1, 2, 3, 4, QStringLiteral("f"));
        // renderMark is left out of Equals too.
        QTest::newRow("fill: render mark")
            << fill << LayerChange([](CKLayer& l) { l.renderMark = true; }) << true;
        QTest::newRow("fill: x") << fill << LayerChange([](CKLayer& l) { l.x++; }) << false;
        QTest::newRow("fill: height")
            << fill << LayerChange([](CKLayer& l) { l.height++; }) << false;
        QTest::newRow("fill: ellipse only")
            << fill << On<CKLayerF>([](CKLayerF& f) { f.ellipse = true; }) << false;
        QTest::newRow("fill: colour")
            << fill << On<CKLayerF>([](CKLayerF& f) { f.color = 0x80000001; }) << false;
        // The name comparison is case sensitive: f and F differ.
        QTest::newRow("fill: name case")
            << fill << On<CKLayerF>([](CKLayerF& f) { f.name = QStringLiteral("F"); }) << false;

        const LayerPtr image = Image(40, 30, 5, 6);
        // Builds one image row, with the change adapted to CKLayerI through On.
        const auto imageRow = [&](const char* name, std::function<void(CKLayerI&)> change,
                                  bool equal) {
            QTest::newRow(name) << image << On<CKLayerI>(change) << equal;
        };
        imageRow(
            "image: name", [](CKLayerI& i) { i.name = QStringLiteral("x"); }, false);
        imageRow(
            "image: key", [](CKLayerI& i) { i.imageKey = QStringLiteral("TMP00001"); }, false);
        imageRow(
            "image: natural width", [](CKLayerI& i) { i.naturalWidth++; }, false);
        imageRow(
            "image: scaleY", [](CKLayerI& i) { i.scaleY = 2; }, false);
        imageRow(
            "image: interpolate", [](CKLayerI& i) { i.interpolate = true; }, false);
        imageRow(
            "image: opacity", [](CKLayerI& i) { i.opacity = 50; }, false);
        imageRow(
            "image: rotation", [](CKLayerI& i) { i.rotation = 1; }, false);
        imageRow(
            "image: flipVertical", [](CKLayerI& i) { i.flipVertical = true; }, false);
        imageRow(
            "image: flipHorizontal", [](CKLayerI& i) { i.flipHorizontal = true; }, false);
        imageRow(
            "image: negative", [](CKLayerI& i) { i.negative = true; }, false);
        // hasPivot and layerPivotX are not compared, so setting a pivot leaves the layers equal.
        imageRow(
            "image: pivot is not compared",
            [](CKLayerI& i) {
                i.hasPivot = true;
                i.layerPivotX = 3;
            },
            true);
        // Pending geometry and positionUndetermined are not compared either.
        imageRow(
            "image: pending geometry is not compared",
            [](CKLayerI& i) {
                i.BeginPendingGeometry();
                i.pendingX = 99;
                i.positionUndetermined = true;
            },
            true);
    }
    void cloneEqualsUntilChanged() {
        QFETCH(LayerPtr, layer);
        QFETCH(LayerChange, change);
        QFETCH(bool, stillEqual);

        const LayerPtr copy = layer->Clone();
        // Clone returns a new object, not the same pointer.
        QVERIFY(copy != layer);
        QCOMPARE(copy->GetType(), layer->GetType());
        QVERIFY(copy->Equals(*layer));
        change(*copy);
        // Checked both ways, so Equals must agree whichever layer calls it.
        QCOMPARE(copy->Equals(*layer), stillEqual);
        QCOMPARE(layer->Equals(*copy), stillEqual);
    }

    void cloneClearsTransientState() {
        auto image = Image(10, 10);
        image->renderMark = true;
        image->positionUndetermined = true;
        image->BeginPendingGeometry();
        // Clone drops renderMark and positionUndetermined but keeps the pending geometry begun on
        // the original.
        const auto copy = std::static_pointer_cast<CKLayerI>(image->Clone());
        QVERIFY(!copy->renderMark);
        QVERIFY(!copy->positionUndetermined);
        QVERIFY(copy->hasPendingGeometry); // the pending geometry travels with the clone
    }

    void differentClassesAreNeverEqual() {
        const auto fill = Fill(0, 0, 0, 0);
        const LayerPtr canvas = CreateLayer(LayerTypeCanvas, nullptr);
        // Even a base CKLayer is unequal to a fill, so Equals tells classes apart before comparing
        // any field.
        const CKLayer base(nullptr);
        QVERIFY(!fill->Equals(*canvas));
        QVERIFY(!canvas->Equals(*fill));
        QVERIFY(!fill->Equals(base));
        QVERIFY(!CreateLayer(LayerTypeImage, nullptr)->Equals(*fill));
    }

    void displayNames_data() {
        QTest::addColumn<LayerPtr>("layer");
        QTest::addColumn<QString>("expected");
        // The canvas always shows its fixed label. An unnamed fill shows the rectangle or ellipse
        // label by its ellipse flag, and a named fill shows its name whatever its shape.
        QTest::newRow("canvas") << CreateLayer(LayerTypeCanvas, nullptr)
                                << QStringLiteral("キャンバス");
        QTest::newRow("rectangle") << LayerPtr(Fill(0, 0, 1, 1)) << QStringLiteral("四角形");
        auto ellipse = Fill(0, 0, 1, 1);
        ellipse->ellipse = true;
        QTest::newRow("ellipse") << LayerPtr(ellipse) << QStringLiteral("楕円");
        auto named = Fill(0, 0, 1, 1, QStringLiteral("空"));
        named->ellipse = true;
        QTest::newRow("named fill") << LayerPtr(named) << QStringLiteral("空");

        const auto imageNamed = [](const QString& name) {
            auto image = Image(1, 1);
            image->name = name;
            return LayerPtr(image);
        };
        // Image names are cut after the last slash or backslash, or after the colon of a drive
        // like D:. A trailing separator leaves an empty name.
        QTest::newRow("image: Linux path")
            << imageNamed(QStringLiteral("/home/u/a.png")) << QStringLiteral("a.png");
        QTest::newRow("image: Windows path")
            << imageNamed(QStringLiteral("C:\\pics\\b.jpg")) << QStringLiteral("b.jpg");
        QTest::newRow("image: drive only")
            << imageNamed(QStringLiteral("D:c.bmp")) << QStringLiteral("c.bmp");
        QTest::newRow("image: bare name")
            << imageNamed(QStringLiteral("画像")) << QStringLiteral("画像");
        QTest::newRow("image: trailing separator")
            << imageNamed(QStringLiteral("/home/u/dir/")) << QString();
        // A typed name like half 1/2 is shown whole, unlike the path rows above; the rows fix both
        // outcomes.
        QTest::newRow("image: typed with a slash")
            << imageNamed(QStringLiteral("half 1/2")) << QStringLiteral("half 1/2");
    }
    void displayNames() {
        QFETCH(LayerPtr, layer);
        QFETCH(QString, expected);
        QCOMPARE(layer->GetDisplayName(), expected);
    }
};

VITRELLE_TEST(TestKLayer);
#include "tst_KLayer.moc"
