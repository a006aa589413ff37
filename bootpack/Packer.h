#pragma once

#include <filesystem>
#include <string>

namespace bootpack {

// What goes into an installer file. Empty names take their defaults: a new
// folder name in GUID form and the payload files' own names.
struct PackRequest {
    std::filesystem::path launcher;
    std::filesystem::path file1; // the program the launcher starts
    std::filesystem::path file2;
    std::filesystem::path output;
    std::u16string title;
    std::u16string folder;
    std::u16string name1;
    std::u16string name2;
};

// Writes the launcher, both payload files and the anchor to the output file.
// Throws std::runtime_error, leaving no output, when the request cannot be met.
void pack(PackRequest request);

// A new folder name such as "{0F6E2C1A-93B4-4D21-8A7E-5C1D2B3A4F60}".
std::u16string newFolderName();

} // namespace bootpack
