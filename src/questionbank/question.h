#pragma once
// How a question is put on the ticket screen, decided by its fields once.
#include <QString>

namespace questionbank {

enum class QuestionMode {
  TextWide,  // the wide picture, the variants as lines of text under it
  Text43,    // the 4:3 picture, the variants as text blocks beside it
  Graphic,   // the wide picture, the variants as a row of pictures under it
};

// Graphic variants are named by their picture (VarGraph); otherwise the
// picture's aspect (Aspect_43 1) decides between the two text modes.
inline QuestionMode ModeOf(int aspect43, const QString& varGraph) {
  if (!varGraph.isEmpty()) return QuestionMode::Graphic;
  return aspect43 == 1 ? QuestionMode::Text43 : QuestionMode::TextWide;
}

}  // namespace questionbank
