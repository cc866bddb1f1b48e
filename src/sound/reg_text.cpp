#include "sound/reg_text.h"

#include <charconv>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace soundstore {

namespace {

constexpr char kHeader5[] = "Windows Registry Editor Version 5.00";
constexpr char kHeader4[] = "REGEDIT4";
constexpr char kHive[] = "HKEY_CURRENT_USER";

// A piece of the working text; all of them point into one buffer, so that
// taking a large file apart allocates nothing per line.
using View = std::string_view;

enum class Encoding { Bytes, Utf8Bom, Utf16 };

// A value line (possibly continued over several physical lines) or a
// comment inside the key's section. Kept small: a large key has one for
// every value, and on a start every byte of them is memory touched for the
// first time.
struct Item {
  const char* name = nullptr;  // between the quotes, escapes undone
  const char* data = nullptr;  // text after "=", trimmed
  uint32_t nameSize = 0;
  uint32_t dataSize = 0;
  uint32_t rawBegin = 0;  // its physical lines as they stand, line ends
  uint32_t rawEnd = 0;    //   included, as offsets in the text
  bool isValue = false;
  bool deleted = false;  // taken away by a later "-" line
  bool openEnd = false;  // its last line still ends in "\"

  View Name() const { return View(name, nameSize); }
  View Data() const { return View(data, dataSize); }
};

// A section: its header line and the lines after it. Kept as ranges of
// the text, so that a section of another key is written back in one piece.
struct Block {
  View headerLine;  // empty for the lines before the first section
  bool ours = false;
  bool deletion = false;  // [-key]
  View body;              // the lines after the header, line ends included
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The registry ignores the case of value names. Only ASCII letters are
// folded: the bytes of other letters mean different letters in each code
// page, so names that differ there are different names.
bool SameName(View a, View b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// A hash under which names that SameName finds equal hash alike: bit 5 of
// every byte is set, which folds the case of ASCII letters (and pairs a few
// other bytes, which then merely share a bucket). Eight bytes at a time.
struct FoldedHash {
  size_t operator()(View v) const {
    constexpr uint64_t kFold = 0x2020202020202020ull;
    uint64_t h = 0x9E3779B97F4A7C15ull * (v.size() + 1);
    auto mix = [&h](uint64_t w) {
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    };
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, v.data() + i, 8);
      mix(w | kFold);
    }
    uint64_t w = 0;
    if (i < v.size()) std::memcpy(&w, v.data() + i, v.size() - i);
    mix(w | kFold);
    // Every bit of the name reaches the low bits the buckets are picked by.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
};

struct FoldedEqual {
  bool operator()(View a, View b) const { return SameName(a, b); }
};

// Value name -> index of its item. A deleted value's item is marked, not
// removed, and its name keeps pointing at it until the value is given
// again. The names are views into the document's text.
using NameIndex = std::unordered_map<View, uint32_t, FoldedHash, FoldedEqual>;

// No item (for a name the key does not hold).
constexpr uint32_t kNoItem = 0xFFFFFFFFu;

}  // namespace

// A file taken apart once: its text, and what the key holds after all of
// its sections. The views point into text and spelled, so a Document is
// filled in place and never copied.
struct Document {
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string keyPath;  // the key it was taken apart for
  bool valid = false;
  Encoding encoding = Encoding::Bytes;
  QByteArray storage;         // holds the working text
  View text;                  // the working text (without a byte-order mark)
  View head;                  // the lines up to and including the header line
  std::vector<Block> blocks;  // blocks[0] holds the lines before any section
  bool keyExists = false;
  std::vector<Item> items;          // the key's values and comments, in order
  NameIndex where;                  // value name -> items
  std::deque<std::string> spelled;  // names with escapes undone, values joined from several lines
};

namespace {

View AsView(const QByteArray& b) { return View(b.constData(), static_cast<size_t>(b.size())); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

View Trimmed(View v) {
  while (!v.empty() && IsSpace(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsSpace(v.back())) v.remove_suffix(1);
  return v;
}

View RelativeKey(const char* keyPath) {
  View k(keyPath);
  while (!k.empty() && k.front() == '\\') k.remove_prefix(1);
  while (!k.empty() && k.back() == '\\') k.remove_suffix(1);
  return k;
}

// UTF-16 code units as UTF-8, except that an unpaired surrogate (which the
// registry allows in names and no Unicode text can hold) is written as the
// three bytes UTF-8 would give its number. Every sequence of units thus
// has its own byte string, and WorkingTextToUtf16 turns it back unchanged.
QByteArray Utf16ToWorkingText(View bytes) {
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) { return char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)); };
  QByteArray out;
  out.reserve(static_cast<qsizetype>(bytes.size()) + static_cast<qsizetype>(bytes.size() / 2));
  for (size_t i = 0; i < units; ++i) {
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

// The key a section header names: our key (ours), and whether it deletes it.
void ClassifyHeader(View trimmed, View relKey, bool& ours, bool& deletion) {
  ours = deletion = false;
  const size_t close = trimmed.rfind(']');
  if (close == View::npos || close < 1) return;
  View name = Trimmed(trimmed.substr(1, close - 1));
  if (!name.empty() && name.front() == '-') {
    deletion = true;
    name = Trimmed(name.substr(1));
  }
  while (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  const size_t slash = name.find('\\');
  if (slash == View::npos) return;
  const View hive = name.substr(0, slash);
  if (!SameName(hive, kHive) && !SameName(hive, "HKCU")) return;
  ours = SameName(name.substr(slash + 1), relKey);
}

// Takes the first line off rest and gives it without its line end ("\n"
// or "\r\n"); a final newline ends the last line and starts none. rest
// keeps pointing into the text, also when nothing is left of it.
View NextLine(View& rest) {
  const size_t nl = rest.find('\n');
  View line = rest.substr(0, nl);
  rest = nl == View::npos ? rest.substr(rest.size()) : rest.substr(nl + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

View Between(const char* from, const char* to) { return View(from, static_cast<size_t>(to - from)); }

// name and data of a value line: "name"=data or @=data.
bool ParseValueLine(View logical, Document& d, View& name, View& data) {
  const View t = Trimmed(logical);
  size_t pos = 0;
  name = View();
  if (t.empty()) return false;
  if (t.front() == '@') {
    pos = 1;
  } else if (t.front() == '"') {
    pos = 1;
    std::string* unescaped = nullptr;
    bool closed = false;
    while (pos < t.size()) {
      const char c = t[pos];
      if (c == '\\' && pos + 1 < t.size()) {
        if (!unescaped) unescaped = &d.spelled.emplace_back(t.substr(1, pos - 1));
        unescaped->push_back(t[pos + 1]);
        pos += 2;
      } else if (c == '"') {
        name = unescaped ? View(*unescaped) : t.substr(1, pos - 1);
        ++pos;
        closed = true;
        break;
      } else {
        if (unescaped) unescaped->push_back(c);
        ++pos;
      }
    }
    if (!closed) return false;
  } else {
    return false;
  }
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  if (pos >= t.size() || t[pos] != '=') return false;
  data = Trimmed(t.substr(pos + 1));
  return true;
}

// Working text: the file's own bytes for ANSI and UTF-8 files, the form
// above for UTF-16 ones; false when the bytes cannot be a registry file at
// all.
bool Decode(const QByteArray& bytes, Document& d) {
  if (bytes.startsWith("\xFF\xFE")) {
    d.encoding = Encoding::Utf16;
    if (bytes.size() % 2 != 0) return false;
    d.storage = Utf16ToWorkingText(AsView(bytes).substr(2));
    d.text = AsView(d.storage);
    return true;
  }
  // Shared, not copied.
  d.storage = bytes;
  d.text = AsView(d.storage);
  d.encoding = Encoding::Bytes;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    d.encoding = Encoding::Utf8Bom;
    d.text.remove_prefix(3);
  }
  // A NUL byte means binary content or UTF-16 without its mark.
  return d.text.find('\0') == View::npos;
}

// One item of the key's section, starting at line (already taken off
// rest): a value line with the lines that continue it, or a comment.
// Later values replace earlier ones in place, "-" deletes a value. Each
// value is found through the NameIndex, so this stays linear in the file.
void TakeItem(const char* lineStart, View first, View& rest, Document& d) {
  View piece = first;
  // A backslash at the end continues the value, even on the last line.
  bool openEnd = !piece.empty() && piece.back() == '\\';
  if (openEnd) piece.remove_suffix(1);
  View logical = piece;
  if (openEnd && !rest.empty()) {
    std::string& joined = d.spelled.emplace_back(piece);
    while (openEnd && !rest.empty()) {
      const char* pieceStart = rest.data();
      piece = Trimmed(NextLine(rest));
      // A lone "\r" after the last newline is no line, and a write leaves
      // it out (AppendLines): the value stays open as it is written.
      if (rest.empty() && Between(pieceStart, rest.data()) == "\r") break;
      openEnd = !piece.empty() && piece.back() == '\\';
      if (openEnd) piece.remove_suffix(1);
      joined.append(piece);
    }
    logical = Trimmed(joined);
  }
  Item item;
  item.rawBegin = static_cast<uint32_t>(lineStart - d.text.data());
  item.rawEnd = static_cast<uint32_t>(rest.data() - d.text.data());
  item.openEnd = openEnd;
  if (logical.empty()) return;
  if (logical.front() == ';') {
    d.items.push_back(item);
    return;
  }
  View name, data;
  if (!ParseValueLine(logical, d, name, data)) {
    // Half a line (a damaged file): no value can be read from it, and a
    // write leaves it out.
    return;
  }
  item.name = name.data();
  item.nameSize = static_cast<uint32_t>(name.size());
  item.data = data.data();
  item.dataSize = static_cast<uint32_t>(data.size());
  item.isValue = true;
  const auto same = d.where.find(name);
  const bool live = same != d.where.end() && !d.items[same->second].deleted;
  if (data == "-") {
    if (live) d.items[same->second].deleted = true;
  } else if (live) {
    // The earlier value's place, the later value's text.
    d.items[same->second] = item;
  } else {
    const auto index = static_cast<uint32_t>(d.items.size());
    d.items.push_back(item);
    if (same != d.where.end()) {
      same->second = index;
    } else {
      d.where.emplace(name, index);
    }
  }
}

// Takes the text apart in one pass: the header, the sections, and the
// key's content after every section of it ([-key] deletes the key).
void TakeApart(const QByteArray& bytes, const char* keyPath, Document& d) {
  d.keyPath = keyPath;
  if (!Decode(bytes, d)) return;
  const View text = d.text;
  View rest = text;
  for (;;) {
    if (rest.empty()) return;
    const View t = Trimmed(NextLine(rest));
    if (t.empty()) continue;
    if (t != kHeader5 && t != kHeader4) return;
    break;
  }
  d.head = Between(text.data(), rest.data());
  d.items.reserve(text.size() / 24);
  // Room for as many values as the text could hold at some two dozen bytes
  // a line, so that a large key is not hashed again and again as it grows.
  d.where.reserve(static_cast<size_t>(text.size()) / 24);

  const View relKey = RelativeKey(keyPath);
  d.blocks.emplace_back();
  const char* bodyStart = rest.data();
  bool continued = false;
  while (!rest.empty()) {
    const char* lineStart = rest.data();
    const View line = NextLine(rest);
    const View t = Trimmed(line);
    // A continued value line never starts a section, even when its next
    // piece happens to begin with "[".
    if (!t.empty() && t.front() == '[' && !continued) {
      d.blocks.back().body = Between(bodyStart, lineStart);
      Block b;
      b.headerLine = line;
      ClassifyHeader(t, relKey, b.ours, b.deletion);
      d.blocks.push_back(b);
      bodyStart = rest.data();
      continued = false;
      if (b.ours) {
        d.keyExists = !b.deletion;
        if (b.deletion) {
          // Name by name, not where.clear(): that would cost the whole
          // bucket array for every "[-key]", however few values it ends.
          for (const Item& item : d.items)
            if (item.isValue) d.where.erase(item.Name());
          d.items.clear();
        }
      }
    } else if (d.blocks.back().ours && !d.blocks.back().deletion) {
      // The item takes the lines that continue it.
      TakeItem(lineStart, t, rest, d);
      continued = false;
    } else {
      continued = !t.empty() && t.back() == '\\';
    }
  }
  d.blocks.back().body = Between(bodyStart, rest.data());
  d.valid = true;
}

// A number of at most maxDigits hex digits and nothing else: no sign, no
// "0x", no space.
std::optional<uint32_t> HexNumber(View s, size_t maxDigits) {
  if (s.size() > maxDigits) return std::nullopt;
  uint32_t v = 0;
  const char* end = s.data() + s.size();
  const auto [stop, error] = std::from_chars(s.data(), end, v, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return v;
}

bool StartsWithFolded(View s, View prefix) {
  return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

ValueRead ReadDword(View data) {
  ValueRead r;
  r.kind = ValueKind::Other;
  if (StartsWithFolded(data, "dword:")) {
    if (const std::optional<uint32_t> v = HexNumber(Trimmed(data.substr(6)), 8)) r = {ValueKind::Dword, *v};
  } else if (StartsWithFolded(data, "hex(4):")) {
    // REG_DWORD written as its four bytes, little-endian.
    View rest = data.substr(7);
    uint32_t v = 0;
    int parts = 0;
    bool ok = true;
    for (;;) {
      const size_t comma = rest.find(',');
      const View part = Trimmed(rest.substr(0, comma));
      const std::optional<uint32_t> b = ok && parts < 4 ? HexNumber(part, 2) : std::nullopt;
      ok = b.has_value();
      if (ok) v |= *b << (8 * parts);
      ++parts;
      if (comma == View::npos) break;
      rest = rest.substr(comma + 1);
    }
    if (ok && parts == 4) r = {ValueKind::Dword, v};
  }
  return r;
}

// The item of the key that holds name now, or kNoItem.
uint32_t LiveItem(const Document& d, View name) {
  if (!d.keyExists) return kNoItem;
  const auto found = d.where.find(name);
  if (found == d.where.end() || d.items[found->second].deleted) return kNoItem;
  return found->second;
}

ValueRead ReadValue(const Document& d, View name) {
  const uint32_t at = LiveItem(d, name);
  return at == kNoItem ? ValueRead{} : ReadDword(d.items[at].Data());
}

QByteArray DwordLine(const QByteArray& name, uint32_t value) {
  QByteArray out("\"");
  for (char c : name) {
    if (c == '"' || c == '\\') out.append('\\');
    out.append(c);
  }
  return out + "\"=dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
}

QByteArray KeyHeader(const char* keyPath) {
  const View rel = RelativeKey(keyPath);
  return "[" + QByteArray(kHive) + "\\" + QByteArray(rel.data(), static_cast<qsizetype>(rel.size())) + "]";
}

// Where the written text goes. Most writes change nothing (each start
// writes back what it read), so the text is first only compared with the
// old one; a buffer is made at the first difference, from the part that
// was the same.
class Out {
 public:
  explicit Out(View old) : old_(old) {}

  void Append(View v) {
    if (v.empty()) return;
    if (same_) {
      if (v.size() <= old_.size() - pos_ && std::memcmp(old_.data() + pos_, v.data(), v.size()) == 0) {
        pos_ += v.size();
        return;
      }
      same_ = false;
      text_.reserve(static_cast<qsizetype>(old_.size()) + static_cast<qsizetype>(old_.size() / 16) + 256);
      text_.append(old_.data(), static_cast<qsizetype>(pos_));
    }
    text_.append(v.data(), static_cast<qsizetype>(v.size()));
  }
  View Written() const { return same_ ? old_.substr(0, pos_) : AsView(text_); }
  bool Unchanged() const { return same_ && pos_ == old_.size(); }
  QByteArray Take() {
    if (same_) return QByteArray(old_.data(), static_cast<qsizetype>(pos_));
    return std::move(text_);
  }

 private:
  View old_;
  size_t pos_ = 0;
  bool same_ = true;
  QByteArray text_;
};

// Appends whole lines of the text, each ended by "\r\n" as the registry
// editor writes them (a line without its end gets one). Lines that already
// end so are copied in one piece.
void AppendLines(Out& out, View lines) {
  size_t copied = 0;
  for (size_t nl = lines.find('\n'); nl != View::npos; nl = lines.find('\n', nl + 1)) {
    if (nl == 0 || lines[nl - 1] != '\r') {
      out.Append(lines.substr(copied, nl - copied));
      out.Append("\r\n");
      copied = nl + 1;
    }
  }
  // What follows the last newline: the last line of a file that does not
  // end in one. A "\r" at its end is the start of the line end, and a "\r"
  // alone is no line at all.
  const size_t lastEnd = lines.rfind('\n');
  const View tail = lines.substr(lastEnd == View::npos ? 0 : lastEnd + 1);
  View rest = lines.substr(copied);
  if (tail == "\r") rest.remove_suffix(1);
  out.Append(rest);
  if (!tail.empty() && tail != "\r") out.Append(tail.back() == '\r' ? "\n" : "\r\n");
}

void AppendLine(Out& text, View l) {
  text.Append(l);
  text.Append("\r\n");
}

// Whether the text so far ends in a line that is not blank.
bool EndsInText(const Out& text) {
  const View written = text.Written();
  if (written.empty()) return false;
  const View withoutEnd = written.substr(0, written.size() - 2);
  const size_t start = withoutEnd.rfind('\n');
  return !Trimmed(withoutEnd.substr(start == View::npos ? 0 : start + 1)).empty();
}

// The key's section: its values in their order, ours (names[k] with the
// value of dwords[k]) replacing same-named ones (of any type, replaces[k]
// the item) in place, new ones at its end. Items that follow each other
// in the file are written as one range.
void RenderSection(const Document& d, const Dwords& dwords, const std::vector<QByteArray>& names,
                   const std::vector<uint32_t>& replaces, Out& text) {
  AppendLine(text, AsView(KeyHeader(d.keyPath.c_str())));
  std::vector<bool> done(dwords.size(), false);
  View run;
  auto flush = [&] {
    AppendLines(text, run);
    run = View();
  };
  for (size_t i = 0; i < d.items.size(); ++i) {
    const Item& item = d.items[i];
    if (item.deleted) continue;
    size_t k = 0;
    while (k < dwords.size() && (done[k] || replaces[k] != i)) ++k;
    if (k < dwords.size()) {
      flush();
      AppendLine(text, AsView(DwordLine(names[k], dwords[k].second)));
      done[k] = true;
      continue;
    }
    const View raw = Between(d.text.data() + item.rawBegin, d.text.data() + item.rawEnd);
    if (!run.empty() && run.data() + run.size() == raw.data()) {
      run = View(run.data(), run.size() + raw.size());
    } else {
      flush();
      run = raw;
    }
    if (item.openEnd) {
      // A value whose last line still ends in "\\" would swallow the
      // line written after it: an empty line ends it.
      flush();
      AppendLine(text, View());
    }
  }
  flush();
  for (size_t k = 0; k < dwords.size(); ++k)
    if (!done[k]) AppendLine(text, AsView(DwordLine(names[k], dwords[k].second)));
  AppendLine(text, View());
}

// The working text of the file with the values stored, into text (which
// compares it with the document's own).
void Render(const Document& d, const Dwords& dwords, Out& text) {
  // Each of our names, and the item of the key it replaces when it has one.
  std::vector<QByteArray> names;
  std::vector<uint32_t> replaces;
  for (const auto& [name, value] : dwords) {
    names.push_back(name.toUtf8());
    replaces.push_back(LiveItem(d, AsView(names.back())));
  }
  auto section = [&] { RenderSection(d, dwords, names, replaces, text); };

  bool placed = false;
  if (d.valid) {
    AppendLines(text, d.head);
    for (const Block& b : d.blocks) {
      if (b.ours) {
        // Every section of the key becomes the one written at the place of
        // the first.
        if (!placed) section();
        placed = true;
        continue;
      }
      if (!b.headerLine.empty()) AppendLine(text, b.headerLine);
      AppendLines(text, b.body);
    }
  } else {
    AppendLine(text, kHeader5);
  }
  if (!placed) {
    if (EndsInText(text)) AppendLine(text, View());
    section();
  }
}

// The file's bytes for a working text, in the document's encoding (a
// damaged file's new text is plain).
QByteArray Encoded(const Document& d, QByteArray text) {
  switch (d.valid ? d.encoding : Encoding::Bytes) {
    case Encoding::Utf16: return WorkingTextToUtf16(text);
    case Encoding::Utf8Bom: return text.prepend("\xEF\xBB\xBF");
    case Encoding::Bytes: break;
  }
  return text;
}

}  // namespace

RegKeyView::RegKeyView(const QByteArray& fileBytes, const char* keyPath) : d_(std::make_unique<Document>()) {
  TakeApart(fileBytes, keyPath, *d_);
}

RegKeyView::RegKeyView(RegKeyView&&) noexcept = default;
RegKeyView& RegKeyView::operator=(RegKeyView&&) noexcept = default;
RegKeyView::~RegKeyView() = default;

bool RegKeyView::FileValid() const { return d_->valid; }

bool RegKeyView::KeyExists() const { return d_->keyExists; }

ValueRead RegKeyView::Read(const QString& name) const { return ReadValue(*d_, AsView(name.toUtf8())); }

std::vector<std::pair<QByteArray, QByteArray>> RegKeyView::Values() const {
  std::vector<std::pair<QByteArray, QByteArray>> values;
  values.reserve(d_->items.size());
  for (const Item& item : d_->items) {
    if (item.isValue && !item.deleted)
      values.emplace_back(QByteArray(item.name, item.nameSize), QByteArray(item.data, item.dataSize));
  }
  return values;
}

std::optional<QByteArray> RegKeyView::Rewritten(const Dwords& dwords) const {
  Out text(d_->text);
  Render(*d_, dwords, text);
  if (d_->valid && text.Unchanged()) return std::nullopt;
  return Encoded(*d_, text.Take());
}

QByteArray UpdateDwords(const QByteArray& fileBytes, const Dwords& dwords, const char* keyPath) {
  Document d;
  TakeApart(fileBytes, keyPath, d);
  Out text(d.text);
  Render(d, dwords, text);
  return Encoded(d, text.Take());
}

}  // namespace soundstore
