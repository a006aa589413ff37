// Holds a temporary store open in a second process for the store tests: prints
// the store's folder, adds one picture file, then waits until stdin closes or
// the process is killed. With "clean" it instead cleans stale stores over and
// over until stdin closes, racing with stores being made.
#include "imaging/TempStore.h"

#include <QFile>

#include <atomic>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

void WaitForEndOfInput() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

int HoldStore() {
    CTempStore store;
    if (!store.CreateStore())
        return 1;
    QFile picture(*store.FullPath(*store.NewFileName()));
    if (!picture.open(QIODevice::WriteOnly))
        return 1;
    picture.close();
    std::cout << store.GetIdentity()->folder.toStdString() << std::endl;
    WaitForEndOfInput();
    return 0;
}

int CleanUntilEndOfInput() {
    std::atomic<bool> done = false;
    std::thread watcher([&] {
        WaitForEndOfInput();
        done = true;
    });
    std::cout << "cleaning" << std::endl;
    while (!done)
        CTempStore::CleanStaleStores();
    watcher.join();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "clean") == 0)
        return CleanUntilEndOfInput();
    return HoldStore();
}
