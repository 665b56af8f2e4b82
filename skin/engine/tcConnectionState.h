#pragma once

// The state of the link to the processor, as the main window drives it and the skin shows it
// (controls that need the processor act only while it is OnLine). The numbers are those the
// skin's groups and stored screenshots have always seen.
enum class tcConnectionState : int {
    Idle = 0,       // never tried since start-up
    Connecting = 1, // the socket is being opened
    Pending = 2,    // connected, the login is waiting for its answer
    OnLine = 3,     // logged in
    OffLine = 4,    // closed, refused or given up; the link may be trying again
};
