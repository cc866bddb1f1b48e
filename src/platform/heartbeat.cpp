#include "platform/heartbeat.h"

#include <QByteArray>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

void StartHeartbeat(QObject* owner) {
  const QByteArray path = qgetenv("BRIMVALE_HEARTBEAT_FILE");
  if (path.isEmpty() || owner == nullptr) return;
  // A failed touch (the file removed meanwhile) is not an error of ours:
  // the watchdog that asked for it then decides.
  const auto beat = [path] { utimensat(AT_FDCWD, path.constData(), nullptr, 0); };
  beat();
  auto* timer = new QTimer(owner);
  timer->setInterval(kHeartbeatIntervalMs);
  QObject::connect(timer, &QTimer::timeout, owner, beat);
  timer->start();
}

}  // namespace platform
