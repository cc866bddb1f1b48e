#pragma once
// The start-up's pictures decoded ahead. As soon as the layout is chosen,
// worker threads (one fewer than the machine's cores) read and decode the
// pictures the four layouts will load, while the GUI thread creates the
// windows; each layout load then takes its decoded picture instead of
// reading and decoding one file after another on one core. Rather than
// wait, the GUI thread decodes what nobody has started yet.
//
// Nothing changes but the time: a picture is decoded by the same load from
// the same places (dense copy first), and one whose decode failed, or that
// is not in the prefetch, is loaded as it would be without one, so a
// missing or damaged file fails and is reported exactly as before. A
// picture named several times is decoded once and shared (its pixels are
// copied on write). Nothing is decoded but what the lists name, and
// whatever is not taken by the end is dropped.
#include <QString>
#include <vector>

class TPicture;

// A picture a screen's layout loads: its file name in the layout folder and
// whether it is loaded as a strict PNG (LoadLayoutPng, for strips) or as
// either kind (LoadLayoutPicture).
struct LayoutPictureName {
  QString name;
  bool strictPng = false;
};

// Starts decoding the pictures named, in this order, from the places the
// current layout values give them. Ends an earlier prefetch first.
void StartPicturePrefetch(const std::vector<LayoutPictureName>& pictures);

// For the layout loads: true when the picture is in the prefetch and was
// decoded; target then has it, exactly as the load would have left it.
// False when there is no prefetch, the picture is not in it, or its decode
// failed: the caller loads it itself.
bool TakePrefetchedPicture(TPicture& target, const QString& name, bool strictPng);

// What a prefetch was good for, by file name.
struct PicturePrefetchUse {
  std::vector<QString> served;  // taken from the prefetch, each time it was
  std::vector<QString> missed;  // loaded while it ran but not in it
  std::vector<QString> unused;  // in it, never taken
};

// Stops the workers (a picture being decoded is finished), drops what was
// not taken and ends the prefetch; what it served until now.
PicturePrefetchUse EndPicturePrefetch();
