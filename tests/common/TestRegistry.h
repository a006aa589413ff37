#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// Test classes register themselves by name so that one executable can hold a
// folder's tests while CTest still runs and reports each class on its own.
namespace testing {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

std::map<QString, TestFactory>& testRegistry();

struct TestRegistrar {
    TestRegistrar(const char* name, TestFactory factory) {
        testRegistry().emplace(QString::fromLatin1(name), std::move(factory));
    }
};

} // namespace testing

#define VITRELLE_TEST(Class)                                                                       \
    static const testing::TestRegistrar registrar_##Class(                                         \
        #Class, [] { return std::unique_ptr<QObject>(new Class); })
