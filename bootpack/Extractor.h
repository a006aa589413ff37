#pragma once

#include "AnchorReader.h"
#include "Platform.h"

#include <optional>
#include <string>
#include <string_view>

namespace bootpack {

// One run of the launcher: finds the anchor near the end of its own file,
// extracts the two payload files into a folder under the temporary directory,
// starts the first, waits for it and removes what it extracted. A failure is
// reported once and leaves whatever was extracted in place.
class Extractor {
public:
    // Runs the job and returns the process exit status: the installer's on
    // success, `failureStatus` after a failure has been reported.
    int run();

    static constexpr int failureStatus = 1;
    static constexpr std::size_t transferSize = 1 << 20;

private:
    bool runJob(int& status);
    std::optional<FoundAnchor> locateAnchor(os::File& launcher);
    bool install(os::File& launcher, const os::Path& temp, const FoundAnchor& found, int& status);
    bool extract(os::File& launcher, os::Folder& folder, const os::Path& name,
                 const anchor::Payload& payload, bool executable);
    bool fail(std::u16string_view message);

    std::u16string caption_; // the title, once the anchor has been read
};

} // namespace bootpack
