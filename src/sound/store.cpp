#include "sound/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace soundstore {

namespace {

constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeader4[] = "REGEDIT4";
constexpr char kHive[] = "HKEY_CURRENT_USER";
// Larger files are no settings file of ours; they are neither parsed nor
// replaced.
constexpr qint64 kMaxFileSize = 1 << 20;
// As many links as the kernel itself follows before it gives up.
constexpr int kMaxLinks = 40;

using Dwords = std::vector<std::pair<QString, uint32_t>>;

enum class Encoding { Bytes, Utf8Bom, Utf16 };

// A value line (possibly continued over several physical lines) or a
// comment inside the key's section.
struct Item {
  bool isValue = false;
  QByteArray name;               // between the quotes, escapes undone
  QByteArray data;               // text after "=", trimmed
  std::vector<QByteArray> raw;   // the physical lines as they stand
};

struct Block {
  QByteArray headerLine;         // empty for the lines before the first section
  bool ours = false;
  bool deletion = false;         // [-key]
  std::vector<QByteArray> lines; // the lines after the header
};

struct Parsed {
  bool valid = false;
  Encoding encoding = Encoding::Bytes;
  std::vector<QByteArray> head;  // up to and including the header line
  std::vector<Block> blocks;     // blocks[0] holds the lines before any section
};

// A file taken apart once: its text, and what the key holds after all of
// its sections.
struct Document {
  Parsed parsed;
  bool keyExists = false;
  std::vector<Item> items;
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The registry ignores the case of value names. Only ASCII letters are
// folded: the bytes of other letters mean different letters in each code
// page, so names that differ there are different names.
QByteArray FoldedName(const QByteArray& name) {
  QByteArray out = name;
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool SameName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

QByteArray RelativeKey(const char* keyPath) {
  QByteArray k(keyPath);
  while (k.startsWith('\\')) k.remove(0, 1);
  while (k.endsWith('\\')) k.chop(1);
  return k;
}

// UTF-16 code units as UTF-8, except that an unpaired surrogate (which the
// registry allows in names and no Unicode text can hold) is written as the
// three bytes UTF-8 would give its number. Every sequence of units thus
// has its own byte string, and FromWorkingText turns it back unchanged.
QByteArray Utf16ToWorkingText(const QByteArray& bytes) {
  const qsizetype units = bytes.size() / 2;
  auto unit = [&](qsizetype i) {
    return char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8));
  };
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (qsizetype i = 0; i < units; ++i) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (cp < 0x80) {
      out.append(char(cp));
    } else if (cp < 0x800) {
      out.append(char(0xC0 | (cp >> 6))).append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.append(char(0xE0 | (cp >> 12))).append(char(0x80 | ((cp >> 6) & 0x3F))).append(char(0x80 | (cp & 0x3F)));
    } else {
      out.append(char(0xF0 | (cp >> 18)))
          .append(char(0x80 | ((cp >> 12) & 0x3F)))
          .append(char(0x80 | ((cp >> 6) & 0x3F)))
          .append(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

QByteArray WorkingTextToUtf16(const QByteArray& text) {
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + text.size() * 2);
  auto put = [&](uint32_t u) { out.append(char(u & 0xFF)).append(char((u >> 8) & 0xFF)); };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const uchar b = uchar(text[i]);
    // The text only ever holds what Utf16ToWorkingText made and ASCII of
    // our own; a stray byte is still written, as the unit of its number.
    int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > n) len = 1;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (uchar(text[i + k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  return out;
}

// Working text: the file's own bytes for ANSI and UTF-8 files, the form
// above for UTF-16 ones; nullopt when the bytes cannot be a registry file
// at all.
std::optional<QByteArray> Decode(const QByteArray& bytes, Encoding& enc) {
  if (bytes.startsWith("\xFF\xFE")) {
    enc = Encoding::Utf16;
    if (bytes.size() % 2 != 0) return std::nullopt;
    return Utf16ToWorkingText(bytes.mid(2));
  }
  QByteArray text = bytes;
  enc = Encoding::Bytes;
  if (text.startsWith("\xEF\xBB\xBF")) {
    enc = Encoding::Utf8Bom;
    text.remove(0, 3);
  }
  // A NUL byte means binary content or UTF-16 without its mark.
  if (text.contains('\0')) return std::nullopt;
  return text;
}

QByteArray Encode(const QByteArray& text, Encoding enc) {
  switch (enc) {
    case Encoding::Utf16:
      return WorkingTextToUtf16(text);
    case Encoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + text;
    case Encoding::Bytes:
      break;
  }
  return text;
}

// The key a section header names: our key (ours), and whether it deletes it.
void ClassifyHeader(const QByteArray& trimmed, const QByteArray& relKey, bool& ours, bool& deletion) {
  ours = deletion = false;
  int close = trimmed.lastIndexOf(']');
  if (close < 1) return;
  QByteArray name = trimmed.mid(1, close - 1).trimmed();
  if (name.startsWith('-')) {
    deletion = true;
    name = name.mid(1).trimmed();
  }
  while (name.endsWith('\\')) name.chop(1);
  int slash = name.indexOf('\\');
  if (slash < 0) return;
  QByteArray hive = name.left(slash).toUpper();
  if (hive != kHive && hive != "HKCU") return;
  ours = SameName(name.mid(slash + 1), relKey);
}

Parsed Parse(const QByteArray& bytes, const char* keyPath) {
  Parsed p;
  std::optional<QByteArray> text = Decode(bytes, p.encoding);
  if (!text) return p;
  QList<QByteArray> lines = text->split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  // A final newline leaves an empty last piece that is no line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

  qsizetype i = 0;
  for (; i < lines.size(); ++i) {
    p.head.push_back(lines[i]);
    QByteArray t = lines[i].trimmed();
    if (t.isEmpty()) continue;
    if (t != kHeader5 && t != kHeader4) return p;
    break;
  }
  if (i == lines.size()) return p;
  ++i;

  const QByteArray relKey = RelativeKey(keyPath);
  p.blocks.emplace_back();
  bool continued = false;
  for (; i < lines.size(); ++i) {
    QByteArray t = lines[i].trimmed();
    // A continued value line never starts a section, even when its next
    // piece happens to begin with "[".
    if (t.startsWith('[') && !continued) {
      Block b;
      b.headerLine = lines[i];
      ClassifyHeader(t, relKey, b.ours, b.deletion);
      p.blocks.push_back(std::move(b));
      continued = false;
    } else {
      p.blocks.back().lines.push_back(lines[i]);
      continued = t.endsWith('\\');
    }
  }
  p.valid = true;
  return p;
}

// name and data of a value line: "name"=data or @=data.
bool ParseValueLine(const QByteArray& logical, QByteArray& name, QByteArray& data) {
  QByteArray t = logical.trimmed();
  qsizetype pos = 0;
  name.clear();
  if (t.startsWith('@')) {
    pos = 1;
  } else if (t.startsWith('"')) {
    pos = 1;
    bool closed = false;
    while (pos < t.size()) {
      char c = t[pos];
      if (c == '\\' && pos + 1 < t.size()) {
        name.append(t[pos + 1]);
        pos += 2;
      } else if (c == '"') {
        ++pos;
        closed = true;
        break;
      } else {
        name.append(c);
        ++pos;
      }
    }
    if (!closed) return false;
  } else {
    return false;
  }
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  if (pos >= t.size() || t[pos] != '=') return false;
  data = t.mid(pos + 1).trimmed();
  return true;
}

// The key's content after every section of it, in order: later values
// replace earlier ones, "-" deletes a value, [-key] deletes the key. Each
// value is found by its folded name, so this stays linear in the file.
std::vector<Item> Effective(const Parsed& p, bool& keyExists) {
  keyExists = false;
  std::vector<Item> items;
  std::vector<bool> deleted;
  QHash<QByteArray, size_t> where;  // folded name -> index in items
  for (const Block& b : p.blocks) {
    if (!b.ours) continue;
    if (b.deletion) {
      keyExists = false;
      items.clear();
      deleted.clear();
      where.clear();
      continue;
    }
    keyExists = true;
    for (size_t i = 0; i < b.lines.size(); ++i) {
      Item item;
      QByteArray logical;
      // Join a line ending in "\" with the lines that continue it.
      for (;;) {
        item.raw.push_back(b.lines[i]);
        QByteArray piece = b.lines[i].trimmed();
        // A backslash at the end continues the value, even on the last line.
        const bool continues = piece.endsWith('\\');
        if (continues) piece.chop(1);
        const bool more = continues && i + 1 < b.lines.size();
        logical += piece;
        if (!more) break;
        ++i;
      }
      QByteArray t = logical.trimmed();
      if (t.isEmpty()) continue;
      if (t.startsWith(';')) {
        items.push_back(std::move(item));
        deleted.push_back(false);
        continue;
      }
      if (!ParseValueLine(logical, item.name, item.data)) {
        // Half a line (a damaged file): no value can be read from it, and a
        // write leaves it out.
        continue;
      }
      item.isValue = true;
      const QByteArray folded = FoldedName(item.name);
      auto same = where.find(folded);
      if (item.data == "-") {
        if (same != where.end()) {
          deleted[*same] = true;
          where.erase(same);
        }
      } else if (same != where.end()) {
        items[*same] = std::move(item);
      } else {
        where.insert(folded, items.size());
        items.push_back(std::move(item));
        deleted.push_back(false);
      }
    }
  }
  std::vector<Item> live;
  live.reserve(items.size());
  for (size_t k = 0; k < items.size(); ++k)
    if (!deleted[k]) live.push_back(std::move(items[k]));
  return live;
}

Document TakeApart(const QByteArray& bytes, const char* keyPath) {
  Document d;
  d.parsed = Parse(bytes, keyPath);
  if (d.parsed.valid) d.items = Effective(d.parsed, d.keyExists);
  return d;
}

bool ParseHexDigits(const QByteArray& s, uint32_t& out) {
  if (s.isEmpty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}

ValueRead ReadDword(const QByteArray& data) {
  ValueRead r;
  r.kind = ValueKind::Other;
  QByteArray lower = data.toLower();
  if (lower.startsWith("dword:")) {
    uint32_t v;
    if (ParseHexDigits(data.mid(6).trimmed(), v)) r = {ValueKind::Dword, v};
  } else if (lower.startsWith("hex(4):")) {
    // REG_DWORD written as its four bytes, little-endian.
    QList<QByteArray> parts = data.mid(7).split(',');
    if (parts.size() == 4) {
      uint32_t v = 0;
      bool ok = true;
      for (int k = 0; k < 4 && ok; ++k) {
        uint32_t b = 0;
        QByteArray part = parts[k].trimmed();
        ok = part.size() <= 2 && ParseHexDigits(part, b);
        v |= b << (8 * k);
      }
      if (ok) r = {ValueKind::Dword, v};
    }
  }
  return r;
}

ValueRead ReadValue(const Document& d, const QByteArray& name) {
  for (const Item& item : d.items)
    if (item.isValue && SameName(item.name, name)) return ReadDword(item.data);
  return {};
}

// What LoadBoolSettings promises, from a file already taken apart.
void ApplyReads(const Document& d, std::span<const BoolSetting> settings) {
  if (!d.keyExists) return;
  for (const BoolSetting& s : settings) {
    ValueRead r = ReadValue(d, QByteArray(s.name));
    if (r.kind == ValueKind::Missing) continue;
    if (r.kind == ValueKind::Other) return;
    *s.value = r.value != 0;
  }
}

Dwords AsDwords(std::span<const BoolSetting> settings) {
  Dwords dwords;
  for (const BoolSetting& s : settings) dwords.emplace_back(QString::fromLatin1(s.name), *s.value ? 1u : 0u);
  return dwords;
}

QByteArray QuoteName(const QByteArray& name) {
  QByteArray out("\"");
  for (char c : name) {
    if (c == '"' || c == '\\') out.append('\\');
    out.append(c);
  }
  out.append('"');
  return out;
}

QByteArray DwordLine(const QByteArray& name, uint32_t value) {
  return QuoteName(name) + "=dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
}

QByteArray KeyHeader(const char* keyPath) {
  return "[" + QByteArray(kHive) + "\\" + RelativeKey(keyPath) + "]";
}

QByteArray Render(const Document& d, const Dwords& dwords, const char* keyPath) {
  const Parsed& p = d.parsed;
  std::vector<QByteArray> out;
  Encoding encoding = Encoding::Bytes;
  if (p.valid) {
    out = p.head;
    encoding = p.encoding;
  } else {
    out = {kHeader5};
  }

  std::vector<QByteArray> names;
  for (const auto& [name, value] : dwords) names.push_back(name.toUtf8());

  // The key's section: its values in their order, ours replacing
  // same-named ones (of any type) in place, new ones at its end.
  std::vector<QByteArray> section{KeyHeader(keyPath)};
  std::vector<bool> done(dwords.size(), false);
  for (const Item& item : d.items) {
    bool replaced = false;
    if (item.isValue) {
      for (size_t k = 0; k < dwords.size() && !replaced; ++k) {
        if (!done[k] && SameName(item.name, names[k])) {
          section.push_back(DwordLine(names[k], dwords[k].second));
          done[k] = replaced = true;
        }
      }
    }
    if (!replaced) {
      section.insert(section.end(), item.raw.begin(), item.raw.end());
      // A value whose last line still ends in "\\" would swallow the line
      // written after it: an empty line ends it.
      if (item.raw.back().trimmed().endsWith('\\')) section.push_back(QByteArray());
    }
  }
  for (size_t k = 0; k < dwords.size(); ++k)
    if (!done[k]) section.push_back(DwordLine(names[k], dwords[k].second));
  section.push_back(QByteArray());

  bool placed = false;
  if (p.valid) {
    for (const Block& b : p.blocks) {
      if (b.ours) {
        // Every section of the key becomes the one written at the place of
        // the first.
        if (!placed) out.insert(out.end(), section.begin(), section.end());
        placed = true;
        continue;
      }
      if (!b.headerLine.isEmpty()) out.push_back(b.headerLine);
      out.insert(out.end(), b.lines.begin(), b.lines.end());
    }
  }
  if (!placed) {
    if (!out.empty() && !out.back().trimmed().isEmpty()) out.push_back(QByteArray());
    out.insert(out.end(), section.begin(), section.end());
  }

  qsizetype size = 0;
  for (const QByteArray& l : out) size += l.size() + 2;
  QByteArray text;
  text.reserve(size);
  for (const QByteArray& l : out) text.append(l).append("\r\n");
  return Encode(text, encoding);
}

// ---- The file ----

enum class FileState { Missing, Read, Unreadable };

FileState ReadFileState(const QByteArray& native, QByteArray& out, mode_t* mode = nullptr) {
  out.clear();
  // Non-blocking, so that a FIFO in the file's place cannot hang the program.
  int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
    ::close(fd);
    return FileState::Unreadable;
  }
  if (mode) *mode = st.st_mode & 07777;
  out.reserve(st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.clear();
      return FileState::Unreadable;
    }
    if (n == 0) break;
    out.append(buf, n);
    if (out.size() > kMaxFileSize) {
      ::close(fd);
      out.clear();
      return FileState::Unreadable;
    }
  }
  ::close(fd);
  return FileState::Read;
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

QByteArray FolderOf(const QByteArray& native) {
  const qsizetype slash = native.lastIndexOf('/');
  if (slash < 0) return ".";
  return slash == 0 ? QByteArray("/") : native.left(slash);
}

QByteArray NameOf(const QByteArray& native) { return native.mid(native.lastIndexOf('/') + 1); }

// The file that path ends at after its symbolic links, so that a write
// replaces that file and leaves the links as the operator made them. It
// need not exist (a dangling link is written through, as a shell's ">"
// would). nullopt for a loop of links or a path that cannot be looked at.
std::optional<QByteArray> FinalTarget(QByteArray path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT ? std::optional(path) : std::nullopt;
    if (!S_ISLNK(st.st_mode)) return path;
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    if (n <= 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    path = target.startsWith('/') ? target : FolderOf(path) + "/" + target;
  }
  return std::nullopt;
}

// Temporary files are ".<name>.tmp-" and 16 random hex digits: a name no
// person picks, in a folder listing out of sight, and made by this writer
// alone (O_EXCL). Only files of exactly that form are ever removed.
constexpr char kTempMark[] = ".tmp-";
constexpr int kTempDigits = 16;

bool IsOurTemporary(const QByteArray& entry, const QByteArray& name) {
  const QByteArray prefix = "." + name + kTempMark;
  if (!entry.startsWith(prefix) || entry.size() != prefix.size() + kTempDigits) return false;
  for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Called with the lock held, so no writer is at work: a temporary file of
// ours that is still there was left by a writer that was killed.
void RemoveLeftovers(const QByteArray& folder, const QByteArray& name) {
  QDir dir(QFile::decodeName(folder));
  const QString pattern = QFile::decodeName("." + name + kTempMark) + QStringLiteral("*");
  for (const QString& entry : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
    const QByteArray native = QFile::encodeName(entry);
    if (!IsOurTemporary(native, name)) continue;
    const QByteArray full = folder + "/" + native;
    struct stat st {};
    if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(full.constData());
  }
}

// Keeps the file at target under "<name>.unreadable-<UTC time>" in its
// folder before it is replaced. The time goes down to the nanosecond, and
// the name is taken only when free (a hard link, or a rename that refuses
// to replace), with "-2", "-3", … when it is not: an earlier one is never
// overwritten. false when the file could not be kept.
bool KeepUnreadable(const QByteArray& target) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm utc {};
  ::gmtime_r(&now.tv_sec, &utc);
  char stamp[48];
  const size_t len = ::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(stamp + len, sizeof stamp - len, ".%09ldZ", static_cast<long>(now.tv_nsec));
  const QByteArray base = target + ".unreadable-" + stamp;
  for (int n = 1; n <= 1000; ++n) {
    const QByteArray aside = n == 1 ? base : base + "-" + QByteArray::number(n);
    // A second name for the file: the settings file stays in place until
    // the new one replaces it.
    if (::link(target.constData(), aside.constData()) == 0) return true;
    if (errno == EEXIST) continue;
    // A file system without hard links: move it, never over another file.
    if (::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    return false;
  }
  return false;
}

// Writes text to a new temporary file beside target and renames it over
// target.
bool ReplaceFile(const QByteArray& target, const QByteArray& text, mode_t mode) {
  const QByteArray folder = FolderOf(target);
  const QByteArray stem = folder + "/." + NameOf(target) + kTempMark;
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = stem + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(kTempDigits, '0');
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.constData(), target.constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  // Make the rename itself durable.
  int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

// Reads the file once, hands what it says to decide (nullptr when there is
// no file or it cannot be read) and stores the values decide gives. With
// the lock beside path held throughout; without it, only the reading is
// done.
bool ReadThenWrite(const QString& path, const std::function<Dwords(const Document*)>& decide) {
  const QByteArray native = QFile::encodeName(path);
  // The lock lives in a file of its own: the settings file is replaced by
  // each write, so a lock on it would not hold across writers.
  int lockFd = -1;
  if (QDir().mkpath(QFileInfo(path).absolutePath()))
    lockFd = ::open((native + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  while (lockFd >= 0 && ::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lockFd);
      lockFd = -1;
    }
  }
  QByteArray old;
  mode_t mode = 0644;
  const std::optional<QByteArray> target = FinalTarget(native);
  const FileState state = target ? ReadFileState(*target, old, &mode) : FileState::Unreadable;
  const Document doc = TakeApart(old, kKeyPath);
  const Dwords dwords = decide(state == FileState::Read ? &doc : nullptr);

  bool ok = false;
  // A file that exists but cannot be read is left alone rather than
  // replaced by one that would lose what it holds.
  if (lockFd >= 0 && state != FileState::Unreadable) {
    const QByteArray text = Render(doc, dwords, kKeyPath);
    if (state == FileState::Read && text == old) {
      ok = true;
    } else {
      RemoveLeftovers(FolderOf(*target), NameOf(*target));
      // Text that is no registry file is replaced, as the registry editor
      // could not import it either; but what an operator wrote there is
      // kept under a name that says why.
      const bool foreign = state == FileState::Read && !doc.parsed.valid && !old.isEmpty();
      ok = (!foreign || KeepUnreadable(*target)) && ReplaceFile(*target, text, mode);
    }
  }
  if (lockFd >= 0) ::close(lockFd);  // releases the lock
  return ok;
}

}  // namespace

QString SettingsFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/Tarvonel/Brimvale.reg");
}

RegKeyView::RegKeyView(const QByteArray& fileBytes, const char* keyPath) {
  Document d = TakeApart(fileBytes, keyPath);
  valid_ = d.parsed.valid;
  keyExists_ = d.keyExists;
  values_.reserve(d.items.size());
  for (Item& item : d.items)
    if (item.isValue) values_.emplace_back(std::move(item.name), std::move(item.data));
}

ValueRead RegKeyView::Read(const QString& name) const {
  const QByteArray wanted = name.toUtf8();
  for (const auto& [n, data] : values_)
    if (SameName(n, wanted)) return ReadDword(data);
  return {};
}

QByteArray UpdateDwords(const QByteArray& fileBytes, const std::vector<std::pair<QString, uint32_t>>& dwords,
                        const char* keyPath) {
  return Render(TakeApart(fileBytes, keyPath), dwords, keyPath);
}

std::optional<QByteArray> ReadSettingsFile(const QString& path) {
  QByteArray bytes;
  if (ReadFileState(QFile::encodeName(path), bytes) != FileState::Read) return std::nullopt;
  return bytes;
}

bool WriteDwords(const QString& path, const std::vector<std::pair<QString, uint32_t>>& dwords) {
  return ReadThenWrite(path, [&](const Document*) { return dwords; });
}

void LoadBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  std::optional<QByteArray> bytes = ReadSettingsFile(path);
  if (bytes) ApplyReads(TakeApart(*bytes, kKeyPath), settings);
}

bool SaveBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  return WriteDwords(path, AsDwords(settings));
}

bool LoadAndSaveBoolSettings(const QString& path, std::span<const BoolSetting> read,
                             std::span<const BoolSetting> write) {
  return ReadThenWrite(path, [&](const Document* d) {
    if (d) ApplyReads(*d, read);
    return AsDwords(write);
  });
}

}  // namespace soundstore
