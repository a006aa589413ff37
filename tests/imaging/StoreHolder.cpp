// Holds a temporary store open in a second process for the store tests: prints
// the store's folder, adds one picture file, then waits until stdin closes or
// the process is killed.
#include "imaging/TempStore.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    CTempStore store;
    if (!store.CreateStore())
        return 1;
    QFile picture(*store.FullPath(*store.NewFileName()));
    if (!picture.open(QIODevice::WriteOnly))
        return 1;
    picture.close();
    std::cout << store.GetIdentity()->folder.toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
