/*
 * Turns the signals that end a session into bytes in a non-blocking pipe, so that an event loop
 * can read them outside the handler. RouteTerminationSignals sets up the pipe and the handlers,
 * TakeTerminationSignal reads one byte at a time, and RestoreTerminationSignals undoes both. They
 * share the file-scope pipe ends, where -1 means nothing is routed.
 */
#include "app/Platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace os {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};
int pipeEnds[2] = {-1, -1};

void Forward(int signal) {
    // The handler's write may change errno, and the code the signal interrupted may be reading it.
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

int RouteTerminationSignals() {
    if (pipeEnds[0] >= 0)
        return -1;
    // With O_NONBLOCK the handler's write never blocks when the pipe is full (the byte is dropped
    // instead). A read on an empty pipe returns at once, so TakeTerminationSignal gives 0.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = Forward;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
    return pipeEnds[0];
}

int TakeTerminationSignal() {
    char number = 0;
    return pipeEnds[0] >= 0 && ::read(pipeEnds[0], &number, 1) == 1 ? number : 0;
}

void RestoreTerminationSignals() {
    if (pipeEnds[0] < 0)
        return;
    for (int signal : endingSignals)
        std::signal(signal, SIG_DFL);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace os
