/*
 * Maps each bank column to a Question member, a slot of a variant array or an int, in one table
 * (QuestionFields). Get, Set and FieldNames all follow that table, so the name list and the column
 * order stay in step. The other helpers parse a note's side and subject rectangle, and list and
 * check picture names.
 */
#include "questionbank/question.h"

#include <utility>

namespace questionbank {

// Each constructor sets exactly one selector, either an index or a member pointer, so the first
// one found decides; an int field is the case left when none of the others is set.
QVariant QuestionField::Get(const Question& q) const {
  if (variant_ >= 0) return q.VarText[variant_];
  if (meaning_ >= 0) return q.VarMeaning[meaning_];
  if (spoken_ >= 0) return q.VarSay[spoken_];
  if (text_ != nullptr) return q.*text_;
  return q.*number_;
}

// Text fields take value.toString() and int fields value.toInt(), so a value that does not convert
// gives an empty text or 0 rather than failing.
void QuestionField::Set(Question& q, const QVariant& value) const {
  if (variant_ >= 0) {
    q.VarText[variant_] = value.toString();
  } else if (meaning_ >= 0) {
    q.VarMeaning[meaning_] = value.toString();
  } else if (spoken_ >= 0) {
    q.VarSay[spoken_] = value.toString();
  } else if (text_ != nullptr) {
    q.*text_ = value.toString();
  } else {
    q.*number_ = value.toInt();
  }
}

const std::vector<QuestionField>& QuestionFields() {
  using V = QuestionField::Variant;
  using M = QuestionField::Meaning;
  using S = QuestionField::Spoken;
  const QuestionField::Optional optional;
  // Built on the first call and kept; its order is the column order the writer and FieldNames
  // follow, so inserting an entry shifts every later column.
  static const std::vector<QuestionField> fields = {
      {"QText", &Question::QText},
      {"Aspect_43", &Question::Aspect_43},
      {"Graph", &Question::Graph},
      {"VarGraph", &Question::VarGraph},
      {"RightAnswer", &Question::RightAnswer},
      {"VarText_1", V{0}},
      {"VarText_2", V{1}},
      {"VarText_3", V{2}},
      {"VarText_4", V{3}},
      {"VarText_5", V{4}},
      {"AutoRotation", &Question::AutoRotation},
      {"Clause", &Question::Clause, optional},
      {"Explain", &Question::Explain, optional},
      {"NotePlace", &Question::NotePlace, optional},
      {"Subject", &Question::Subject, optional},
      {"VarMeaning_1", M{0}},
      {"VarMeaning_2", M{1}},
      {"VarMeaning_3", M{2}},
      {"VarMeaning_4", M{3}},
      {"VarMeaning_5", M{4}},
      {"Say", &Question::Say, optional},
      {"VarSay_1", S{0}},
      {"VarSay_2", S{1}},
      {"VarSay_3", S{2}},
      {"VarSay_4", S{3}},
      {"VarSay_5", S{4}},
  };
  return fields;
}

const QStringList& FieldNames() {
  static const QStringList names = [] {
    QStringList list;
    for (const QuestionField& f : QuestionFields()) list << f.Name();
    return list;
  }();
  return names;
}

bool ParseNotePlace(const QString& text, NoteSide* side) {
  // Names are compared case-sensitively and exactly, with an empty text counting as Bottom, so
  // "Top" or " top" is refused; side may be null when only the check is wanted.
  static const std::pair<const char*, NoteSide> kSides[] = {{"", NoteSide::Bottom},
                                                            {"bottom", NoteSide::Bottom},
                                                            {"top", NoteSide::Top},
                                                            {"left", NoteSide::Left},
                                                            {"right", NoteSide::Right}};
  for (const auto& [name, s] : kSides) {
    if (text == QLatin1String(name)) {
      if (side) *side = s;
      return true;
    }
  }
  return false;
}

QSize DesignPictureSize(const Question& q) {
  return q.Mode() == QuestionMode::Text43 ? QSize(530, 398) : QSize(790, 240);
}

bool ParseSubject(const QString& text, QRect* subject) {
  if (subject) *subject = QRect();
  if (text.isEmpty()) return true;
  // Runs of spaces are skipped, so "10  20 300 100" gives QRect(10, 20, 300, 100); "10 20 0 5"
  // fails at the width check, and any number above 10000 fails.
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toInt(&ok);
    if (!ok || v[i] < 0 || v[i] > 10000) return false;
  }
  if (v[2] <= 0 || v[3] <= 0) return false;
  if (subject) *subject = QRect(v[0], v[1], v[2], v[3]);
  return true;
}

// Example: Graph "a", VarGraph "b" and overlays "x", "", "y" give [a, b, x, y]; duplicates are
// kept, and overlays are listed only in graphic mode.
QStringList PictureNames(const Question& q) {
  QStringList names;
  if (!q.Graph.isEmpty()) names << q.Graph;
  if (q.HasGraphicVariants()) {
    names << q.VarGraph;
    for (const QString& v : q.VarText)
      if (!v.isEmpty()) names << v;
  }
  return names;
}

bool IsPictureName(const QString& name) {
  // Checked by code-point range, so non-ASCII letters, dots and slashes are refused.
  if (name.isEmpty() || name.size() > 64) return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace questionbank
