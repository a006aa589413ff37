/*
 * Runs every test class registered through VITRELLE_TEST from one executable, one QTest::qExec
 * call per class. When the first argument names a registered class, that class alone runs;
 * otherwise all run in the map's name order.
 */
#include "common/TestRegistry.h"

#include <QTest>
#ifdef VITRELLE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <vector>

namespace testing {
// A function-local static is built on first call, so registrars running during other files' static
// initialisation find the map ready.
std::map<QString, TestFactory>& testRegistry() {
    static std::map<QString, TestFactory> registry;
    return registry;
}
} // namespace testing

// Usage: <executable> [TestClass] [Qt Test options...]
// Without a class name every registered class runs in turn.
int main(int argc, char** argv) {
    TestApplication app(argc, argv);
    auto& registry = testing::testRegistry();

    std::vector<char*> args(argv, argv + argc);
    std::vector<QString> classes;
    if (args.size() > 1 && registry.count(QString::fromLocal8Bit(args[1]))) {
        classes.push_back(QString::fromLocal8Bit(args[1]));
        // The class name is dropped so that Qt Test does not take it for a test function name.
        args.erase(args.begin() + 1);
    } else {
        for (const auto& entry : registry)
            classes.push_back(entry.first);
    }

    int failures = 0;
    for (const QString& name : classes) {
        std::unique_ptr<QObject> test = registry.at(name)();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
