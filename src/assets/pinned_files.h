#pragma once
// Files the program holds open from its start. An upgrade of the package
// replaces the installed files under a running trainer (a new file renamed
// over the old name); a picture read later by its name would then come from
// the new version, mid-ticket, or be missing when the new version renamed
// it. A folder pinned at the start has every file in it opened once, and a
// later read of one of those names reads the file that was there at the
// start, whatever the name means now.
#include <sys/stat.h>
#include <QByteArray>
#include <QString>

namespace pinned {

// Opens every regular file directly in folder (not its subfolders) and keeps
// it open for the rest of the run. A folder that cannot be read pins
// nothing; pinning a folder again adds the files not yet pinned.
void PinFolder(const QString& folder);
// Lets go of every pinned file (the tests').
void UnpinAll();

// The pinned file's descriptor for a path, -1 when the path was not pinned.
int Descriptor(const QString& path);
// The file a path names for the program: the pinned one when it was pinned,
// else whatever is at the path now. false when there is none.
bool Stat(const QString& path, struct stat* st);

}  // namespace pinned
