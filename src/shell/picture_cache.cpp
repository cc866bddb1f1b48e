#include "shell/picture_cache.h"

#include <sys/stat.h>

#include <QThread>
#include <algorithm>
#include <csignal>

#include "assets/picture.h"
#include "assets/picturefile.h"
#include "assets/pinned_files.h"
#include "shell/layout_pictures.h"

namespace {

// What says a file is the one that was read: which file it is, its size,
// and when it was last written or had its attributes changed.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};

  static FileStamp Of(const QString& path) {
    FileStamp s;
    if (path.isEmpty()) return s;
    struct stat st {};
    if (!pinned::Stat(path, &st)) return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
  }

  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
  }
};

int64_t NanosecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

struct PictureCache::Entry {
  // Spent: handed over as failed or changed; holds nothing until asked for
  // again.
  enum class State { Queued, Decoding, Done, Spent };
  LayoutPictureName what;
  bool kept = false;
  LayoutPicturePlaces places;
  // Under the lock until Done; then read-only until Spent.
  State state = State::Queued;
  std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();
  bool needed = false;  // a hand-over waits for it: no settling
  bool taken = false;
  bool ok = false;
  TPicture picture;
  FileStamp dense, plain;  // read before the decode
  std::vector<QString> tried;
  int64_t cpuNanoseconds = 0, pageFaults = 0;
  bool charged = false;  // its decode's cost is in the log
};

PictureCache::Options PictureCache::ForStartup() {
  // The GUI thread decodes too while it waits, so one worker fewer than
  // the machine has cores keeps every core busy without slowing down the
  // creation of the windows meanwhile.
  return {.workers = std::max(0, QThread::idealThreadCount() - 1), .settle = {}, .takerDecodes = true};
}

PictureCache::Options PictureCache::ForNextQuestion() {
  // The question that asked for the next one's pictures is still being
  // painted and sent to the screen; on two cores a decode beside them makes
  // that change come a frame late.
  return {.workers = 1, .settle = std::chrono::milliseconds(50), .takerDecodes = false};
}

PictureCache::PictureCache(Options options) : options_(options) {}

PictureCache::~PictureCache() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void PictureCache::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) Want({});
}

PictureCache::EntryPtr PictureCache::Find(const LayoutPictureName& picture) const {
  for (const EntryPtr& e : entries_)
    if (e->what == picture) return e;
  return nullptr;
}

PictureCache::EntryPtr PictureCache::NextQueued() const {
  for (const EntryPtr& e : entries_)
    if (e->state == Entry::State::Queued) return e;
  return nullptr;
}

PictureCache::EntryPtr PictureCache::Named(const LayoutPictureName& picture, bool kept) {
  if (EntryPtr held = Find(picture)) {
    held->kept = held->kept || kept;
    if (held->state == Entry::State::Spent) {
      held->state = Entry::State::Queued;
      held->queued = std::chrono::steady_clock::now();
      held->needed = false;
    }
    return held;
  }
  auto e = std::make_shared<Entry>();
  e->what = picture;
  e->kept = kept;
  e->places = PlacesOfLayoutPicture(picture.name);
  return e;
}

void PictureCache::Want(const std::vector<LayoutPictureName>& pictures) {
  std::vector<EntryPtr> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<EntryPtr> next;
    for (const EntryPtr& e : entries_)
      if (e->kept && enabled_) next.push_back(e);
    for (const LayoutPictureName& p : pictures) {
      if (!enabled_) break;
      EntryPtr e = Named(p, false);
      if (std::find(next.begin(), next.end(), e) == next.end()) next.push_back(std::move(e));
    }
    dropped.swap(entries_);
    entries_ = std::move(next);
    CountHeld();
    StartWorkers();
  }
  changed_.notify_all();
  // The dropped pictures are freed here, outside the lock.
}

void PictureCache::Keep(const std::vector<LayoutPictureName>& pictures) {
  if (!enabled_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const LayoutPictureName& p : pictures) {
      EntryPtr e = Named(p, true);
      if (std::find(entries_.begin(), entries_.end(), e) == entries_.end()) entries_.push_back(std::move(e));
    }
    StartWorkers();
  }
  changed_.notify_all();
}

void PictureCache::WaitDone(const EntryPtr& e, std::unique_lock<std::mutex>& lock) {
  while (e->state != Entry::State::Done && e->state != Entry::State::Spent) {
    if (options_.takerDecodes) {
      // Rather than wait, decode what nobody has started: this picture, or
      // the next one while a worker decodes this one.
      const EntryPtr next = e->state == Entry::State::Queued ? e : NextQueued();
      if (next != nullptr) {
        next->state = Entry::State::Decoding;
        Decode(next, lock);
        continue;
      }
    } else if (!e->needed) {
      e->needed = true;
      changed_.notify_all();
    }
    changed_.wait(lock);
  }
}

bool PictureCache::HandOver(TPicture& target, const LayoutPictureName& picture) {
  const auto start = std::chrono::steady_clock::now();
  EntryPtr e;
  TPicture gone;  // a failed or changed entry's pixels, freed outside the lock
  bool served = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    e = Find(picture);
    if (e == nullptr || (e->state == Entry::State::Queued && workers_.empty() && !options_.takerDecodes)) {
      // Not asked for, or nobody to decode it: the caller loads it.
      if (e != nullptr) entries_.erase(std::find(entries_.begin(), entries_.end(), e));
      if (enabled_) ++tally_.missed;
      return false;
    }
    WaitDone(e, lock);
    e->taken = true;
    const bool fresh = e->state == Entry::State::Done && e->ok && FileStamp::Of(e->places.dense) == e->dense &&
                       FileStamp::Of(e->places.plain) == e->plain;
    if (fresh) {
      target = e->picture;
      served = true;
      ++tally_.served;
      if (!e->kept) entries_.erase(std::find(entries_.begin(), entries_.end(), e));
    } else if (e->state == Entry::State::Done) {
      ++(e->ok ? tally_.stale : tally_.failed);
      e->state = Entry::State::Spent;
      std::swap(gone, e->picture);
    }
  }
  // The time the GUI thread spent on this picture; the decode's own cost
  // is counted once, at its first taking, where the taker shares it.
  PictureLoadLog& log = PictureLoads();
  if (log.on) {
    log.nanoseconds += NanosecondsSince(start);
    if (served && options_.takerDecodes) {
      if (!e->charged) {
        log.cpuNanoseconds += e->cpuNanoseconds;
        log.pageFaults += e->pageFaults;
        e->charged = true;
      }
      log.paths.insert(log.paths.end(), e->tried.begin(), e->tried.end());
    }
  }
  return served;
}

void PictureCache::Decode(const EntryPtr& e, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  const bool logged = LogPictureLoadsOfThisThread(false);
  const int64_t cpu = ThisThreadCpuNanoseconds(), faults = ThisThreadPageFaults();
  // The stamps before the read: a write after them shows at the check.
  const FileStamp dense = FileStamp::Of(e->places.dense), plain = FileStamp::Of(e->places.plain);
  TPicture picture;
  std::vector<QString> tried;
  bool ok = false;
  try {
    ok = static_cast<bool>(LoadLayoutPictureFrom(picture, e->places, e->what.strictPng, &tried));
    // Its opacity is found here too, not on the GUI thread at its first
    // paint.
    if (ok) picture.FindOpacity();
  } catch (...) {
    ok = false;  // the caller's own load meets the same trouble and reports it
  }
  const int64_t cpuUsed = ThisThreadCpuNanoseconds() - cpu, faultsUsed = ThisThreadPageFaults() - faults;
  LogPictureLoadsOfThisThread(logged);
  lock.lock();
  e->dense = dense;
  e->plain = plain;
  e->ok = ok;
  if (ok) std::swap(e->picture, picture);
  e->tried = std::move(tried);
  e->cpuNanoseconds = cpuUsed;
  e->pageFaults = faultsUsed;
  e->state = Entry::State::Done;
  CountHeld();
  changed_.notify_all();
}

void PictureCache::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return workers_.empty() || std::none_of(entries_.begin(), entries_.end(), [](const EntryPtr& e) {
             return e->state == Entry::State::Queued || e->state == Entry::State::Decoding;
           });
  });
}

PictureCache::Tally PictureCache::Tallied() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return tally_;
}

int PictureCache::Held() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const EntryPtr& e) {
    return !e->kept && e->state == Entry::State::Done && e->ok;
  }));
}

std::vector<QString> PictureCache::Untaken() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<QString> names;
  for (const EntryPtr& e : entries_)
    if (!e->taken) names.push_back(e->what.name);
  return names;
}

void PictureCache::CountHeld() {
  int held = 0;
  for (const EntryPtr& e : entries_) held += !e->kept && e->state == Entry::State::Done && e->ok ? 1 : 0;
  tally_.mostHeld = std::max(tally_.mostHeld, held);
}

void PictureCache::StartWorkers() {
  const std::size_t wanted = std::min(static_cast<std::size_t>(options_.workers), entries_.size());
  while (!workerFailed_ && workers_.size() < wanted) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (...) {
      workerFailed_ = true;  // no more threads: the callers load or decode the rest
    }
  }
}

void PictureCache::Work() {
  // Signals are the GUI thread's to serve, and the picture-load log is its
  // own.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  LogPictureLoadsOfThisThread(false);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    EntryPtr e;
    changed_.wait(lock, [&] { return stop_ || (e = NextQueued()) != nullptr; });
    if (stop_) return;
    if (!e->needed && options_.settle.count() > 0) {
      changed_.wait_until(lock, e->queued + options_.settle,
                          [&] { return stop_ || e->needed || e->state != Entry::State::Queued; });
      if (stop_) return;
      // Dropped meanwhile (the learner moved on), or started elsewhere.
      if (e->state != Entry::State::Queued || Find(e->what) != e) continue;
    }
    e->state = Entry::State::Decoding;
    Decode(e, lock);
    // A dropped entry's pixels go outside the lock.
    lock.unlock();
    e.reset();
    lock.lock();
  }
}

// ---- The start-up's cache ----

namespace {

struct StartupCache {
  std::unique_ptr<PictureCache> cache;
  std::vector<QString> missed;
};

StartupCache& Startup() {
  static StartupCache startup;
  return startup;
}

}  // namespace

void OpenStartupPictureCache(const std::vector<LayoutPictureName>& pictures) {
  CloseStartupPictureCache();
  Startup().cache = std::make_unique<PictureCache>(PictureCache::ForStartup());
  Startup().cache->Keep(pictures);
}

bool TakeFromStartupPictureCache(TPicture& target, const LayoutPictureName& picture) {
  StartupCache& s = Startup();
  if (s.cache == nullptr) return false;
  const int missed = s.cache->Tallied().missed;
  if (s.cache->HandOver(target, picture)) return true;
  if (s.cache->Tallied().missed != missed) s.missed.push_back(picture.name);
  return false;
}

StartupPictureCacheUse CloseStartupPictureCache() {
  StartupCache& s = Startup();
  if (s.cache == nullptr) return {};
  StartupPictureCacheUse use{s.cache->Tallied().served, std::move(s.missed), s.cache->Untaken()};
  s.cache.reset();
  s.missed.clear();
  return use;
}

PictureLoad LoadLayoutPicture(TPicture& picture, const QString& name) {
  if (TakeFromStartupPictureCache(picture, {name, false})) return {};
  return LoadLayoutPictureFrom(picture, PlacesOfLayoutPicture(name), false);
}

PictureLoad LoadLayoutPng(TPicture& png, const QString& name) {
  if (TakeFromStartupPictureCache(png, {name, true})) return {};
  return LoadLayoutPictureFrom(png, PlacesOfLayoutPicture(name), true);
}
