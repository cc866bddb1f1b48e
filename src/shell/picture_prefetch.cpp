#include "shell/picture_prefetch.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include "assets/picture.h"
#include "assets/picturefile.h"
#include "shell/layout_pictures.h"

namespace {

struct Entry {
  LayoutPictureName what;
  LayoutPicturePlaces places;
  // Under the lock: claimed by the one thread that decodes it; once done,
  // the rest is written and read-only.
  bool claimed = false;
  bool done = false;
  bool ok = false;
  TPicture picture;
  std::vector<QString> tried;
  int64_t cpuNanoseconds = 0, pageFaults = 0;
  // The GUI thread's own.
  bool taken = false;
};

// The workers decode the entries in the order named. The GUI thread is one
// of the decoders once the layouts run: a picture it asks for that nobody
// has started it decodes itself, and while it waits for one being decoded
// it decodes the next one nobody has started. So one worker fewer than the
// machine has cores keeps every core busy without slowing down the
// creation of the windows meanwhile.
class Prefetch {
 public:
  explicit Prefetch(const std::vector<LayoutPictureName>& pictures) {
    for (const LayoutPictureName& p : pictures) {
      if (Find(p.name, p.strictPng) != nullptr) continue;
      auto e = std::make_unique<Entry>();
      e->what = p;
      e->places = PlacesOfLayoutPicture(p.name);
      entries_.push_back(std::move(e));
    }
    const int workers = std::min(QThread::idealThreadCount() - 1, static_cast<int>(entries_.size()));
    for (int i = 0; i < workers; ++i) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (...) {
        break;  // no thread: the GUI thread decodes them as they are asked for
      }
    }
  }

  ~Prefetch() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    for (std::thread& t : workers_) t.join();
  }

  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;

  bool Take(TPicture& target, const QString& name, bool strictPng) {
    Entry* e = Find(name, strictPng);
    if (e == nullptr) {
      use_.missed.push_back(name);
      return false;
    }
    const auto start = std::chrono::steady_clock::now();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!e->done) {
        Entry* next = e->claimed ? NextUnclaimed() : e;
        if (next == nullptr) {
          done_.wait(lock);
          continue;
        }
        next->claimed = true;
        lock.unlock();
        const bool logged = LogPictureLoadsOfThisThread(false);
        Decode(*next);
        LogPictureLoadsOfThisThread(logged);
        lock.lock();
      }
    }
    // The time the GUI thread spent on this picture; the decode's own cost
    // is counted once, at its first taking.
    PictureLoadLog& log = PictureLoads();
    if (log.on) {
      log.nanoseconds +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
      if (e->ok) {
        if (!e->taken) {
          log.cpuNanoseconds += e->cpuNanoseconds;
          log.pageFaults += e->pageFaults;
        }
        log.paths.insert(log.paths.end(), e->tried.begin(), e->tried.end());
      }
    }
    if (!e->ok) return false;  // loaded again by the caller, which fails and reports as ever
    e->taken = true;
    target = e->picture;
    use_.served.push_back(name);
    return true;
  }

  PicturePrefetchUse Use() const {
    PicturePrefetchUse use = use_;
    for (const auto& e : entries_)
      if (!e->taken) use.unused.push_back(e->what.name);
    return use;
  }

 private:
  Entry* Find(const QString& name, bool strictPng) const {
    for (const auto& e : entries_)
      if (e->what.strictPng == strictPng && e->what.name == name) return e.get();
    return nullptr;
  }

  // Under the lock.
  Entry* NextUnclaimed() const {
    for (const auto& e : entries_)
      if (!e->claimed) return e.get();
    return nullptr;
  }

  // Decodes a claimed entry, outside the lock, and publishes it.
  void Decode(Entry& e) {
    const int64_t cpu = ThisThreadCpuNanoseconds(), faults = ThisThreadPageFaults();
    TPicture picture;
    std::vector<QString> tried;
    bool ok = false;
    try {
      ok = LoadLayoutPictureFrom(picture, e.places, e.what.strictPng, &tried);
      // Its opacity is found here too, not at its first paint.
      if (ok) picture.FindOpacity();
    } catch (...) {
      ok = false;  // the caller's own load meets the same trouble and reports it
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      e.ok = ok;
      if (ok) e.picture = picture;
      e.tried = std::move(tried);
      e.cpuNanoseconds = ThisThreadCpuNanoseconds() - cpu;
      e.pageFaults = ThisThreadPageFaults() - faults;
      e.done = true;
    }
    done_.notify_all();
  }

  void Work() {
    // Signals are the GUI thread's to serve, and the log is its own.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    LogPictureLoadsOfThisThread(false);
    for (;;) {
      Entry* e = nullptr;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        e = NextUnclaimed();
        if (e == nullptr) return;
        e->claimed = true;
      }
      Decode(*e);
    }
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::thread> workers_;
  bool stop_ = false;  // under the lock
  std::mutex mutex_;
  std::condition_variable done_;
  PicturePrefetchUse use_;
};

std::unique_ptr<Prefetch>& Current() {
  static std::unique_ptr<Prefetch> current;
  return current;
}

}  // namespace

void StartPicturePrefetch(const std::vector<LayoutPictureName>& pictures) {
  Current().reset();
  Current() = std::make_unique<Prefetch>(pictures);
}

bool TakePrefetchedPicture(TPicture& target, const QString& name, bool strictPng) {
  return Current() != nullptr && Current()->Take(target, name, strictPng);
}

PicturePrefetchUse EndPicturePrefetch() {
  if (Current() == nullptr) return {};
  PicturePrefetchUse use = Current()->Use();
  Current().reset();
  return use;
}
