#pragma once
// One question of the bank, as the builder writes it, the bank holds it and
// the ticket screen shows it, and the list of its fields, which every
// reader and writer of questions walks instead of naming the fields again.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

namespace questionbank {

inline constexpr int kVariantFields = 5;

// How a question is put on the ticket screen.
enum class QuestionMode {
  TextWide,  // the wide picture, the variants as lines of text under it
  Text43,    // the 4:3 picture, the variants as text blocks beside it
  Graphic,   // the wide picture, the variants as a row of pictures under it
};

// One row of "Tab_Tickets".
struct Question {
  QString QText;
  int Aspect_43 = 0;
  QString Graph;
  QString VarGraph;
  int RightAnswer = 0;
  // The variants' texts, or for graphic variants the overlay pictures.
  std::array<QString, kVariantFields> VarText;
  int AutoRotation = 0;
  // The clause of the traffic rules the question rests on, and a sentence
  // or two on why the right answer is right: shown after a wrong answer.
  // A bank written before they existed lacks both columns; they read as
  // empty then.
  QString Clause;
  QString Explain;
  // Where the note goes over the picture ("top", "bottom", "left" or
  // "right"; empty as "bottom") and the part of the picture it must leave
  // free, "x y w h" in the picture's design units (530 x 398 or 790 x 240;
  // empty: none named): the note never covers what the question is about.
  QString NotePlace;
  QString Subject;
  // For graphic variants, what each shows in words, so that the note can
  // say what the chosen and the right one mean; unused for text variants.
  std::array<QString, kVariantFields> VarMeaning;
  // The question and its variants as they are read aloud: stress marks
  // (U+0301) where the voice would miss the stress, numbers and sign codes
  // in words. Empty: the shown text (for graphic variants, the meaning) is
  // read as it stands.
  QString Say;
  std::array<QString, kVariantFields> VarSay;

  // Graphic variants are named by their picture (VarGraph); otherwise the
  // picture's aspect (Aspect_43 1) decides between the two text modes.
  QuestionMode Mode() const {
    if (!VarGraph.isEmpty()) return QuestionMode::Graphic;
    return Aspect_43 == 1 ? QuestionMode::Text43 : QuestionMode::TextWide;
  }
  bool HasGraphicVariants() const { return Mode() == QuestionMode::Graphic; }
  bool operator==(const Question&) const = default;
};

// A field of the bank: its column name, whether it holds a text or a whole
// number, and its place in the record.
class QuestionField {
 public:
  struct Variant {
    int index;  // VarText_<index + 1>
  };
  struct Meaning {
    int index;  // VarMeaning_<index + 1>, a column an older bank may lack
  };
  struct Spoken {
    int index;  // VarSay_<index + 1>, a column an older bank may lack
  };
  // A column that an older bank may lack: the bank stays usable without it.
  struct Optional {};
  constexpr QuestionField(const char* name, QString Question::*text) : name_(name), text_(text) {}
  constexpr QuestionField(const char* name, QString Question::*text, Optional)
      : name_(name), text_(text), optional_(true) {}
  constexpr QuestionField(const char* name, int Question::*number) : name_(name), number_(number) {}
  constexpr QuestionField(const char* name, Variant variant) : name_(name), variant_(variant.index) {}
  constexpr QuestionField(const char* name, Meaning meaning) : name_(name), meaning_(meaning.index), optional_(true) {}
  constexpr QuestionField(const char* name, Spoken spoken) : name_(name), spoken_(spoken.index), optional_(true) {}

  QString Name() const { return QLatin1String(name_); }
  bool IsText() const { return number_ == nullptr; }
  bool IsOptional() const { return optional_; }
  // The value as the bank stores it: a QString or an int.
  QVariant Get(const Question& q) const;
  void Set(Question& q, const QVariant& value) const;

 private:
  const char* name_;
  QString Question::*text_ = nullptr;
  int Question::*number_ = nullptr;
  int variant_ = -1;  // VarText_<variant_ + 1>
  int meaning_ = -1;  // VarMeaning_<meaning_ + 1>
  int spoken_ = -1;   // VarSay_<spoken_ + 1>
  bool optional_ = false;
};

// The bank's fields in its column order.
const std::vector<QuestionField>& QuestionFields();
// Their names, in the same order.
const QStringList& FieldNames();

// Where the note lies over the picture, and the design size of the picture
// the subject is given in.
enum class NoteSide { Top, Bottom, Left, Right };
// false for a value that names no side; empty is Bottom.
bool ParseNotePlace(const QString& text, NoteSide* side);
QSize DesignPictureSize(const Question& q);
// "x y w h", whole numbers, w and h positive; empty gives an empty rect.
// false for anything else.
bool ParseSubject(const QString& text, QRect* subject);

// The names a question refers to as pictures: Graph, VarGraph and, for
// graphic variants, the non-empty overlays.
QStringList PictureNames(const Question& q);

// A picture name becomes a file name in each layout folder: letters, digits,
// '_' and '-' only, so that no name can reach outside that folder.
bool IsPictureName(const QString& name);

}  // namespace questionbank
