#pragma once
// Layout pictures decoded ahead of the moment they are shown, on one worker
// thread, while the learner is busy with what is on screen (the ticket
// screen decodes the next question's pictures this way). The start-up's
// prefetch (picture_prefetch.h) does the same for the layouts once; this
// one lives as long as its screen and holds only what it was last asked
// for.
//
// Nothing changes but the time:
// - a picture is decoded by the same load from the same places (dense copy
//   first), and the decode reports nothing. One whose decode failed, that
//   was never asked for, or whose files changed on disk since, is not
//   handed over: the caller loads it as it would without this, so a
//   missing or damaged file fails and is reported when the picture is
//   shown, in the same order as ever;
// - "changed" is judged by each place's file identity, size, and
//   modification and change times, read before the decode and again at
//   the handing over. A file replaced, rewritten or removed between the two
//   is loaded again, so stale pixels are never shown. (Only a file written
//   twice within one tick of the file system's clock, with the decode
//   between the two writes and the same size both times, would pass
//   unseen.)
//
// Memory stays bounded: Want drops whatever it does not name, and HandOver
// hands a picture over (its pixels are shared with the caller, not
// copied) and forgets it, unless it was asked to Keep it.
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPicture;

class PicturesAhead {
 public:
  PicturesAhead();
  ~PicturesAhead();
  PicturesAhead(const PicturesAhead&) = delete;
  PicturesAhead& operator=(const PicturesAhead&) = delete;

  // GUI thread. Decode these pictures (file names in the layout folder,
  // loaded as LoadLayoutPicture does) ahead, in this order; whatever else
  // is held or waiting is dropped. Names already held or being decoded are
  // kept as they are. Does nothing while switched off.
  void Want(const std::vector<QString>& names);

  // GUI thread. Decode these ahead too, and keep them after they are taken
  // (the taker shares their pixels): pictures shown again and again, such
  // as the feedback after an answer. Want does not drop them; one that
  // failed or changed on disk is dropped at its taking and decoded again
  // at the next Keep.
  void Keep(const std::vector<QString>& names);

  // GUI thread. True when name was decoded ahead, the decode succeeded and
  // its files are unchanged since: target then has the picture, exactly as
  // LoadLayoutPicture would have left it, and it is no longer held here.
  // Waits for a decode in progress or queued (the worker is on its way).
  // False otherwise: the caller loads the picture itself.
  bool HandOver(TPicture& target, const QString& name);

  // For the tests and the benchmark: off, Want drops everything and asks
  // for nothing, so every picture is loaded by its caller (the behaviour
  // without decoding ahead).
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

 private:
  struct Slot;
  // Under the lock: the entry named, or a new one queued.
  std::shared_ptr<Slot> Named(const QString& name, bool kept);
  void DecodeQueued();
  void StartWorker();  // under the lock
  void CountHeld();    // under the lock

  bool enabled_ = true;
  std::vector<std::shared_ptr<Slot>> entries_;  // under the lock
  std::thread worker_;
  bool workerStarted_ = false, workerFailed_ = false;
  bool stop_ = false;  // under the lock
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Tally tally_;  // under the lock
};
