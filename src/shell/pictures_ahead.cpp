#include "shell/pictures_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include "assets/picture.h"
#include "assets/picturefile.h"
#include "assets/pinned_files.h"
#include "shell/layout_pictures.h"

namespace {

// How long a picture asked for ahead waits before its decode starts, unless
// it is needed at once: the question that asked for it is still being
// painted and sent to the screen then, and on two cores a decode beside
// them makes that change come a frame late.
constexpr std::chrono::milliseconds kSettle(50);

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

}  // namespace

struct PicturesAhead::Slot {
  enum class State { Queued, Decoding, Done };
  QString name;
  bool kept = false;
  LayoutPicturePlaces places;
  // Under the lock until Done; then read-only.
  State state = State::Queued;
  std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();
  bool needed = false;  // a hand-over waits for it: no settling
  bool ok = false;
  TPicture picture;
  FileStamp dense, plain;  // read before the decode
};

PicturesAhead::PicturesAhead() = default;

PicturesAhead::~PicturesAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PicturesAhead::SetEnabled(bool on) {
  enabled_ = on;
  if (!on) Want({});
}

std::shared_ptr<PicturesAhead::Slot> PicturesAhead::Named(const QString& name, bool kept) {
  const auto held =
      std::find_if(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Slot>& e) { return e->name == name; });
  if (held != entries_.end()) {
    (*held)->kept = (*held)->kept || kept;
    return *held;
  }
  auto e = std::make_shared<Slot>();
  e->name = name;
  e->kept = kept;
  e->places = PlacesOfLayoutPicture(name);
  return e;
}

void PicturesAhead::Want(const std::vector<QString>& names) {
  std::vector<std::shared_ptr<Slot>> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<Slot>> next;
    for (const auto& e : entries_)
      if (e->kept && enabled_) next.push_back(e);
    for (const QString& name : names) {
      if (!enabled_) break;
      std::shared_ptr<Slot> e = Named(name, false);
      if (std::find(next.begin(), next.end(), e) == next.end()) next.push_back(std::move(e));
    }
    dropped.swap(entries_);
    entries_ = std::move(next);
    CountHeld();
    if (!entries_.empty()) StartWorker();
  }
  changed_.notify_all();
  // The dropped pictures are freed here, outside the lock.
}

void PicturesAhead::Keep(const std::vector<QString>& names) {
  if (!enabled_) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const QString& name : names) {
      std::shared_ptr<Slot> e = Named(name, true);
      if (std::find(entries_.begin(), entries_.end(), e) == entries_.end()) entries_.push_back(std::move(e));
    }
    if (!entries_.empty()) StartWorker();
  }
  changed_.notify_all();
}

bool PicturesAhead::HandOver(TPicture& target, const QString& name) {
  std::shared_ptr<Slot> e;
  const auto start = std::chrono::steady_clock::now();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Slot>& x) { return x->name == name; });
    if (it == entries_.end()) {
      if (enabled_) ++tally_.missed;
      return false;
    }
    e = *it;
    if (e->state == Slot::State::Queued && workerFailed_) {
      entries_.erase(it);
      ++tally_.missed;
      return false;
    }
    if (e->state != Slot::State::Done) {
      e->needed = true;
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return e->state == Slot::State::Done; });
    if (!e->kept || !e->ok) entries_.erase(std::find(entries_.begin(), entries_.end(), e));
    if (!e->ok) {
      ++tally_.failed;
      return false;
    }
  }
  // The GUI thread's wait for the picture counts as its picture time; the
  // decode itself ran elsewhere and opened nothing on this thread.
  PictureLoadLog& log = PictureLoads();
  if (log.on)
    log.nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  if (!(FileStamp::Of(e->places.dense) == e->dense) || !(FileStamp::Of(e->places.plain) == e->plain)) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (e->kept) entries_.erase(std::remove(entries_.begin(), entries_.end(), e), entries_.end());
    ++tally_.stale;
    return false;
  }
  target = e->picture;
  const std::lock_guard<std::mutex> lock(mutex_);
  ++tally_.served;
  return true;
}

void PicturesAhead::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return workerFailed_ || std::all_of(entries_.begin(), entries_.end(),
                                        [](const std::shared_ptr<Slot>& e) { return e->state == Slot::State::Done; });
  });
}

PicturesAhead::Tally PicturesAhead::Tallied() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return tally_;
}

int PicturesAhead::Held() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const std::shared_ptr<Slot>& e) {
    return !e->kept && e->state == Slot::State::Done && e->ok;
  }));
}

void PicturesAhead::CountHeld() {
  int held = 0;
  for (const auto& e : entries_) held += !e->kept && e->state == Slot::State::Done && e->ok ? 1 : 0;
  tally_.mostHeld = std::max(tally_.mostHeld, held);
}

void PicturesAhead::StartWorker() {
  if (workerStarted_ || workerFailed_) return;
  try {
    worker_ = std::thread([this] { DecodeQueued(); });
    workerStarted_ = true;
  } catch (...) {
    workerFailed_ = true;  // no thread: every picture is loaded by its caller
  }
}

void PicturesAhead::DecodeQueued() {
  // Signals are the GUI thread's to serve, and the picture-load log is its
  // own.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  LogPictureLoadsOfThisThread(false);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    std::shared_ptr<Slot> e;
    changed_.wait(lock, [&] {
      if (stop_) return true;
      for (const auto& x : entries_)
        if (x->state == Slot::State::Queued) {
          e = x;
          return true;
        }
      return false;
    });
    if (stop_) return;
    if (!e->needed) {
      changed_.wait_until(lock, e->queued + kSettle, [&] { return stop_ || e->needed; });
      if (stop_) return;
      // Dropped meanwhile (the learner moved on): nothing to decode.
      if (std::find(entries_.begin(), entries_.end(), e) == entries_.end()) continue;
    }
    e->state = Slot::State::Decoding;
    lock.unlock();
    // The stamps before the read: a write after them shows at the check.
    FileStamp dense = FileStamp::Of(e->places.dense), plain = FileStamp::Of(e->places.plain);
    TPicture picture;
    bool ok = false;
    try {
      ok = LoadLayoutPictureFrom(picture, e->places, false);
      // Its opacity is found here too, not on the GUI thread at its first
      // paint.
      if (ok) picture.FindOpacity();
    } catch (...) {
      ok = false;  // the caller's own load meets the same trouble and reports it
    }
    lock.lock();
    e->dense = dense;
    e->plain = plain;
    e->ok = ok;
    if (ok) e->picture = picture;
    e->state = Slot::State::Done;
    CountHeld();
    changed_.notify_all();
    lock.unlock();
    picture = TPicture();  // a dropped entry's pixels go outside the lock
    e.reset();
    lock.lock();
  }
}
