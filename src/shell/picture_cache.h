#pragma once
// Layout pictures decoded ahead of the moment a layout loads them, on
// worker threads. Two caches use it: the start-up's, which decodes the
// pictures the four screens' layouts load while the windows are made (one
// worker fewer than the machine's cores, the GUI thread decoding what
// nobody started rather than wait), and the ticket screen's, which decodes
// the next question's pictures while the learner reads the one on screen
// (one worker, a short settling delay so that the change on screen is not
// slowed down).
//
// Nothing changes but the time:
// - a picture is decoded by the same load from the same places (dense copy
//   first), and the decode reports nothing. One whose decode failed, that
//   was never asked for, or whose files changed on disk since, is not
//   handed over: the caller loads it as it would without a cache, so a
//   missing or damaged file fails and is reported where it is shown, in
//   the same order as ever;
// - "changed" is judged by each place's file identity, size, and
//   modification and change times, read before the decode and again at
//   every handing over. A file replaced, rewritten or removed between the
//   two is loaded again, so stale pixels are never shown. (Only a file
//   written twice within one tick of the file system's clock, with the
//   decode between the two writes and the same size both times, would pass
//   unseen.)
//
// Memory stays bounded: Want drops whatever it does not name (freed
// outside the lock), a picture handed over is forgotten unless it was
// asked to be kept, and a failed or changed one keeps no pixels. Workers
// serve no signals and log no picture loads; without a thread every
// picture is loaded by its caller.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/picturefile.h"

class TPicture;

// A picture a screen's layout loads: its file name in the layout folder and
// whether it is loaded as a strict PNG (LoadLayoutPng, for strips) or as
// either kind (LoadLayoutPicture).
struct LayoutPictureName {
  QString name;
  bool strictPng = false;
  friend bool operator==(const LayoutPictureName&, const LayoutPictureName&) = default;
};

class PictureCache {
 public:
  struct Options {
    int workers = 1;
    // How long a picture asked for waits before its decode starts, unless
    // it is needed at once.
    std::chrono::milliseconds settle{0};
    // The taker decodes what nobody has started rather than wait, and the
    // decode's processor time, page faults and paths go into the
    // picture-load log as its own at the first taking (the start-up's log
    // counts every picture the first show decodes; the ticket's counts
    // only what its GUI thread decoded).
    bool takerDecodes = false;
  };
  // The start-up's and the ticket screen's.
  static Options ForStartup();
  static Options ForNextQuestion();

  explicit PictureCache(Options options);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // GUI thread. Decode these ahead, in this order; whatever else is held or
  // waiting, but for kept pictures, is dropped. Pictures already held or
  // being decoded are left as they are. Does nothing while switched off.
  void Want(const std::vector<LayoutPictureName>& pictures);

  // GUI thread. Decode these ahead too, and keep them after they are taken
  // (the taker shares their pixels): pictures shown again and again. Want
  // does not drop them; one that failed or changed on disk at its taking
  // is decoded again at the next Keep or Want that names it.
  void Keep(const std::vector<LayoutPictureName>& pictures);

  // GUI thread. True when the picture was decoded ahead, the decode
  // succeeded and its files are unchanged since: target then has it,
  // exactly as the layout load would have left it. Waits for a decode in
  // progress or queued. False otherwise: the caller loads it itself.
  bool HandOver(TPicture& target, const LayoutPictureName& picture);

  // For the tests and the benchmark: off, everything is dropped and nothing
  // asked for, so every picture is loaded by its caller.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // For the tests: waits until nothing is queued or being decoded.
  void WaitIdle();

  // For the tests: what was taken from here and what was not.
  struct Tally {
    int served = 0;    // handed over
    int missed = 0;    // asked for but never wanted
    int failed = 0;    // decoded ahead, the decode failed
    int stale = 0;     // decoded ahead, a file changed since
    int mostHeld = 0;  // decoded pictures held at once, at most, not counting kept ones
  };
  Tally Tallied() const;
  // Decoded pictures held now, not counting kept ones.
  int Held() const;
  // The names asked for and never taken, in the order asked.
  std::vector<QString> Untaken() const;

 private:
  struct Entry;
  using EntryPtr = std::shared_ptr<Entry>;
  // Under the lock.
  EntryPtr Find(const LayoutPictureName& picture) const;
  EntryPtr NextQueued() const;
  EntryPtr Named(const LayoutPictureName& picture, bool kept);
  void StartWorkers();
  void CountHeld();
  // Decodes an entry this thread claimed; the lock is released meanwhile.
  void Decode(const EntryPtr& e, std::unique_lock<std::mutex>& lock);
  void WaitDone(const EntryPtr& e, std::unique_lock<std::mutex>& lock);
  void Work();

  const Options options_;
  bool enabled_ = true;
  std::vector<EntryPtr> entries_;  // under the lock
  std::vector<std::thread> workers_;
  bool workerFailed_ = false;
  bool stop_ = false;  // under the lock
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Tally tally_;  // under the lock
};

// The start-up's cache, which the layout loads (LoadLayoutPicture,
// LoadLayoutPng) take from while it is open.
// Opens it on these pictures, in this order; closes an earlier one first.
void OpenStartupPictureCache(const std::vector<LayoutPictureName>& pictures);
// True when the open cache handed the picture over.
bool TakeFromStartupPictureCache(TPicture& target, const LayoutPictureName& picture);

// The layout loads: from the start-up's cache while it is open and holds
// the picture, else LoadLayoutPictureFrom its places (layout_pictures.h).
// LoadPictureFile of LayoutFolder + name (either kind).
PictureLoad LoadLayoutPicture(TPicture& picture, const QString& name);
// LoadPngFile of LayoutFolder + name (the strict PNG kind, for strips).
PictureLoad LoadLayoutPng(TPicture& png, const QString& name);

// What the start-up's cache was good for.
struct StartupPictureCacheUse {
  int served = 0;
  std::vector<QString> missed;  // loaded while it was open but not in it
  std::vector<QString> unused;  // in it, never taken
};
// Stops its workers (a picture being decoded is finished), drops what was
// not taken and closes it; what it served until now.
StartupPictureCacheUse CloseStartupPictureCache();
