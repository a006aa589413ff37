/*
 * Checks how a stored language choice and the locale environment resolve to a UI language, and
 * that installing English replaces the program's Japanese texts. The resolve rows set the four
 * locale variables through ScopedLocaleEnvironment, which puts the process's earlier values back
 * when the row ends, so no row sees another row's environment. installsEnglish installs
 * translators on the application object and a scope guard removes and deletes them again when the
 * test leaves, even after a failed comparison.
 */
#include "common/TestRegistry.h"

#include "imaging/UiLanguage.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

#include <array>
#include <optional>

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry UiLanguage values in a data table.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// The constructor's list entries and the saved slots use these indices, so index 0 of a row is
// LANGUAGE and index 3 is LANG.
constexpr std::array<const char*, 4> localeVariables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for one case and puts the test's own back after it.
class ScopedLocaleEnvironment {
public:
    // An entry missing from values counts as empty, because QStringList::value returns an empty
    // string past the end; a row's QStringList{} therefore unsets all four variables. A variable
    // can be set or unset here but never set to an empty string.
    explicit ScopedLocaleEnvironment(const QStringList& values) {
        for (size_t i = 0; i < localeVariables.size(); ++i) {
            // Records the earlier value before it is overwritten; an unset variable leaves its
            // slot empty, so the destructor unsets it instead of setting it to an empty value.
            if (qEnvironmentVariableIsSet(localeVariables[i]))
                saved[i] = qgetenv(localeVariables[i]);
            const QString value = values.value(qsizetype(i));
            if (value.isEmpty())
                qunsetenv(localeVariables[i]);
            else
                qputenv(localeVariables[i], value.toUtf8());
        }
    }
    ~ScopedLocaleEnvironment() {
        for (size_t i = 0; i < localeVariables.size(); ++i) {
            if (saved[i])
                qputenv(localeVariables[i], *saved[i]);
            else
                qunsetenv(localeVariables[i]);
        }
    }
    // Copying is disabled because each copy's destructor would restore the same variables again,
    // possibly after a later scope has changed them.
    ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
    ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;

private:
    // One slot per entry of localeVariables; nullopt means the variable was unset when the scope
    // began.
    std::array<std::optional<QByteArray>, 4> saved;
};

} // namespace

class TestUiLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The environment counts only when the user chose to follow the system.
    void resolve_data() {
        // The stored value is a raw int so rows can also pass values outside the enum, such as 7.
        QTest::addColumn<int>("stored");
        // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; empty: not set.
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<UiLanguage>("expected");
        const QStringList english{{}, {}, {}, QStringLiteral("en_US.UTF-8")};
        const QStringList japanese{{}, {}, {}, QStringLiteral("ja_JP.UTF-8")};
        // In these rows, stored 0 and 1 fix the result whatever the environment says; only the
        // rows with stored 2 depend on the locale variables.
        QTest::newRow("nothing stored, English system") << 0 << english << UiLanguage::Japanese;
        QTest::newRow("Japanese chosen, English system") << 0 << english << UiLanguage::Japanese;
        QTest::newRow("English chosen, Japanese system") << 1 << japanese << UiLanguage::English;
        QTest::newRow("system: English") << 2 << english << UiLanguage::English;
        QTest::newRow("system: Japanese") << 2 << japanese << UiLanguage::Japanese;
        QTest::newRow("system: nothing set") << 2 << QStringList{} << UiLanguage::Japanese;
        QTest::newRow("system: C locale is English")
            << 2 << QStringList{{}, {}, {}, QStringLiteral("C")} << UiLanguage::English;
        // LANGUAGE is a colon-separated list; this row expects its first entry to decide, even
        // though LANG names English.
        QTest::newRow("system: LANGUAGE's first entry wins")
            << 2 << QStringList{QStringLiteral("ja:en"), {}, {}, QStringLiteral("en_GB.UTF-8")}
            << UiLanguage::Japanese;
        QTest::newRow("system: LC_ALL before LANG")
            << 2
            << QStringList{{}, QStringLiteral("en_US.UTF-8"), {}, QStringLiteral("ja_JP.UTF-8")}
            << UiLanguage::English;
        QTest::newRow("system: LC_MESSAGES before LANG")
            << 2
            << QStringList{{}, {}, QStringLiteral("ja_JP.UTF-8"), QStringLiteral("de_DE.UTF-8")}
            << UiLanguage::Japanese;
        QTest::newRow("unknown stored value is Japanese") << 7 << english << UiLanguage::Japanese;
    }
    void resolve() {
        QFETCH(int, stored);
        QFETCH(QStringList, environment);
        QFETCH(UiLanguage, expected);
        // Held in a named local so the environment stays set through the comparison and is
        // restored when the row returns.
        const ScopedLocaleEnvironment scoped(environment);
        QCOMPARE(ResolveUiLanguage(UiLanguageFromStored(stored)), expected);
    }

    // The English texts are built into the program and replace the Japanese ones.
    void installsEnglish() {
        // The other classes of this program run in Japanese after this one.
        const auto removeEnglish = qScopeGuard([] {
            // The guard finds translators among the application object's children and removes each
            // from the application before deleting it.
            for (QTranslator* translator :
                 QCoreApplication::instance()->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        });
        // With no translator installed yet, the source text comes back unchanged, which shows that
        // the English result below comes from the install.
        QCOMPARE(QCoreApplication::translate("Command", "上書き保存(&S)"),
                 QStringLiteral("上書き保存(&S)"));
        // InstallUiLanguage is expected to return the language it applied, here English.
        QCOMPARE(InstallUiLanguage(*QCoreApplication::instance(), UiLanguage::English),
                 UiLanguage::English);
        QCOMPARE(QCoreApplication::translate("Command", "上書き保存(&S)"), QStringLiteral("&Save"));
        // A second context shows that the install covers more than one translation context.
        QCOMPARE(QCoreApplication::translate("FileErrors", "%1 が見つかりませんでした。"),
                 QStringLiteral("%1 was not found."));
    }
};

VITRELLE_TEST(TestUiLanguage);
#include "tst_UiLanguage.moc"
