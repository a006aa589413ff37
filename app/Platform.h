#pragma once

// The operating-system services the window program needs beyond the core's,
// behind one header (Platform_posix.cpp for Linux).

namespace os {

// Routes the signals that end a session (SIGTERM, SIGHUP, SIGINT) into a
// pipe: their handler only writes the signal's number there, which is all a
// handler may safely do. Returns the pipe's reading end, or -1 when it cannot
// be made; once only per process.
int RouteTerminationSignals();
// The next signal waiting in that pipe; 0 when none is.
int TakeTerminationSignal();
// Gives the signals their default handling back and closes the pipe.
void RestoreTerminationSignals();

} // namespace os
