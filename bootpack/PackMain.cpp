/*
 * Command-line front end of the packer: parses options and four positional paths into a
 * PackRequest and hands it to pack. An option's value is the next argument, converted from UTF-8
 * to UTF-16, and a repeated option keeps its last value. Usage errors exit with 2, errors thrown
 * by pack exit with 1, and success or help exit with 0.
 */
#include "Packer.h"
#include "Utf.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* usage =
    R"(Usage: bootpack-pack --title TEXT [options] LAUNCHER FILE1 FILE2 OUTPUT

Makes an installer file: a copy of the launcher LAUNCHER (the bootpack
program) followed by FILE1 and FILE2 and the anchor that describes them.
When OUTPUT runs, it extracts both files into a new folder under the temporary
directory, starts FILE1 there without arguments, waits for it to end and
removes the folder again. FILE1 is typically the installer program and FILE2
the package it installs. Each file keeps its last-modification time.

Options:
  --title TEXT    caption of the messages the launcher shows (required)
  --folder NAME   name of the extraction folder; by default a new GUID in
                  braces, so that runs of different installers never meet
  --name1 NAME    name under which FILE1 is extracted (default: its own name)
  --name2 NAME    name under which FILE2 is extracted (default: its own name)
  -h, --help      show this text

Names must be plain file names: not empty, without '/', '\', ':' or control
characters, and not ending in '.' or ' '.

The launcher only looks for the anchor in the last 128 KiB of its file, so a
signature appended later must leave the anchor inside that window.
)";

int fail(const std::string& message) {
    std::fprintf(stderr, "bootpack-pack: %s\nTry 'bootpack-pack --help'.\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bootpack::PackRequest request;
    // Maps each option to the request field it fills, so a new option needs one entry here and a
    // line in the usage text.
    const std::map<std::string_view, std::u16string*> options = {{"--title", &request.title},
                                                                 {"--folder", &request.folder},
                                                                 {"--name1", &request.name1},
                                                                 {"--name2", &request.name2}};
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help ends parsing wherever it appears, even if later arguments are invalid.
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        auto option = options.find(arg);
        if (option != options.end()) {
            // Steps onto the value; an option given as the last argument has none.
            if (++i == argc)
                return fail("option " + std::string(arg) + " needs a value");
            *option->second = bootpack::utf16FromUtf8(argv[i]);
        } else if (arg.starts_with("-") && arg.size() > 1) {
            return fail("unknown option " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    // Positional order is fixed: launcher, first payload, second payload, output.
    if (files.size() != 4)
        return fail("expected LAUNCHER FILE1 FILE2 OUTPUT");
    // Checked here for a usage message with exit status 2; the packer refuses it too, but by
    // throwing.
    if (request.title.empty())
        return fail("--title is required");
    request.launcher = files[0];
    request.file1 = files[1];
    request.file2 = files[2];
    request.output = files[3];

    try {
        bootpack::pack(std::move(request));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bootpack-pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
