/*
 * Tests the settings sheet's pages by what they write to an INI file. Kit may first write INI text
 * into a temporary directory, then loads CAppSettings through a CSettingsStore on that file. It
 * builds the sheet with a fake prompt, a Window whose probe child records layout broadcasts, and a
 * fake colour chooser that answers from a queue. Tests change page controls, accept or reject the
 * sheet, and compare the file, the store, the broadcasts and the loaded settings with what is
 * expected.
 */
#include "common/FakePrompt.h"
#include "common/TestRegistry.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "panes/EditSettingDialog.h"
#include "panes/PerformanceSettingDialog.h"
#include "panes/SettingDialog.h"
#include "panes/SettingsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;

namespace {

// A main window that counts the layout broadcasts its windows receive.
class Window : public QWidget {
public:
    // The probe is a child of the window, and it is the probe that records the broadcasts.
    Window() { child = new Probe(this); }
    struct Probe : QWidget {
        using QWidget::QWidget;
        // Only events carrying a LayoutChangedMessage payload are recorded, as their fromSettings
        // value. Every event still goes on to QWidget::event.
        bool event(QEvent* event) override {
            if (const auto* layout = PayloadOf<LayoutChangedMessage>(event))
                told << qintptr(layout->fromSettings);
            return QWidget::event(event);
        }
        QList<qintptr> told;
    };
    Probe* child;
};

// The settings file, the values loaded from it and a sheet over them.
struct Kit {
    // dir is declared before path, so the path is built inside a temporary directory that already
    // exists.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    // store is declared before settings because settings is built from *store; the reverse order
    // would hand it a dangling reference.
    std::unique_ptr<CSettingsStore> store;
    std::unique_ptr<CAppSettings> settings;
    FakePrompt prompt;
    Window window;
    QList<uint32_t> chosenColors; // what the fake chooser picks, in turn
    CustomColors customSeen{};
    int chooserCalls = 0;

    explicit Kit(const QString& ini = {}) {
        // With no INI text, no file is written and the store opens a path that does not exist yet.
        if (!ini.isEmpty()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(ini.toUtf8());
        }
        store = std::make_unique<CSettingsStore>(path);
        settings = std::make_unique<CAppSettings>(*store);
        settings->Load();
    }

    std::unique_ptr<CSettingsSheet> Sheet() {
        return std::make_unique<CSettingsSheet>(
            *settings, prompt, &window,
            [this](QWidget*, uint32_t, CustomColors& custom) -> std::optional<uint32_t> {
                ++chooserCalls;
                customSeen = custom;
                custom[0] = 0x00123456; // the user edits a custom colour
                if (chosenColors.isEmpty())
                    return std::nullopt;
                return chosenColors.takeFirst();
            });
    }

    // The keys now in the file, as "key=value".
    QStringList Written() {
        // Sync first, so that a separate QSettings reading the same file sees every pending write.
        store->Sync();
        QSettings raw(path, QSettings::IniFormat);
        QStringList lines;
        for (const QString& key : raw.allKeys())
            lines << key + u'=' + raw.value(key).toString();
        // Sorted, so comparisons do not depend on the order allKeys returns.
        lines.sort();
        return lines;
    }
};

} // namespace

class TestSettingsPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A pattern change writes all six pattern keys and sends one broadcast. Opening the chooser
    // writes CustomColors even when it is cancelled. Layout, zoom and language changes are written
    // without a broadcast.
    void displayPageWrites_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<int>("broadcasts");
        // Each line is built with FormatCheckerPattern, the same form the sheet stores.
        const QStringList factory = [] {
            QStringList keys;
            for (int i = 0; i < 6; ++i)
                keys << QStringLiteral("Settings/CheckerPatternColor%1=%2")
                            .arg(i + 1)
                            .arg(FormatCheckerPattern(FactoryCheckerPatterns()[size_t(i)]));
            return keys;
        }();
        QTest::newRow("nothing changed")
            << "none"
            << QStringList{"Settings/DefaultZoom=100%", "Settings/PropertyRight=0",
                           "Settings/UiLanguage=0"}
            << 0;
        QTest::newRow("panes right, zoom 200%")
            << "layout"
            << QStringList{"Settings/DefaultZoom=200%", "Settings/PropertyRight=1",
                           "Settings/UiLanguage=0"}
            << 0;
        // The language is read at the next start: nothing is told to the windows.
        QTest::newRow("English chosen")
            << "language"
            << QStringList{"Settings/DefaultZoom=100%", "Settings/PropertyRight=0",
                           "Settings/UiLanguage=1"}
            << 0;
        QStringList renamed = factory;
        // A stored pattern is two eight-digit hex colours followed by its name; here only the name
        // of the third pattern changes.
        renamed[2] = QStringLiteral("Settings/CheckerPatternColor3=0040404000363636暗い");
        QTest::newRow("a pattern renamed only")
            << "rename"
            << (renamed + QStringList{"Settings/DefaultZoom=100%", "Settings/PropertyRight=0",
                                      "Settings/UiLanguage=0"})
            << 1;
        QStringList recoloured = factory;
        // The chooser's 0xff0000 replaces the first colour of the first pattern as 00ff0000, and
        // its second colour stays as it was.
        recoloured[0] = QStringLiteral("Settings/CheckerPatternColor1=00ff000000ebebeb明");
        QTest::newRow("a colour chosen")
            << "colour"
            << (recoloured + QStringList{"Settings/CustomColors=", "Settings/DefaultZoom=100%",
                                         "Settings/PropertyRight=0", "Settings/UiLanguage=0"})
            << 1;
        QTest::newRow("chooser cancelled")
            << "cancelled"
            << QStringList{"Settings/CustomColors=", "Settings/DefaultZoom=100%",
                           "Settings/PropertyRight=0", "Settings/UiLanguage=0"}
            << 0;
    }

    void displayPageWrites() {
        QFETCH(QString, action);
        QFETCH(QStringList, written);
        QFETCH(int, broadcasts);
        Kit kit;
        auto sheet = kit.Sheet();
        CSettingDialog& page = *sheet->DisplayPage();
        if (action == u"layout") {
            page.PropertyRightButton()->setChecked(true);
            // Index 4 of the zoom list is the 200% entry.
            page.ZoomList()->setCurrentIndex(4);
        } else if (action == u"language") {
            // The entry is found by its data, and that data value is what UiLanguage stores.
            page.LanguageList()->setCurrentIndex(page.LanguageList()->findData(1));
        } else if (action == u"rename") {
            page.NameEdit(2)->setText(QStringLiteral("暗い"));
        } else if (action == u"colour") {
            kit.chosenColors << 0xff0000; // blue as 0x00BBGGRR
            page.ChooseColor(0, 1);
        } else if (action == u"cancelled") {
            page.ChooseColor(0, 2);
        }
        sheet->accept();
        QStringList seen = kit.Written();
        // The custom colours are bytes; their presence is what matters here.
        for (QString& line : seen) {
            if (line.startsWith(QStringLiteral("Settings/CustomColors=")))
                line = QStringLiteral("Settings/CustomColors=");
        }
        QCOMPARE(seen, written);
        QCOMPARE(kit.window.child->told.size(), broadcasts);
        // The broadcast's fromSettings value is 1.
        if (broadcasts)
            QCOMPARE(kit.window.child->told.first(), qintptr(1));
        // After accept, the loaded settings hold exactly the page's working copy of the patterns.
        QCOMPARE(kit.settings->checkerPatterns, page.WorkingPatterns());
    }

    void storedPatternForm() {
        Kit kit;
        auto sheet = kit.Sheet();
        // Names go into the first and sixth patterns, which are then read back as key 1 and key 6.
        sheet->DisplayPage()->NameEdit(0)->setText(QStringLiteral("明"));
        sheet->DisplayPage()->NameEdit(5)->setText(QStringLiteral("海"));
        sheet->accept();
        QCOMPARE(kit.store->ReadString(sectionSettings, "CheckerPatternColor1"),
                 QStringLiteral("00f5f5f500ebebeb明"));
        QCOMPARE(kit.store->ReadString(sectionSettings, "CheckerPatternColor6"),
                 QStringLiteral("00b98c5b00b48756海"));
    }

    void resetThenCancelWritesNothing() {
        // The file gives the second pattern a custom name, which Load puts into
        // checkerPatterns[1].
        Kit kit(QStringLiteral("[Settings]\nCheckerPatternColor2=0000ff000000ff00緑緑\n"));
        QCOMPARE(kit.settings->checkerPatterns[1].name, QStringLiteral("緑緑"));
        const QStringList before = kit.Written();
        {
            auto sheet = kit.Sheet();
            // The queued Yes answers the confirmation that ResetPatterns asks for.
            kit.prompt.answers.push_back(CUserPrompt::AnswerYes);
            sheet->DisplayPage()->ResetPatterns();
            QCOMPARE(sheet->DisplayPage()->WorkingPatterns(), FactoryCheckerPatterns());
            // After a reset, the second pattern's name field shows its factory name.
            QCOMPARE(sheet->DisplayPage()->NameEdit(1)->text(), QStringLiteral("中"));
            // The sheet is destroyed at the end of this block, before the file is read again.
            sheet->reject();
        }
        QCOMPARE(kit.Written(), before);
        QCOMPARE(kit.settings->checkerPatterns[1].name, QStringLiteral("緑緑"));
        QCOMPARE(kit.prompt.messages,
                 QStringList{QStringLiteral("市松模様の色の設定をすべて出荷時設定に戻しますか？")});

        // Answering No keeps the working copy; Yes and OK store the factory patterns.
        auto sheet = kit.Sheet();
        // No leaves the working copy as loaded, so the custom name is still shown.
        kit.prompt.answers.push_back(CUserPrompt::AnswerNo);
        sheet->DisplayPage()->ResetPatterns();
        QCOMPARE(sheet->DisplayPage()->NameEdit(1)->text(), QStringLiteral("緑緑"));
        kit.prompt.answers.push_back(CUserPrompt::AnswerYes);
        sheet->DisplayPage()->ResetPatterns();
        sheet->accept();
        QCOMPARE(kit.settings->checkerPatterns, FactoryCheckerPatterns());
        QCOMPARE(kit.store->ReadString(sectionSettings, "CheckerPatternColor2"),
                 FormatCheckerPattern(FactoryCheckerPatterns()[1]));
    }

    // The 64 bytes are read as colours of four bytes each, lowest byte first, so byte 0 sets the
    // first colour to 0xaa and byte 4 sets the second. With any other length, the stored bytes are
    // not used and the chooser's first colour is 0xffffff.
    void customColorsKept_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<uint>("firstSeen");
        QByteArray colors(64, '\0');
        colors[4] = char(0x11); // the second colour: red 0x11
        colors[0] = char(0xaa);
        QTest::newRow("64 bytes") << colors << 0xaau;
        QTest::newRow("wrong length") << QByteArray(63, '\x7f') << 0xffffffu;
    }

    void customColorsKept() {
        QFETCH(QByteArray, stored);
        QFETCH(uint, firstSeen);
        Kit kit;
        // The bytes are written before the sheet is built, so the chooser sees them.
        kit.store->WriteBinary(sectionSettings, "CustomColors", stored);
        auto sheet = kit.Sheet();
        sheet->DisplayPage()->ChooseColor(3, 1);
        QCOMPARE(kit.chooserCalls, 1);
        QCOMPARE(kit.customSeen[0], uint32_t(firstSeen));
        // The chooser's edit to the first colour is saved right away as 64 bytes, before the sheet
        // is closed.
        const QByteArray written = kit.store->ReadBinary(sectionSettings, "CustomColors");
        QCOMPARE(written.size(), 64);
        QCOMPARE(CustomColorsFromBytes(written)[0], 0x00123456u);
        sheet->reject(); // kept even when the sheet is cancelled
        QCOMPARE(kit.store->ReadBinary(sectionSettings, "CustomColors"), written);
    }

    void editPageAppliesAtOnce() {
        Kit kit;
        auto sheet = kit.Sheet();
        CEditSettingDialog& page = *sheet->EditPage();
        // The edit page is never shown here, so it must be set up before its buttons are read.
        page.EnsureInitialized();
        QVERIFY(page.SelectedButton()->isChecked());
        page.FrontMostButton()->setChecked(true);
        sheet->accept();
        QVERIFY(!kit.settings->hitInteriorOnSel);
        // The default of -1 tells a missing key apart from a stored 0.
        QCOMPARE(kit.store->ReadInt(sectionSettings, "HitInteriorOnSel", -1), 0);
    }

    // None of these keys is written when the sheet is accepted without those pages ever being
    // shown.
    void pagesNotShownSaveNothing() {
        Kit kit;
        auto sheet = kit.Sheet();
        sheet->accept();
        QVERIFY(!kit.store->Contains(sectionSettings, "HitInteriorOnSel"));
        QVERIFY(!kit.store->Contains(sectionSettings, "PixelsRealTime2"));
        QVERIFY(!kit.store->Contains(sectionSettings, "UseLowRes"));
    }

    // A field emptied or a checked measure-again box stores -1. A stored -1 shows as an empty
    // field with the box checked. Typed letters are refused, so "4x0y" leaves "40". A number past
    // 32 bits stops at 2147483647.
    void performancePage_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<bool>("shownChecked");
        QTest::addColumn<QString>("typed"); // "-" leaves the field as shown
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("lowRes");
        QTest::addColumn<int>("pixels");
        QTest::newRow("unchanged") << "PixelsRealTime2=500000"
                                   << "500000" << false << "-" << false << true << 500000;
        QTest::newRow("typed") << "PixelsRealTime2=500000"
                               << "500000" << false << "123" << false << false << 123;
        QTest::newRow("measure again") << "PixelsRealTime2=500000"
                                       << "500000" << false << "77" << true << true << -1;
        QTest::newRow("emptied") << "PixelsRealTime2=500000"
                                 << "500000" << false << "" << false << true << -1;
        QTest::newRow("never measured") << "PixelsRealTime2=-1"
                                        << "" << true << "-" << true << true << -1;
        QTest::newRow("letters refused") << "PixelsRealTime2=40"
                                         << "40" << false << "4x0y" << false << true << 40;
        QTest::newRow("beyond 32 bits stops at the largest")
            << "PixelsRealTime2=40"
            << "40" << false << "99999999999" << false << true << 2147483647;
    }

    void performancePage() {
        QFETCH(QString, ini);
        QFETCH(QString, shownText);
        QFETCH(bool, shownChecked);
        QFETCH(QString, typed);
        QFETCH(bool, check);
        QFETCH(bool, lowRes);
        QFETCH(int, pixels);
        Kit kit(QStringLiteral("[Settings]\n") + ini + QStringLiteral("\n"));
        // A value that no row writes, so a change to it after accept would show.
        kit.settings->pixelsRealTime = 4242; // as loaded at start
        auto sheet = kit.Sheet();
        // The sheet is shown and the third tab is selected, so the performance page is displayed
        // and, unlike unshown pages, saves on accept.
        sheet->show();
        sheet->Tabs()->setCurrentIndex(2);
        CPerformanceSettingDialog& page = *sheet->PerformancePage();
        QCOMPARE(page.PixelsEdit()->text(), shownText);
        QCOMPARE(page.MeasureAgainBox()->isChecked(), shownChecked);
        QVERIFY(page.LowResButton()->isChecked());
        if (typed != u"-") {
            // The field is cleared so the typed keys replace the loaded text rather than add to
            // it.
            page.PixelsEdit()->clear();
            QTest::keyClicks(page.PixelsEdit(), typed);
        }
        page.MeasureAgainBox()->setChecked(check);
        (lowRes ? page.LowResButton() : page.DeferredButton())->setChecked(true);
        sheet->accept();
        // -99 is a default that no row stores, so a missing key would fail this check.
        QCOMPARE(kit.store->ReadInt(sectionSettings, "PixelsRealTime2", -99), pixels);
        QCOMPARE(kit.store->ReadInt(sectionSettings, "UseLowRes", -99), lowRes ? 1 : 0);
        // The running program keeps what it loaded until the next start.
        QCOMPARE(kit.settings->pixelsRealTime, 4242);
        QVERIFY(kit.settings->useLowRes);
    }
};

VITRELLE_TEST(TestSettingsPages);
#include "tst_SettingsPages.moc"
