#include "Extractor.h"

// The launcher takes no arguments: everything it needs is in its own file.
int main() {
    return bootpack::Extractor().run();
}
