#include "questionbank/question.h"


namespace questionbank {

QVariant QuestionField::Get(const Question& q) const {
  if (variant_ >= 0) return q.VarText[variant_];
  if (text_ != nullptr) return q.*text_;
  return q.*number_;
}

void QuestionField::Set(Question& q, const QVariant& value) const {
  if (variant_ >= 0) {
    q.VarText[variant_] = value.toString();
  } else if (text_ != nullptr) {
    q.*text_ = value.toString();
  } else {
    q.*number_ = value.toInt();
  }
}

const std::vector<QuestionField>& QuestionFields() {
  using V = QuestionField::Variant;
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
      {"Clause", &Question::Clause, QuestionField::Optional{}},
      {"Explain", &Question::Explain, QuestionField::Optional{}},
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
  if (name.isEmpty() || name.size() > 64) return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace questionbank
