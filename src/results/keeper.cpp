/*
 * Hands each ended ticket to a worker thread that writes its system-log line and stores it through
 * a ResultsWriter, so Keep never waits for the disk. Keep stamps the seat and version and queues
 * the ticket under mutex_. Run swaps the whole queue out, drops the lock while it logs and stores,
 * and keeps tickets refused by a database lock to retry every retryMs_. busy_ and the drained_
 * condition let Drain wait for a batch in progress. The destructor sets stop_ and joins, and the
 * worker's last pass gives up tickets that are still locked out. When no worker could start, Keep
 * only logs.
 */
#include "results/keeper.h"

#include <unistd.h>
#include <chrono>
#include <system_error>

#include "platform/system_log.h"
#include "results/log_line.h"
#include "results/results_db.h"

namespace results {

QString SeatName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps the zeroed last byte as a terminator, even for a
  // cut name; a failure or an empty name gives "localhost".
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return QStringLiteral("localhost");
  return QString::fromLocal8Bit(name);
}

ResultsKeeper::ResultsKeeper(QString databasePath, QString seat, QString version, int retryMs)
    : path_(std::move(databasePath)), seat_(std::move(seat)), version_(std::move(version)), retryMs_(retryMs) {
  // With no path no worker starts, and Keep returns at once, so nothing is logged or stored.
  if (path_.isEmpty()) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Under a task limit the program runs on without its worker: the
    // tickets still reach the log, and nothing waits on the database.
    platform::SystemLog(platform::LogPriority::Warning,
                        QStringLiteral("no thread could be started for the results database: tickets are only "
                                       "logged, not stored"));
  }
}

ResultsKeeper::~ResultsKeeper() {
  // No worker (empty path, or the start failed): nothing to stop.
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // stop_ is set under the mutex so the worker cannot miss it between testing its wait predicate
    // and going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ResultsKeeper::Keep(TicketRecord ticket) {
  if (path_.isEmpty()) return;
  // These overwrite whatever seat and version the caller put in the ticket.
  ticket.seat = seat_;
  ticket.version = version_;
  if (!thread_.joinable()) {
    platform::SystemLog(platform::LogPriority::Info, ResultLogText(ticket));
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(ticket));
  }
  wake_.notify_all();
}

void ResultsKeeper::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue alone is not enough: the worker may have swapped a batch out and still be
  // writing it, and busy_ covers that span.
  drained_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ResultsKeeper::Run() {
  ResultsWriter writer(path_);
  std::deque<TicketRecord> waiting;  // logged, not stored yet: the database was locked
  QString lastProblem;
  const auto more = [this] { return stop_ || !queue_.empty(); };
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // While tickets are held back by a lock, the wait is timed so they are retried every retryMs_
    // even with no new ticket.
    if (waiting.empty())
      wake_.wait(lock, more);
    else
      wake_.wait_for(lock, std::chrono::milliseconds(retryMs_), more);
    const bool stopping = stop_;
    std::deque<TicketRecord> fresh;
    // Swapping takes the whole batch and leaves queue_ empty, so Keep can refill it while the lock
    // is released.
    fresh.swap(queue_);
    busy_ = true;
    lock.unlock();
    for (TicketRecord& t : fresh) {
      // Each ticket is logged once, when it arrives; a retry does not log it again.
      platform::SystemLog(platform::LogPriority::Info, ResultLogText(t));
      waiting.push_back(std::move(t));
    }
    while (!waiting.empty()) {
      const ResultsWriter::Outcome outcome = writer.Store(waiting.front());
      // One line per trouble, not one per ticket.
      if (!outcome.problem.isEmpty() && outcome.problem != lastProblem)
        platform::SystemLog(platform::LogPriority::Warning, outcome.problem);
      // A store without a problem resets lastProblem, so a trouble that comes back after a success
      // is logged again.
      lastProblem = outcome.problem;
      // A locked store stops the pass at the front ticket, which keeps the storing order; the rest
      // wait for the next timeout or ticket.
      if (outcome.locked) break;
      waiting.pop_front();  // stored, or never to be
    }
    if (stopping && !waiting.empty()) {
      platform::SystemLog(platform::LogPriority::Warning,
                          QStringLiteral("%1 ticket(s) not stored: the results database stayed locked (their log "
                                         "lines were sent)")
                              .arg(waiting.size()));
      waiting.clear();
    }
    lock.lock();
    busy_ = false;
    drained_.notify_all();
    // Tickets queued after stopping was read keep the loop going: stop_ makes the wait return at
    // once, and one more pass takes them.
    if (stopping && queue_.empty()) return;
  }
}

}  // namespace results
