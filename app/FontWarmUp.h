#pragma once

#include <future>

// The first text of the main window waits for the system's font configuration,
// the list of fonts and the fallback fonts for Japanese, which together take
// about as long as the rest of start-up. They are loaded on other threads while
// the application connects to the display and builds its windows.
class CFontWarmUp {
public:
    // Starts loading the font configuration at once.
    CFontWarmUp();

    // Once the application exists: waits for the configuration, then lists the
    // fonts and finds those that draw Japanese on the application's thread
    // pool, which the application waits for when it goes. The main thread
    // waits for them at its first text.
    void ContinueWithApplication();

private:
    std::shared_future<void> configurationLoaded;
};
