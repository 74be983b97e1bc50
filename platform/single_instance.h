// The single-instance lock: one running copy of the game per installation.
//
// The name of an installation (built from the program's path by the GUI
// library) is taken as an abstract-namespace UNIX socket. Binding it is the
// test and the take in one step, so two copies started at the same moment
// cannot both win. The holder listens on it; a later copy connects and asks
// it to come forward, then ends. The request is served on the holder's
// message pumps: its shown windows are restored when minimised and raised
// (a window that does not exist yet is raised as soon as it appears).
#pragma once

// Takes the name. Returns a handle above 0 when this process now holds it,
// 0 when a process (this one included) already holds it, and -1 when the
// name is unusable (empty or longer than 107 bytes) or no socket can be had.
int TakeInstanceName(const char* name);
// Gives the name up; nothing for a handle that is not held.
void ReleaseInstanceName(int handle);
// Asks the holder of the name to bring its windows forward. True when the
// request was delivered; it waits a moment for a holder that has taken the
// name but is not listening yet.
bool AskInstanceToRaise(const char* name);

// How many requests this process has served, and how many of them have
// raised a window (tests look at these).
int InstanceRaiseRequests();
int InstanceRaisedWindows();
