/*
 * Turns a teacher's JSON question source into checked questions and writes them to an encrypted
 * bank. ParseSource reads each entry into a Question, reporting and dropping the bad ones.
 * Validate then runs QuestionCheck on each question, checks the count, and adds the shown-text and
 * spoken-text checks. Every message comes from FieldError, so it names the question by its number
 * and opening words, and names the field at fault. Short words are joined with no-break spaces as
 * the texts are read, so the later break check finds only the spaces left breakable. WriteBank
 * builds the bank in a side file and renames it into place.
 */
#include "questionbank/bank_source.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "questionbank/sqlite_cipher.h"
#include "questionbank/tickets_db.h"

namespace questionbank {

namespace {

const QString kClause = QStringLiteral("Clause");

// A field the source may leave out: the optional bank columns except the
// clause, which every question must cite.
bool MayBeLeftOut(const QuestionField& f) { return f.IsOptional() && f.Name() != kClause; }

// "question 3 «Можно ли ехать…»": the number in source order and the start
// of its text, so that a teacher finds it in the source.
QString Where(int index, const QString& text) {
  // Takes up to 40 characters of the text and adds an ellipsis only when more was cut. An entry
  // without text, such as one that is not an object, gets its one-based number alone.
  QString head = text.left(40);
  if (text.size() > 40) head += QStringLiteral("…");
  if (head.isEmpty()) return QStringLiteral("question %1").arg(index + 1);
  return QStringLiteral("question %1 «%2»").arg(index + 1).arg(head);
}

// U+00A0 is the space JoinShortWords writes and the space the break check asks teachers for.
constexpr char16_t kNoBreakSpace = 0x00a0;

// Say and VarSay_N are the spoken fields: IsShownText leaves them out, and CheckSpokenTexts
// compares them with what is shown.
bool IsSpokenField(const QString& name) {
  return name == QLatin1String("Say") || name.startsWith(QLatin1String("VarSay_"));
}

// A text as words: runs of letters (lower case, without stress marks) and
// numbers ("7", "24.8", "0,3", "4.5.2"); everything else separates them.
QStringList Words(const QString& text) {
  QStringList words;
  QString word;
  bool number = false;
  // Adds the word being built, if there is one, and starts a new word.
  auto flush = [&] {
    if (!word.isEmpty()) words << word;
    word.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // U+0301 is the combining acute accent, the stress mark, so a stressed spoken word still
    // equals its unmarked shown form.
    if (c == QChar(0x0301)) continue;
    // A point or comma stays in a number only when a digit follows it: "24,8" is one word, while
    // the full stop ending "в 7." is a separator.
    const bool inNumber = number && (c == u'.' || c == u',') && i + 1 < text.size() && text[i + 1].isDigit();
    if (c.isLetter() || c.isDigit() || inNumber) {
      // A change between letters and digits ends the word: "7км" gives "7" and "км", and "24,8 км"
      // gives "24,8" and "км".
      if (!word.isEmpty() && (c.isDigit() || inNumber) != number) flush();
      number = c.isDigit() || inNumber;
      word += c.toLower();
    } else {
      flush();
    }
  }
  flush();
  return words;
}

// Words builds every number word starting with a digit, so the first character is enough to tell.
bool IsNumber(const QString& word) { return !word.isEmpty() && word.front().isDigit(); }

// A number word's value (any case: "семи", "четырнадцати"), or -1. The
// stems are tried longest first, so that "пятнадцать" is not "пять".
int NumberWordValue(const QString& w) {
  static const std::pair<const char*, int> kStems[] = {
      {"одиннадцат", 11}, {"двенадцат", 12}, {"тринадцат", 13},   {"четырнадцат", 14}, {"пятнадцат", 15},
      {"шестнадцат", 16}, {"семнадцат", 17}, {"восемнадцат", 18}, {"девятнадцат", 19}, {"двадцат", 20},
      {"тридцат", 30},    {"сорок", 40},     {"пятьдесят", 50},   {"пятидесят", 50},   {"шестьдесят", 60},
      {"шестидесят", 60}, {"семьдесят", 70}, {"семидесят", 70},   {"восемьдесят", 80}, {"восьмидесят", 80},
      {"девяност", 90},   {"десят", 10},     {"ноль", 0},         {"нол", 0},          {"нул", 0},
      {"один", 1},        {"одн", 1},        {"дв", 2},           {"три", 3},          {"тр", 3},
      {"четыр", 4},       {"пят", 5},        {"шест", 6},         {"сем", 7},          {"восем", 8},
      {"восьм", 8},       {"девят", 9}};
  // The first stem in table order that begins the word wins, so a longer stem must come before any
  // shorter stem it starts with: "пятьдесят" placed after "пят" would read as 5. The words arrive
  // lower-cased from Words, to match the stems.
  for (const auto& [stem, value] : kStems)
    if (w.startsWith(QString::fromUtf8(stem))) return value;
  return -1;
}

// Spoken words from the start of words as a number as it is written
// ("двадцать четыре точка восемь": "24.8"; "ноль целых три десятых":
// "0,3"), and how many words it took; an empty text when they begin with
// no number.
std::pair<QString, qsizetype> SpokenNumber(const QStringList& words) {
  QString number;
  int part = -1;  // the sum of the current part; -1 before its first word
  qsizetype n = 0;
  for (; n < words.size(); ++n) {
    const QString& w = words[n];
    if (w == QStringLiteral("точка") || w.startsWith(QStringLiteral("цел"))) {
      // A point or "целых" with no number before it ends the spoken number, and that word stays
      // unused.
      if (part < 0) break;
      number += QString::number(part) + (w == QStringLiteral("точка") ? u'.' : u',');
      part = -1;
      continue;
    }
    // The fraction's name ends it: "три десятых".
    if (w.startsWith(QStringLiteral("десятых")) || w.startsWith(QStringLiteral("сотых"))) {
      // The fraction's name counts as used, so "десятых" is not taken for a unit.
      ++n;
      break;
    }
    // This comes after the fraction names because "десятых" begins with the stem "десят" and would
    // add 10.
    const int value = NumberWordValue(w);
    if (value < 0) break;
    // Words within one part add up: "двадцать четыре" is 20, then 20 + 4 = 24, and max turns the
    // -1 start into 0. Traced: "ноль целых три десятых" gives "0," at "целых", then 3, then stops
    // after "десятых" with 4 words used and the text "0,3".
    part = std::max(part, 0) + value;
  }
  // A part still open is written out. When nothing is said after "точка", the text ends in a bare
  // separator, such as "24.".
  if (part >= 0) number += QString::number(part);
  return {number, n};
}
// Unit abbreviations a number may carry, which its words then say too.
bool IsUnit(const QString& word) {
  // Compared with the lower-cased words that Words produces.
  static const QStringList kUnits = {"м", "км", "см", "мм", "кг", "ч", "мин", "с"};
  return kUnits.contains(word);
}
// Spaces at which a line does not break.
bool IsNoBreakSpace(QChar c) {
  // These are U+00A0 no-break space, U+202F narrow no-break space, U+2007 figure space and U+2060
  // word joiner.
  return c == kNoBreakSpace || c == QChar(0x202f) || c == QChar(0x2007) || c == QChar(0x2060);
}
// Spaces at which a line may break: every other white space, and the
// zero-width space.
bool IsBreakSpace(QChar c) { return (c.isSpace() && !IsNoBreakSpace(c)) || c == QChar(0x200b); }
// Em dash and en dash. The space before one is checked, so that the dash cannot begin a line.
bool IsDash(QChar c) { return c == QChar(0x2014) || c == QChar(0x2013); }
// A letter that stands alone: no letter or digit before it, a space after.
bool IsShortWordAt(const QString& t, qsizetype i) {
  // A space or zero-width space must follow, so "в," or "в." is not a short word. U+00A0 counts as
  // a space here, which lets BreaksAfterShortWord look past it.
  return t[i].isLetter() && (i == 0 || !t[i - 1].isLetterOrNumber()) && i + 1 < t.size() &&
         (t[i + 1].isSpace() || t[i + 1] == QChar(0x200b));
}

// The fields a learner reads on screen or in the note (the spoken texts
// are heard, never shown).
bool IsShownText(const QuestionField& f) {
  // These fields hold picture names or layout settings, not text for the learner.
  static const QStringList kPictureFields = {"Graph", "VarGraph", "NotePlace", "Subject"};
  return f.IsText() && !kPictureFields.contains(f.Name()) && !IsSpokenField(f.Name());
}

// Every error line gives where the question is, then the field, then the problem.
QString FieldError(int index, const QString& text, const QString& field, const QString& problem) {
  return QStringLiteral("%1: field %2: %3").arg(Where(index, text), field, problem);
}

}  // namespace

// Replaces only a plain ASCII space, either after a lone letter or before a dash. For example, "в
// город — да" gets U+00A0 after "в" and before "—". Other kinds of space in those places are left
// for BreaksAfterShortWord to report.
QString JoinShortWords(const QString& text) {
  QString t = text;
  for (qsizetype i = 0; i + 1 < t.size(); ++i) {
    if (t[i + 1] != QLatin1Char(' ')) continue;
    if (IsShortWordAt(t, i) || (i + 2 < t.size() && IsDash(t[i + 2]))) t[i + 1] = kNoBreakSpace;
  }
  return t;
}

// Returns the position of the first breakable space after a one-letter word or before a dash,
// searching the whole run of spaces, or -1 when there is none. For "в  город", where
// JoinShortWords turned only the first space into U+00A0, it returns 2, the second space.
qsizetype BreaksAfterShortWord(const QString& t) {
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (IsShortWordAt(t, i)) {
      qsizetype j = i + 1;
      while (j < t.size() && (t[j].isSpace() || t[j] == QChar(0x200b))) {
        if (IsBreakSpace(t[j])) return j;
        ++j;
      }
    }
    // Walks back over the run of spaces before the dash.
    if (IsDash(t[i])) {
      for (qsizetype j = i - 1; j >= 0 && (t[j].isSpace() || t[j] == QChar(0x200b)); --j)
        if (IsBreakSpace(t[j])) return j;
    }
  }
  return -1;
}

// Returns the questions that read without error, in source order. A faulty entry is reported and
// left out while the rest are still read. A fault in the whole document gives a single message and
// no questions.
std::vector<Question> ParseSource(const QByteArray& json, QStringList& errors) {
  std::vector<Question> out;
  QJsonParseError pe{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
  if (pe.error != QJsonParseError::NoError) {
    // The offset as line and column: that is what an editor shows.
    int line = 1, col = 1;
    // Columns count characters: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
    // Cyrillic letter moves the column by one.
    for (int i = 0; i < pe.offset && i < json.size(); ++i) {
      if (json[i] == '\n') {
        ++line;
        col = 1;
      } else if ((static_cast<unsigned char>(json[i]) & 0xC0) != 0x80) {
        ++col;
      }
    }
    errors << QStringLiteral("line %1, column %2: not valid JSON: %3").arg(line).arg(col).arg(pe.errorString());
    return out;
  }
  if (!doc.isObject() || !doc.object().value("questions").isArray()) {
    errors << QStringLiteral("the source must be an object with an array \"questions\"");
    return out;
  }
  const QJsonArray arr = doc.object().value("questions").toArray();
  // These are the only keys an entry may have; any other key is reported below.
  const QStringList& expected = FieldNames();
  for (int i = 0; i < arr.size(); ++i) {
    if (!arr[i].isObject()) {
      errors << QStringLiteral("%1: not an object").arg(Where(i, {}));
      continue;
    }
    const QJsonObject o = arr[i].toObject();
    Question q;
    // The text first, so that every later message can quote it.
    if (o.value("QText").isString()) q.QText = JoinShortWords(TrimField(o.value("QText").toString()));
    bool ok = true;
    // Each field and its value; false with the error noted.
    auto read = [&](const QString& f, bool isText, const std::function<void(const QVariant&)>& set) {
      if (!o.contains(f)) {
        errors << FieldError(i, q.QText, f, QStringLiteral("missing"));
        return false;
      }
      const QJsonValue v = o.value(f);
      if (isText) {
        if (!v.isString()) {
          errors << FieldError(i, q.QText, f, QStringLiteral("must be a text in double quotes"));
          return false;
        }
        set(TrimField(v.toString()));
        return true;
      }
      // A non-number reads as NaN, which fails floor(d) != d. The bounds keep the int cast in
      // range, so both 3.5 and 2e9 are refused.
      const double d = v.toDouble(std::nan(""));
      if (!v.isDouble() || std::floor(d) != d || d < -1000000 || d > 1000000) {
        errors << FieldError(i, q.QText, f, QStringLiteral("must be a whole number"));
        return false;
      }
      set(static_cast<int>(d));
      return true;
    };
    for (const QuestionField& f : QuestionFields()) {
      // An optional field left out keeps the value the Question was built with and is not
      // reported.
      if (MayBeLeftOut(f) && !o.contains(f.Name())) continue;
      const bool shown = IsShownText(f);
      // read comes first in the &&, so every field is read and reported even after an earlier one
      // has failed.
      ok = read(f.Name(), f.IsText(),
                [&](const QVariant& v) { f.Set(q, shown ? QVariant(JoinShortWords(v.toString())) : v); }) &&
           ok;
    }
    // A key that is not a field name is an error, so a misspelt field is reported rather than
    // silently ignored.
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (!expected.contains(it.key())) {
        errors << FieldError(i, q.QText, it.key(),
                             QStringLiteral("unknown field (the fields are %1)").arg(expected.join(", ")));
        ok = false;
      }
    }
    // The bank may lack a clause (an older one does); the source may not.
    if (ok && q.Clause.isEmpty()) {
      errors << FieldError(i, q.QText, kClause, QStringLiteral("empty; cite the clause of the traffic rules"));
      ok = false;
    }
    if (ok) out.push_back(q);
  }
  return out;
}

namespace {

// The problems of one question, each naming its field.
class QuestionCheck {
 public:
  // Holds references to the question, the layout callback and the error list, so it lives only for
  // one Run, which is how Validate uses it.
  QuestionCheck(int index, const Question& q, const MissingLayouts& missing, QStringList& errors)
      : index_(index), q_(q), missing_(missing), errors_(errors) {}

  void Run() {
    if (q_.QText.isEmpty()) Err("QText", QStringLiteral("empty; every question needs its text"));
    if (q_.Aspect_43 != 0 && q_.Aspect_43 != 1)
      Err("Aspect_43", QStringLiteral("%1; use 1 for a 4:3 picture, 0 for a wide one").arg(q_.Aspect_43));
    if (q_.AutoRotation != 0 && q_.AutoRotation != 1)
      Err("AutoRotation",
          QStringLiteral("%1; use 1 to shuffle the variants, 0 to keep their order").arg(q_.AutoRotation));
    if (q_.Graph.isEmpty()) Err("Graph", QStringLiteral("empty; every question needs its picture"));
    CheckName("Graph", q_.Graph);
    CheckNotePlace();
    // A question's variants are either pictures or texts, and each kind has its own rules.
    if (q_.HasGraphicVariants()) {
      CheckGraphicVariants();
    } else {
      CheckTextVariants();
    }
  }

 private:
  void Err(const QString& field, const QString& problem) { errors_ << FieldError(index_, q_.QText, field, problem); }

  // An empty name is accepted here: Run reports an empty Graph itself, and variant names may be
  // empty. The layout check runs only when missing_ is set, and it lists every layout that lacks
  // the picture.
  void CheckName(const QString& field, const QString& name) {
    if (name.isEmpty()) return;
    if (!IsPictureName(name)) {
      Err(field,
          QStringLiteral("\"%1\" is not a picture name (letters, digits, _ and - only, no extension)").arg(name));
      return;
    }
    if (missing_) {
      const QStringList lacking = missing_(name);
      if (!lacking.isEmpty())
        Err(field, QStringLiteral("picture \"%1\" is missing for layout %2").arg(name, lacking.join(", ")));
    }
  }

  // Bottom is the side used when NotePlace is left out. An empty subject needs no room check.
  // Otherwise the subject must lie inside the picture and leave the note enough room on its side.
  void CheckNotePlace() {
    NoteSide side = NoteSide::Bottom;
    if (!ParseNotePlace(q_.NotePlace, &side))
      Err("NotePlace",
          QStringLiteral("\"%1\"; use top, bottom, left or right (or leave it out for bottom)").arg(q_.NotePlace));
    QRect subject;
    const QRect picture(QPoint(0, 0), DesignPictureSize(q_));
    if (!ParseSubject(q_.Subject, &subject)) {
      Err("Subject", QStringLiteral("\"%1\"; write the region as \"x y w h\" in the picture's units").arg(q_.Subject));
      return;
    }
    if (subject.isEmpty()) return;
    if (!picture.contains(subject)) {
      Err("Subject", QStringLiteral("\"%1\" reaches outside the %2 x %3 picture")
                         .arg(q_.Subject)
                         .arg(picture.width())
                         .arg(picture.height()));
      return;
    }
    // The room the note keeps on its side of the subject.
    const int room = side == NoteSide::Top      ? subject.top()
                     : side == NoteSide::Bottom ? picture.bottom() - subject.bottom()
                     : side == NoteSide::Left   ? subject.left()
                                                : picture.right() - subject.right();
    // QRect right() and bottom() are the last column and row, so room counts the units strictly
    // outside the subject. In an 800 x 600 picture, the subject "100 100 200 200" has bottom 299,
    // so it leaves 599 - 299 = 300 below and 100 above.
    const int least = (side == NoteSide::Top || side == NoteSide::Bottom) ? kLeastNoteHeight : kLeastNoteWidth;
    if (room < least)
      Err("NotePlace", QStringLiteral("%1 leaves %2 units beside the subject \"%3\"; the note needs %4")
                           .arg(q_.NotePlace.isEmpty() ? QStringLiteral("bottom") : q_.NotePlace)
                           .arg(room)
                           .arg(q_.Subject)
                           .arg(least));
  }

  // Here VarText_N hold picture names and are checked like Graph. The answer must be 1 to 5,
  // whichever names are filled.
  void CheckGraphicVariants() {
    CheckName("VarGraph", q_.VarGraph);
    // The 4:3 frame cursor follows Aspect_43 even over graphic variants.
    if (q_.Aspect_43 == 1) Err("Aspect_43", QStringLiteral("must be 0 for a question with graphic variants"));
    for (int v = 0; v < 5; ++v) CheckName(QStringLiteral("VarText_%1").arg(v + 1), q_.VarText[v]);
    if (q_.RightAnswer < 1 || q_.RightAnswer > 5)
      Err("RightAnswer", QStringLiteral("%1 is not one of the five graphic variants (1..5)").arg(q_.RightAnswer));
  }

  void CheckTextVariants() {
    for (int v = 0; v < 5; ++v)
      if (!q_.VarMeaning[v].isEmpty())
        Err(QStringLiteral("VarMeaning_%1").arg(v + 1),
            QStringLiteral("only graphic variants are told in words; a text variant says it itself"));
    // count is the number of filled variants. firstEmpty is the one-based number of the first
    // empty variant, or 0 while none has been found.
    int count = 0;
    int firstEmpty = 0;
    for (int v = 0; v < 5; ++v) {
      const QString field = QStringLiteral("VarText_%1").arg(v + 1);
      if (q_.VarText[v].isEmpty()) {
        if (!firstEmpty) firstEmpty = v + 1;
        continue;
      }
      ++count;
      // Variants must be filled from the first without gaps. With VarText_1 and VarText_3 filled
      // and VarText_2 empty, VarText_3 is reported, and its count of 2 still meets the minimum.
      if (firstEmpty)
        Err(field, QStringLiteral("follows the empty VarText_%1; fill the variants from VarText_1 without gaps")
                       .arg(firstEmpty));
      // VarText[v][0] exists because empty texts were skipped above; only ASCII digits are
      // reported.
      if (q_.VarText[v][0].isDigit() && q_.VarText[v][0].unicode() < 128)
        Err(field, QStringLiteral("begins with a digit, so the screen would show it without its number; reword it"));
    }
    if (count < 2) Err("VarText_2", QStringLiteral("a question needs at least two variants"));
    // The range test comes first, so VarText is indexed only with 0 to 4.
    if (q_.RightAnswer < 1 || q_.RightAnswer > 5 || q_.VarText[q_.RightAnswer - 1].isEmpty())
      Err("RightAnswer", QStringLiteral("%1 is not one of the non-empty variants").arg(q_.RightAnswer));
  }

  int index_;
  const Question& q_;
  const MissingLayouts& missing_;
  QStringList& errors_;
};

}  // namespace

// Collects every problem instead of stopping at the first. Problems for each question come first,
// in question order, followed by the count, shown-text and spoken-text checks.
QStringList Validate(const std::vector<Question>& questions, const MissingLayouts& missing) {
  QStringList errors;
  for (int i = 0; i < static_cast<int>(questions.size()); ++i) QuestionCheck(i, questions[i], missing, errors).Run();
  // Counts the questions passed in, so entries that ParseSource dropped do not count.
  if (questions.size() < 10)
    errors << QStringLiteral("the source holds %1 questions; a ticket needs at least 10").arg(questions.size());
  errors << CheckShownTexts(questions);
  errors << CheckSpokenTexts(questions);
  return errors;
}

// Compares the texts word by word, with the spoken cursor j moving along with the shown index i;
// only a shown number may be said differently, in words. For shown "Скорость 60 км" and spoken
// "скорость шестьдесят км": "60" takes the unit "км", said is "шестьдесят км", and SpokenNumber
// gives "60" with 1 word used. That is one fewer than said, which matches the unit, so the result
// is empty.
QString SpokenDifference(const QString& shown, const QString& spoken) {
  const QStringList s = Words(shown), t = Words(spoken);
  qsizetype j = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // A number said with the same digits goes on to the plain comparison below.
    if (IsNumber(s[i]) && (j >= t.size() || t[j] != s[i])) {
      // The number (and its unit) in words: the spoken words up to the
      // next shown one, at least one of them, none a number.
      qsizetype k = i + 1;
      while (k < s.size() && IsUnit(s[k])) ++k;
      const qsizetype from = j;
      while (j < t.size() && (k >= s.size() || t[j] != s[k]) && !IsNumber(t[j])) ++j;
      const QStringList said = t.mid(from, j - from);
      const auto [number, used] = SpokenNumber(said);
      // After the number only the words of its unit, and only with one.
      if (number != s[i] || (used < said.size()) != (k > i + 1))
        return QStringLiteral("says \"%1\" for \"%2\"").arg(said.join(u' '), QStringList(s.mid(i, k - i)).join(u' '));
      // Moves i past the unit, since j already stands after the spoken words taken.
      i = k - 1;
      continue;
    }
    if (j >= t.size()) return QStringLiteral("ends before \"%1\"").arg(s[i]);
    if (t[j] != s[i]) return QStringLiteral("says \"%1\" where the shown text has \"%2\"").arg(t[j], s[i]);
    ++j;
  }
  // Spoken words left over after the shown text ends also count as a difference.
  if (j < t.size()) return QStringLiteral("says \"%1\" after the end of the shown text").arg(t[j]);
  return {};
}

// An empty spoken field is not checked. A VarSay for a variant with no VarText is reported. For
// picture variants the spoken words are compared with VarMeaning, and not compared at all when
// VarMeaning is empty.
QStringList CheckSpokenTexts(const std::vector<Question>& questions) {
  QStringList errors;
  for (int i = 0; i < static_cast<int>(questions.size()); ++i) {
    const Question& q = questions[i];
    auto check = [&](const QString& field, const QString& shown, const QString& spoken) {
      if (spoken.isEmpty()) return;
      const QString difference = SpokenDifference(shown, spoken);
      if (!difference.isEmpty())
        errors << FieldError(i, q.QText, field,
                             difference + QStringLiteral("; it may differ from what is shown only by stress marks "
                                                         "and numbers in words"));
    };
    check(QStringLiteral("Say"), q.QText, q.Say);
    for (int v = 0; v < kVariantFields; ++v) {
      const QString field = QStringLiteral("VarSay_%1").arg(v + 1);
      if (q.VarSay[v].isEmpty()) continue;
      if (q.VarText[v].isEmpty()) {
        errors << FieldError(i, q.QText, field, QStringLiteral("the question has no variant %1").arg(v + 1));
        continue;
      }
      // A picture variant without its meaning has only the spoken words.
      if (q.HasGraphicVariants()) {
        if (!q.VarMeaning[v].isEmpty()) check(field, q.VarMeaning[v], q.VarSay[v]);
      } else {
        check(field, q.VarText[v], q.VarSay[v]);
      }
    }
  }
  return errors;
}

// Checks what must fit and lay out on screen: the lengths of QText and Explain, breakable spaces
// after one-letter words or before dashes in every shown field, and the last character of each
// text variant.
QStringList CheckShownTexts(const std::vector<Question>& questions) {
  QStringList errors;
  for (int i = 0; i < static_cast<int>(questions.size()); ++i) {
    const Question& q = questions[i];
    if (q.QText.size() > kMaxQuestionTextLength)
      errors << FieldError(i, q.QText, QStringLiteral("QText"),
                           QStringLiteral("%1 characters; at most %2 fit the question area on every screen; shorten it")
                               .arg(q.QText.size())
                               .arg(kMaxQuestionTextLength));
    if (q.Explain.size() > kMaxExplainLength)
      errors << FieldError(i, q.QText, QStringLiteral("Explain"),
                           QStringLiteral("%1 characters; at most %2 fit over the question picture on every screen; "
                                          "shorten it")
                               .arg(q.Explain.size())
                               .arg(kMaxExplainLength));
    for (const QuestionField& f : QuestionFields()) {
      if (!IsShownText(f)) continue;
      // With graphic variants, VarText_N are picture names, not text.
      if (q.HasGraphicVariants() && f.Name().startsWith(QLatin1String("VarText_"))) continue;
      const QString t = f.Get(q).toString();
      const qsizetype at = BreaksAfterShortWord(t);
      if (at >= 0)
        errors << FieldError(i, q.QText, f.Name(),
                             QStringLiteral("a line may break at \"%1\", after a one-letter word or before a dash; "
                                            "write a single no-break space (\\u00a0) there")
                                 .arg(t.mid(std::max<qsizetype>(0, at - 12), 24)));
    }
    if (q.HasGraphicVariants()) continue;  // the variants are picture names
    for (int v = 0; v < 5; ++v) {
      const QString& t = q.VarText[v];
      if (t.isEmpty()) continue;
      const QChar last = t.back();
      if (QStringLiteral("?!…,;:").contains(last))
        errors << FieldError(
            i, q.QText, QStringLiteral("VarText_%1").arg(v + 1),
            QStringLiteral("ends with \"%1\", which the screen would show as \"%1.\" (it puts a full "
                           "stop after every variant that lacks one); end it with a word or a full stop")
                .arg(last));
    }
  }
  return errors;
}

// Builds the whole bank in path plus ".part" and renames it over path only after COMMIT, so path
// never holds a half-written bank. Every failure removes the side file and, when error is given,
// puts the reason there.
bool WriteBank(const QString& path, const QByteArray& password, const std::vector<Question>& questions,
               QString* error) {
  auto fail = [&](const QString& what) {
    if (error) *error = what;
    return false;
  };
  // SQLCipher takes an empty key as "no encryption" and refuses it here.
  if (password.isEmpty())
    return fail(QStringLiteral("the bank password is empty (build setting BRIMVALE_BANK_PASSWORD)"));
  const QString tmp = path + QStringLiteral(".part");
  // A side file left by an earlier run is removed first, so CREATE TABLE does not meet a table
  // already there.
  QFile::remove(tmp);
  {
    sqlite_cipher::Db db;
    if (!db.OpenForWriting(tmp, password)) return fail(QStringLiteral("cannot create %1: %2").arg(tmp, db.LastError()));
    // Takes LastError for the message before Close, then removes the side file.
    auto bail = [&](const QString& what) {
      const QString msg = QStringLiteral("%1: %2").arg(what, db.LastError());
      db.Close();
      QFile::remove(tmp);
      return fail(msg);
    };
    // Column list and statement texts come from the fixed field list;
    // every value is bound.
    QStringList columns, marks;
    // Columns and placeholders follow QuestionFields order, the same order the binding loop uses,
    // so each positional value lands in its own column.
    for (const QuestionField& f : QuestionFields()) {
      columns << QStringLiteral("\"%1\" %2 NOT NULL").arg(f.Name(), f.IsText() ? "TEXT" : "INTEGER");
      marks << QStringLiteral("?");
    }
    const QString table = QLatin1String(kTableName);
    if (!db.Exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(", ")).toUtf8().constData()))
      return bail(QStringLiteral("cannot create the table"));
    // All rows go in one transaction; if any step fails, bail deletes the file, so no partial bank
    // is left behind.
    if (!db.Exec("BEGIN")) return bail(QStringLiteral("cannot begin"));
    {
      sqlite_cipher::Stmt ins;
      const QByteArray insert = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(",")).toUtf8();
      if (!ins.Prepare(db, insert.constData())) return bail(QStringLiteral("cannot prepare the insert"));
      for (const Question& q : questions) {
        // Bind positions start at 1, which is why column is pre-incremented.
        int column = 0;
        for (const QuestionField& f : QuestionFields())
          if (!ins.Bind(++column, f.Get(q))) return bail(QStringLiteral("cannot bind a value"));
        if (ins.Step() != sqlite_cipher::kDone) return bail(QStringLiteral("cannot insert a row"));
        // Reset lets the same prepared statement insert the next row.
        ins.Reset();
      }
    }
    if (!db.Exec("COMMIT")) return bail(QStringLiteral("cannot commit"));
    // The statement's scope has already ended before COMMIT, and the database is closed here
    // before the rename.
    db.Close();
  }
  std::error_code ec;
  // rename replaces any file already at path. Both names go through QFile::encodeName, which gives
  // the local file-name encoding.
  std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(path).toStdString(), ec);
  if (ec) {
    QFile::remove(tmp);
    return fail(QStringLiteral("cannot replace %1: %2").arg(path, QString::fromStdString(ec.message())));
  }
  return true;
}

}  // namespace questionbank
