#include "sound/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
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

enum class Encoding { Bytes, Utf8Bom, Utf16 };

// A value line (possibly continued over several physical lines) or a
// comment inside the key's section.
struct Item {
  bool isValue = false;
  QString name;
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

QByteArray RelativeKey(const char* keyPath) {
  QByteArray k(keyPath);
  while (k.startsWith('\\')) k.remove(0, 1);
  while (k.endsWith('\\')) k.chop(1);
  return k;
}

// Working text as UTF-8 (or the file's own 8-bit bytes); nullopt when the
// bytes cannot be a registry file at all.
std::optional<QByteArray> Decode(const QByteArray& bytes, Encoding& enc) {
  if (bytes.startsWith("\xFF\xFE")) {
    enc = Encoding::Utf16;
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto decode = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes.mid(2));
    if (decode.hasError()) return std::nullopt;
    return text.toUtf8();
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
    case Encoding::Utf16: {
      QString s = QString::fromUtf8(text);
      QByteArray out("\xFF\xFE", 2);
      for (QChar c : s) {
        char16_t u = c.unicode();
        out.append(static_cast<char>(u & 0xFF));
        out.append(static_cast<char>(u >> 8));
      }
      return out;
    }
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
  ours = name.mid(slash + 1).toLower() == relKey.toLower();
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
  for (; i < lines.size(); ++i) {
    QByteArray t = lines[i].trimmed();
    // A continued value line never starts a section, even when its next
    // piece happens to begin with "[".
    bool continued = !p.blocks.back().lines.empty() && p.blocks.back().lines.back().trimmed().endsWith('\\');
    if (t.startsWith('[') && !continued) {
      Block b;
      b.headerLine = lines[i];
      ClassifyHeader(t, relKey, b.ours, b.deletion);
      p.blocks.push_back(std::move(b));
    } else {
      p.blocks.back().lines.push_back(lines[i]);
    }
  }
  p.valid = true;
  return p;
}

// name and data of a value line: "name"=data or @=data.
bool ParseValueLine(const QByteArray& logical, QString& name, QByteArray& data) {
  QByteArray t = logical.trimmed();
  qsizetype pos = 0;
  QByteArray rawName;
  if (t.startsWith('@')) {
    pos = 1;
  } else if (t.startsWith('"')) {
    pos = 1;
    bool closed = false;
    while (pos < t.size()) {
      char c = t[pos];
      if (c == '\\' && pos + 1 < t.size()) {
        rawName.append(t[pos + 1]);
        pos += 2;
      } else if (c == '"') {
        ++pos;
        closed = true;
        break;
      } else {
        rawName.append(c);
        ++pos;
      }
    }
    if (!closed) return false;
  } else {
    return false;
  }
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  if (pos >= t.size() || t[pos] != '=') return false;
  name = QString::fromUtf8(rawName);
  data = t.mid(pos + 1).trimmed();
  return true;
}

// The key's content after every section of it, in order: later values
// replace earlier ones, "-" deletes a value, [-key] deletes the key.
std::vector<Item> Effective(const Parsed& p, bool& keyExists) {
  keyExists = false;
  std::vector<Item> items;
  for (const Block& b : p.blocks) {
    if (!b.ours) continue;
    if (b.deletion) {
      keyExists = false;
      items.clear();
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
        continue;
      }
      if (!ParseValueLine(logical, item.name, item.data)) {
        // Half a line (a damaged file): no value can be read from it, and a
        // write leaves it out.
        continue;
      }
      item.isValue = true;
      auto same = std::find_if(items.begin(), items.end(), [&](const Item& o) {
        return o.isValue && o.name.compare(item.name, Qt::CaseInsensitive) == 0;
      });
      if (item.data == "-") {
        if (same != items.end()) items.erase(same);
      } else if (same != items.end()) {
        *same = std::move(item);
      } else {
        items.push_back(std::move(item));
      }
    }
  }
  return items;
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

QByteArray QuoteName(const QString& name) {
  QByteArray out("\"");
  for (char c : name.toUtf8()) {
    if (c == '"' || c == '\\') out.append('\\');
    out.append(c);
  }
  out.append('"');
  return out;
}

QByteArray DwordLine(const QString& name, uint32_t value) {
  return QuoteName(name) + "=dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
}

QByteArray KeyHeader(const char* keyPath) {
  return "[" + QByteArray(kHive) + "\\" + RelativeKey(keyPath) + "]";
}

enum class FileState { Missing, Read, Unreadable };

FileState ReadFileState(const QString& path, QByteArray& out) {
  QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that a FIFO in the file's place cannot hang the program.
  int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
    ::close(fd);
    return FileState::Unreadable;
  }
  out.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileState::Unreadable;
    }
    if (n == 0) break;
    out.append(buf, n);
    if (out.size() > kMaxFileSize) {
      ::close(fd);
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

}  // namespace

QString SettingsFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/Tarvonel/Brimvale.reg");
}

RegKeyView::RegKeyView(const QByteArray& fileBytes, const char* keyPath) {
  Parsed p = Parse(fileBytes, keyPath);
  valid_ = p.valid;
  if (!valid_) return;
  for (Item& item : Effective(p, keyExists_))
    if (item.isValue) values_.emplace_back(item.name, item.data);
}

ValueRead RegKeyView::Read(const QString& name) const {
  for (const auto& [n, data] : values_)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return ReadDword(data);
  return {};
}

QByteArray UpdateDwords(const QByteArray& fileBytes, const std::vector<std::pair<QString, uint32_t>>& dwords,
                        const char* keyPath) {
  Parsed p = Parse(fileBytes, keyPath);
  std::vector<QByteArray> out;
  std::vector<Item> items;
  if (p.valid) {
    bool exists;
    items = Effective(p, exists);
    out = p.head;
  } else {
    p.encoding = Encoding::Bytes;
    p.blocks.clear();
    out = {kHeader5};
  }

  // The key's section: its values in their order, ours replacing
  // same-named ones (of any type) in place, new ones at its end.
  std::vector<QByteArray> section{KeyHeader(keyPath)};
  std::vector<bool> done(dwords.size(), false);
  for (const Item& item : items) {
    bool replaced = false;
    if (item.isValue) {
      for (size_t k = 0; k < dwords.size() && !replaced; ++k) {
        if (!done[k] && item.name.compare(dwords[k].first, Qt::CaseInsensitive) == 0) {
          section.push_back(DwordLine(dwords[k].first, dwords[k].second));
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
    if (!done[k]) section.push_back(DwordLine(dwords[k].first, dwords[k].second));
  section.push_back(QByteArray());

  bool placed = false;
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
  if (!placed) {
    if (!out.empty() && !out.back().trimmed().isEmpty()) out.push_back(QByteArray());
    out.insert(out.end(), section.begin(), section.end());
  }

  QByteArray text;
  for (const QByteArray& l : out) text += l + "\r\n";
  return Encode(text, p.encoding);
}

std::optional<QByteArray> ReadSettingsFile(const QString& path) {
  QByteArray bytes;
  if (ReadFileState(path, bytes) != FileState::Read) return std::nullopt;
  return bytes;
}

bool WriteDwords(const QString& path, const std::vector<std::pair<QString, uint32_t>>& dwords) {
  QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  QByteArray native = QFile::encodeName(path);

  // The lock lives in a file of its own: the settings file is replaced by
  // each write, so a lock on it would not hold across writers.
  int lockFd = ::open((native + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return false;
  while (::flock(lockFd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(lockFd);
      return false;
    }
  }

  // Temporary files are only made under the lock, so any still there were
  // left by a writer that was killed: remove them.
  QDir dir(info.absolutePath());
  for (const QString& stale : dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
    dir.remove(stale);

  bool ok = false;
  QByteArray old;
  FileState state = ReadFileState(path, old);
  // A file that exists but cannot be read is left alone rather than
  // replaced by one that would lose what it holds.
  if (state != FileState::Unreadable) {
    QByteArray text = UpdateDwords(state == FileState::Read ? old : QByteArray(), dwords);
    if (state == FileState::Read && text == old) {
      ok = true;
    } else {
      QByteArray tmpl = native + ".XXXXXX";
      int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
      if (fd >= 0) {
        struct stat st {};
        mode_t mode = (state == FileState::Read && ::stat(native.constData(), &st) == 0) ? (st.st_mode & 07777) : 0644;
        bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
        written = (::close(fd) == 0) && written;
        if (written && ::rename(tmpl.constData(), native.constData()) == 0) {
          ok = true;
          // Make the rename itself durable.
          int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
          if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
          }
        } else {
          ::unlink(tmpl.constData());
        }
      }
    }
  }
  ::close(lockFd);  // releases the lock
  return ok;
}

void LoadBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  std::optional<QByteArray> bytes = ReadSettingsFile(path);
  if (!bytes) return;
  RegKeyView key(*bytes);
  if (!key.KeyExists()) return;
  for (const BoolSetting& s : settings) {
    ValueRead r = key.Read(QString::fromLatin1(s.name));
    if (r.kind == ValueKind::Missing) continue;
    if (r.kind == ValueKind::Other) return;
    *s.value = r.value != 0;
  }
}

bool SaveBoolSettings(const QString& path, std::span<const BoolSetting> settings) {
  std::vector<std::pair<QString, uint32_t>> dwords;
  for (const BoolSetting& s : settings) dwords.emplace_back(QString::fromLatin1(s.name), *s.value ? 1u : 0u);
  return WriteDwords(path, dwords);
}

}  // namespace soundstore
