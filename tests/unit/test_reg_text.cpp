// The settings file's text format on its own: which key and values a text
// holds, and the text written back with values stored. No file is touched.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound/reg_text.h"

// Readable failure messages for the Qt types compared here.
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace {

using soundstore::RegKeyView;
using soundstore::UpdateDwords;
using soundstore::ValueKind;

TEST(SoundStoreFormat, KeyAndValueRules) {
  const QByteArray head = "REGEDIT4\n\n";
  struct Row {
    QByteArray text;
    bool keyExists;
    ValueKind kind;
    uint32_t value;
  };
  const Row rows[] = {
      {head + "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:0000002a\n", true, ValueKind::Dword,
       42},
      {head + "[hkcu\\software\\tarvonel\\brimvale\\]\n\"BEEP_ON\"=DWORD:1\n", true, ValueKind::Dword, 1},
      {head + "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\n", true, ValueKind::Missing, 0},
      {head + "[HKEY_CURRENT_USER\\Software\\Tarvonel]\n\"Beep_On\"=dword:1\n", false, ValueKind::Missing, 0},
      {head + "[HKEY_LOCAL_MACHINE\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:1\n", false, ValueKind::Missing,
       0},
      // Later sections and lines win; "-" deletes a value, [-key] the key.
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:1\n[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_"
              "On\"=dword:2\n",
       true, ValueKind::Dword, 2},
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:1\n\"Beep_On\"=-\n", true, ValueKind::Missing,
       0},
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:1\n[-HKCU\\Software\\Tarvonel\\Brimvale]\n",
       false, ValueKind::Missing, 0},
      // Not a REG_DWORD of 4 bytes.
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:100000000\n", true, ValueKind::Other, 0},
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=hex(4):01,00,00\n", true, ValueKind::Other, 0},
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=hex(b):01,00,00,00,00,00,00,00\n", true,
       ValueKind::Other, 0},
      {head + "[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=dword:xyz\n", true, ValueKind::Other, 0},
  };
  for (const Row& r : rows) {
    RegKeyView key(r.text);
    SCOPED_TRACE(r.text.toStdString());
    EXPECT_TRUE(key.FileValid());
    EXPECT_EQ(key.KeyExists(), r.keyExists);
    EXPECT_EQ(key.Read("Beep_On").kind, r.kind);
    EXPECT_EQ(key.Read("Beep_On").value, r.value);
  }
}

// Tens of thousands of short values, some deleted with "-" and some given
// again (in another case), read and written back as a plain list of them
// says: in order, each with its latest text.
TEST(SoundStoreFormat, ManyValuesDeletedAndGivenAgain) {
  QByteArray text = "REGEDIT4\n\n[HKCU\\Software\\Tarvonel\\Brimvale]\n";
  // The model: values in file order (a deleted one left empty), found by
  // their lower-case names.
  std::vector<std::pair<QByteArray, QByteArray>> values;
  std::map<QByteArray, size_t> where;
  auto give = [&](const QByteArray& name, const QByteArray& data) {
    text += "\"" + name + "\"=" + data + "\n";
    auto it = where.find(name.toLower());
    if (data == "-") {
      if (it != where.end()) {
        values[it->second] = {};
        where.erase(it);
      }
    } else if (it != where.end()) {
      values[it->second] = {name, data};
    } else {
      where[name.toLower()] = values.size();
      values.emplace_back(name, data);
    }
  };
  const int n = 20000;
  for (int i = 0; i < n; ++i) give("v" + QByteArray::number(i), QByteArray::number(i));
  for (int i = 0; i < n; i += 97) give("v" + QByteArray::number(i), "-");
  for (int i = 0; i < n; i += 89) give("V" + QByteArray::number(i), "x");

  std::vector<std::pair<QByteArray, QByteArray>> expected;
  for (const auto& v : values)
    if (!v.first.isEmpty()) expected.push_back(v);
  const QByteArray written = soundstore::UpdateDwords(text, {{"Beep_On", 1}});
  EXPECT_EQ(RegKeyView(text).Values(), expected);
  expected.emplace_back("Beep_On", "dword:00000001");
  EXPECT_EQ(RegKeyView(written).Values(), expected);
}

// Line ends are written as the registry editor writes them; what follows
// the last newline is a line only when it holds more than a "\r".
TEST(SoundStoreFormat, LineEndsAreWrittenAsCrLf) {
  const QByteArray section = "[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n\"Beep_On\"=dword:00000001\r\n\r\n";
  const struct {
    QByteArray text, written;
  } rows[] = {
      {"REGEDIT4\n[HKCU\\Other]\n\"a\"=\"b\"\n\n\r", "REGEDIT4\r\n[HKCU\\Other]\r\n\"a\"=\"b\"\r\n\r\n" + section},
      {"REGEDIT4\r\n[HKCU\\Other]\r\n\"a\"=\"b\"\r", "REGEDIT4\r\n[HKCU\\Other]\r\n\"a\"=\"b\"\r\n\r\n" + section},
      {"REGEDIT4\n[HKCU\\Other]\r\r\n\"a\"=\"b\"", "REGEDIT4\r\n[HKCU\\Other]\r\r\n\"a\"=\"b\"\r\n\r\n" + section},
  };
  for (const auto& r : rows)
    EXPECT_EQ(soundstore::UpdateDwords(r.text, {{"Beep_On", 1}}), r.written) << r.text.toHex().toStdString();
}

// A value whose last line ends in a backslash must not take in the lines
// written after it.
TEST(SoundStoreFormat, OpenContinuationAtTheEndOfTheSectionStaysItsOwn) {
  const QByteArray text = "REGEDIT4\n\n[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Blob\"=hex:01,\\";
  const QByteArray written = soundstore::UpdateDwords(text, {{"Beep_On", 1}});
  RegKeyView before(text), after(written);
  ASSERT_EQ(after.Values().size(), 2u);
  EXPECT_EQ(after.Values()[0], before.Values()[0]);
  EXPECT_EQ(after.Read("Beep_On").kind, ValueKind::Dword);
}

// A lone "\r" after the last newline is no line, and a write leaves it out:
// the value it would have ended stays open, and must still not take in the
// lines written after it.
TEST(SoundStoreFormat, OpenContinuationBeforeALoneCarriageReturnStaysItsOwn) {
  const QByteArray text = "REGEDIT4\n\n[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Blob\"=hex:01,\\\n\r";
  const QByteArray written = UpdateDwords(text, {{"Beep_On", 1}});
  const RegKeyView before(text), after(written);
  EXPECT_EQ(after.Values(),
            (std::vector<std::pair<QByteArray, QByteArray>>{before.Values()[0], {"Beep_On", "dword:00000001"}}));
  EXPECT_EQ(UpdateDwords(written, {{"Beep_On", 1}}), written);
}

// What a DWORD's digits may be: at most eight hex digits (two a byte in
// hex(4)), of either case, and nothing else.
TEST(SoundStoreFormat, DwordDigits) {
  const struct {
    const char* data;
    ValueKind kind;
    uint32_t value;
  } rows[] = {
      {"dword:ffffffff", ValueKind::Dword, 0xFFFFFFFFu},
      {"dword:aBcD", ValueKind::Dword, 0xABCDu},
      {"dword:  7 ", ValueKind::Dword, 7},
      {"dword:000000001", ValueKind::Other, 0},
      {"dword:", ValueKind::Other, 0},
      {"dword:-1", ValueKind::Other, 0},
      {"dword:+1", ValueKind::Other, 0},
      {"dword:0x1", ValueKind::Other, 0},
      {"dword:1 2", ValueKind::Other, 0},
      {"dword:1g", ValueKind::Other, 0},
      {"hex(4):ff,0,00, 1", ValueKind::Dword, 0x010000FFu},
      {"HEX(4):01,02,03,04", ValueKind::Dword, 0x04030201u},
      {"hex(4):100,0,0,0", ValueKind::Other, 0},
      {"hex(4):-1,0,0,0", ValueKind::Other, 0},
      {"hex(4):,0,0,0", ValueKind::Other, 0},
      {"hex(4):1,2,3,4,5", ValueKind::Other, 0},
      {"hex(4):0x1,2,3,4", ValueKind::Other, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.data);
    const RegKeyView key("REGEDIT4\n\n[HKCU\\Software\\Tarvonel\\Brimvale]\n\"Beep_On\"=" + QByteArray(r.data) + "\n");
    EXPECT_EQ(key.Read("Beep_On").kind, r.kind);
    EXPECT_EQ(key.Read("Beep_On").value, r.value);
  }
}

// Names are one when they differ only in the case of ASCII letters; bytes
// that merely look alike when folded (such as "@" and "`", or the two cases
// of a letter of some code page) keep their names apart.
TEST(SoundStoreFormat, OnlyAsciiLettersMatchWithoutCase) {
  const QByteArray text =
      "REGEDIT4\n\n[HKCU\\Software\\Tarvonel\\Brimvale]\n"
      "\"a@\"=dword:1\n\"a`\"=dword:2\n\"\xC9\"=dword:3\n\"\xE9\"=dword:4\n\"Q\"=dword:5\n\"q\"=dword:6\n";
  const std::vector<std::pair<QByteArray, QByteArray>> expected{
      {"a@", "dword:1"}, {"a`", "dword:2"}, {"\xC9", "dword:3"}, {"\xE9", "dword:4"}, {"q", "dword:6"}};
  const RegKeyView key(text);
  EXPECT_EQ(key.Values(), expected);
  EXPECT_EQ(key.Read("A@").value, 1u);
  EXPECT_EQ(key.Read("a`").value, 2u);
  EXPECT_EQ(key.Read("Q").value, 6u);
}

// The key deleted and given again many times over: only what its last
// section gives is left, and a name of an earlier round is no value.
TEST(SoundStoreFormat, KeyDeletedAndGivenAgainManyTimes) {
  const QByteArray section = "[HKCU\\Software\\Tarvonel\\Brimvale]\n";
  QByteArray text = "REGEDIT4\n\n";
  for (int round = 0; round < 2000; ++round) {
    const QByteArray n = QByteArray::number(round);
    text += section + "\"v" + n + "\"=dword:1\n\"Beep_On\"=dword:" + QByteArray::number(round, 16) + "\n";
    text += "[-HKCU\\Software\\Tarvonel\\Brimvale]\n";
  }
  text += section + "\"Last\"=\"x\"\n\"BEEP_ON\"=dword:2a\n";
  const RegKeyView key(text);
  const std::vector<std::pair<QByteArray, QByteArray>> expected{{"Last", "\"x\""}, {"BEEP_ON", "dword:2a"}};
  EXPECT_EQ(key.Values(), expected);
  EXPECT_EQ(key.Read("Beep_On").value, 42u);
  EXPECT_EQ(key.Read("v1999").kind, ValueKind::Missing);
  // Written back, the key is one section holding its last values.
  const RegKeyView written(UpdateDwords(text, {{"Beep_On", 1}, {"v7", 7}}));
  const std::vector<std::pair<QByteArray, QByteArray>> rewritten{
      {"Last", "\"x\""}, {"Beep_On", "dword:00000001"}, {"v7", "dword:00000007"}};
  EXPECT_EQ(written.Values(), rewritten);
}

// A text that already holds the values as they would be written needs no
// writing, in every encoding; any other text is rewritten as UpdateDwords
// writes it.
TEST(SoundStoreFormat, OnlyAChangedTextIsRewritten) {
  const QByteArray plain =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvonel\\Brimvale]\r\n"
      "\"Other\"=\"x\"\r\n\"Beep_On\"=dword:00000001\r\n\r\n";
  QByteArray utf16("\xFF\xFE", 2);
  for (char c : plain) utf16.append(c).append('\0');
  for (const QByteArray& text : {plain, "\xEF\xBB\xBF" + plain, utf16}) {
    SCOPED_TRACE(text.toHex().toStdString());
    EXPECT_EQ(RegKeyView(text).Rewritten({{"Beep_On", 1}}), std::nullopt);
    EXPECT_EQ(RegKeyView(text).Rewritten({{"beep_on", 1}}), UpdateDwords(text, {{"beep_on", 1}}));
    EXPECT_EQ(RegKeyView(text).Rewritten({{"Beep_On", 0}}), UpdateDwords(text, {{"Beep_On", 0}}));
  }
  for (const QByteArray& text : {QByteArray(), QByteArray("Beep_On=1"), QByteArray(plain).replace("\r\n", "\n")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(RegKeyView(text).Rewritten({{"Beep_On", 1}}), UpdateDwords(text, {{"Beep_On", 1}}));
  }
}

}  // namespace
