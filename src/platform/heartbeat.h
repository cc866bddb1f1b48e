#pragma once
// The trainer's sign of life for the kiosk session's watchdog.
class QObject;

namespace platform {

// When the session names a heartbeat file (BRIMVALE_HEARTBEAT_FILE), its
// modification time is set to now at once and then every
// kHeartbeatIntervalMs by a timer of the calling thread's event loop. Call
// it from the GUI thread: a beat then proves that the loop turns, also
// inside modal loops (reports, dialogs, waits for other programs), and
// stops when the loop hangs or the process is stopped. The file is never
// created or written, only touched; the timer lives as long as owner.
void StartHeartbeat(QObject* owner);

constexpr int kHeartbeatIntervalMs = 2000;

}  // namespace platform
