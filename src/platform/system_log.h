#pragma once
// Lines for the operator, in the system log (the journal and rsyslog both
// serve /dev/log), under the ident "brimvale": what went wrong at a kiosk
// nobody watches, and how each run began and ended. Read them with
// `journalctl -t brimvale` or in /var/log/syslog.
//
// A line never holds the program up: it is sent without waiting, and one
// the log cannot take at that moment is dropped.
#include <QString>

namespace platform {

enum class LogPriority {
  Error = 3,    // a report shown to the learner, a start that cannot go on
  Warning = 4,  // something kept the program from doing all it should
  Notice = 5,   // an end by a signal
  Info = 6,     // a start, a quit
};

// Safe from any thread; not from a signal handler.
void SystemLog(LogPriority priority, const QString& text);

// A line for a signal handler to send: SendPreparedSystemLogLine is
// async-signal-safe and sends the last line prepared (without a time: the
// log stamps it when it arrives).
void PrepareSystemLogLine(LogPriority priority, const QString& text);
void SendPreparedSystemLogLine();

// The line as it is sent to the log socket, at a given time (seconds since
// the epoch) and process id: "<PRI>Mmm dd hh:mm:ss brimvale[pid]: text",
// the text on one line.
QByteArray SystemLogLine(LogPriority priority, const QString& text, long long unixTime, long pid);

}  // namespace platform
