#pragma once

// Marks the extent of a block in which the program itself changes controls:
// the counter is above 0 exactly while an anchor on it lives, also when the
// block is left by an exception, so change notifications can be ignored.
class CInternalUpdateAnchor {
public:
    explicit CInternalUpdateAnchor(int& counter) : counter(counter) { ++counter; }
    ~CInternalUpdateAnchor() { --counter; }
    CInternalUpdateAnchor(const CInternalUpdateAnchor&) = delete;
    CInternalUpdateAnchor& operator=(const CInternalUpdateAnchor&) = delete;

private:
    int& counter;
};
