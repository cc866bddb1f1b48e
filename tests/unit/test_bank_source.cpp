// The question source and its validation: a table of broken sources, each
// with the one message that names its question and field; and the builder
// program, which writes nothing when the source is broken.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "questionbank/bank_source.h"
#include "questionbank/tickets_db.h"

namespace {

// Builds one valid text question whose texts all carry n, so every message for it reads "question
// n «Вопрос номер n»". Aspect_43 alternates by n % 2: odd numbers get 1 (4:3), even ones 0. Its
// three non-empty variants, with answer 2, leave room for a single edit to break exactly one rule.
// Its picture is named P<n>, the name Layouts creates.
QJsonObject TextQuestion(int n) {
  return QJsonObject{{"Clause", "ПДД РФ, п. 24.1"},
                     {"Explain", QStringLiteral("Так велят правила %1.").arg(n)},
                     {"QText", QStringLiteral("Вопрос номер %1").arg(n)},
                     {"Aspect_43", n % 2},
                     {"Graph", QStringLiteral("P%1").arg(n)},
                     {"VarGraph", ""},
                     {"VarText_1", "Да"},
                     {"VarText_2", "Нет"},
                     {"VarText_3", "Не знаю"},
                     {"VarText_4", ""},
                     {"VarText_5", ""},
                     {"RightAnswer", 2},
                     {"AutoRotation", 1}};
}

// Ten questions; the first has graphic variants.
QJsonArray ValidSource() {
  // Question 1 becomes the graphic one. VarGraph names its variants picture, VarText_1 and
  // VarText_3 name overlay pictures, and VarText_2 stays empty. RightAnswer 5 is accepted, yet 6
  // is refused as "not one of the five graphic variants", so here the empty texts do not limit the
  // answer. Aspect_43 is reset to 0 because TextQuestion(1) gave 1, and a graphic question in 4:3
  // is refused.
  QJsonArray qs;
  for (int n = 1; n <= 10; ++n) qs.append(TextQuestion(n));
  // toObject returns a copy of the element, so the edited object must be assigned back into the
  // array for the change to stick.
  QJsonObject g = qs[0].toObject();
  g["Aspect_43"] = 0;
  g["VarGraph"] = "P1V";
  g["VarText_1"] = "P1_1";
  g["VarText_2"] = "";
  g["VarText_3"] = "P1_3";
  g["RightAnswer"] = 5;
  qs[0] = g;
  return qs;
}

// Wraps the array under "questions", the only shape ParseSource accepts; a bare array is refused
// (see BadJsonNamesLineAndColumn).
QByteArray Json(const QJsonArray& qs) { return QJsonDocument(QJsonObject{{"questions", qs}}).toJson(); }

// n is 1-based, like the question numbers in the messages, hence n - 1. Assigning replaces a
// field, and a name the schema lacks is simply added, which the "unknown field" case relies on.
void Set(QJsonArray& qs, int n, const char* field, const QJsonValue& v) {
  QJsonObject o = qs[n - 1].toObject();
  o[field] = v;
  qs[n - 1] = o;
}

// Follows the builder's order: any parse error ends the check, and Validate runs only on a cleanly
// parsed source. A row of the table therefore yields parse messages or validation messages, never
// both.
QStringList Check(const QByteArray& json, const questionbank::MissingLayouts& missing = {}) {
  QStringList errors;
  auto qs = questionbank::ParseSource(json, errors);
  if (errors.isEmpty()) errors = questionbank::Validate(qs, missing);
  return errors;
}

// Parsing keeps source order, trims each text ("  Вопрос номер 2\n" becomes "Вопрос номер 2") and
// lets Explain be left out as empty. PictureNames lists Graph, then VarGraph, then each non-empty
// variant text of a graphic question: P1, P1V, P1_1, P1_3, with the empty VarText_2 skipped. A
// text question names only its Graph.
TEST(BankSource, AValidSourcePassesInOrderWithTrimmedTextsAndTheRuleOfEach) {
  QJsonArray src = ValidSource();
  Set(src, 2, "QText", "  Вопрос номер 2\n");
  // The explanation may be left out.
  QJsonObject third = src[2].toObject();
  third.remove("Explain");
  src[2] = third;
  QStringList errors;
  const auto qs = questionbank::ParseSource(Json(src), errors);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  ASSERT_EQ(qs.size(), 10u);
  EXPECT_EQ(qs[1].QText, "Вопрос номер 2");
  EXPECT_EQ(qs[9].Graph, "P10");
  EXPECT_EQ(qs[0].Clause, "ПДД РФ, п. 24.1");
  EXPECT_EQ(qs[1].Explain, "Так велят правила 2.");
  EXPECT_EQ(qs[2].Explain, "");
  EXPECT_EQ(questionbank::PictureNames(qs[0]), (QStringList{"P1", "P1V", "P1_1", "P1_3"}));
  EXPECT_EQ(questionbank::PictureNames(qs[1]), QStringList{"P2"});
  EXPECT_TRUE(questionbank::Validate(qs).isEmpty());
}

// One row of the broken-source table. name becomes the test's name, edit spoils a valid source,
// message must appear within the single error, and missing is an optional lookup returning the
// layouts that lack a given picture. Only the picture rows set it.
struct Broken {
  const char* name;
  std::function<void(QJsonArray&)> edit;
  const char* message;  // the one message expected, in part
  std::function<QStringList(const QString&)> missing = {};
};

// The lambdas that touch q directly use 0-based indices (q[2] is question 3), while Set takes the
// 1-based number. The "empty question text" message has no «…» quote because the quoted text is
// the one that is empty.
const Broken kBroken[] = {
    {"missing field",
     [](QJsonArray& q) {
       // Raw index 2, so the message names question 3.
       auto o = q[2].toObject();
       o.remove("RightAnswer");
       q[2] = o;
     },
     "question 3 «Вопрос номер 3»: field RightAnswer: missing"},
    {"unknown field", [](QJsonArray& q) { Set(q, 4, "VarText_6", "x"); },
     "question 4 «Вопрос номер 4»: field VarText_6: unknown field"},
    {"number as text", [](QJsonArray& q) { Set(q, 5, "Aspect_43", "1"); },
     "question 5 «Вопрос номер 5»: field Aspect_43: must be a whole number"},
    {"fraction", [](QJsonArray& q) { Set(q, 5, "RightAnswer", 1.5); }, "field RightAnswer: must be a whole number"},
    {"text as number", [](QJsonArray& q) { Set(q, 6, "VarText_2", 2); },
     "question 6 «Вопрос номер 6»: field VarText_2: must be a text"},
    {"missing clause",
     [](QJsonArray& q) {
       // Raw index 6, so the missing Clause is reported for question 7.
       auto o = q[6].toObject();
       o.remove("Clause");
       q[6] = o;
     },
     "question 7 «Вопрос номер 7»: field Clause: missing"},
    {"explanation as number", [](QJsonArray& q) { Set(q, 6, "Explain", 3); },
     "question 6 «Вопрос номер 6»: field Explain: must be a text"},
    {"explanation too long", [](QJsonArray& q) { Set(q, 6, "Explain", QString(241, QChar(0x0436))); },
     "question 6 «Вопрос номер 6»: field Explain: 241 characters; at most 240"},
    {"empty clause", [](QJsonArray& q) { Set(q, 7, "Clause", "  "); },
     "question 7 «Вопрос номер 7»: field Clause: empty"},
    {"empty question text", [](QJsonArray& q) { Set(q, 8, "QText", ""); }, "question 8: field QText: empty"},
    {"no picture", [](QJsonArray& q) { Set(q, 8, "Graph", ""); }, "question 8 «Вопрос номер 8»: field Graph: empty"},
    {"answer past the variants", [](QJsonArray& q) { Set(q, 2, "RightAnswer", 4); },
     "question 2 «Вопрос номер 2»: field RightAnswer: 4 is not one of the non-empty variants"},
    {"answer on a blank variant",
     [](QJsonArray& q) {
       // Three spaces count as an empty variant once trimmed, so question 2 has only variants 1
       // and 2, and answer 3 is refused.
       Set(q, 2, "VarText_3", "   ");
       Set(q, 2, "RightAnswer", 3);
     },
     "question 2 «Вопрос номер 2»: field RightAnswer: 3 is not one of the non-empty variants"},
    {"answer zero", [](QJsonArray& q) { Set(q, 2, "RightAnswer", 0); },
     "field RightAnswer: 0 is not one of the non-empty variants"},
    {"gap in the variants",
     [](QJsonArray& q) {
       // Emptying variant 2 but keeping 3 leaves a gap. The answer moves to 1 so that the gap,
       // reported on VarText_3, is the only fault.
       Set(q, 3, "VarText_2", "");
       Set(q, 3, "RightAnswer", 1);
     },
     "question 3 «Вопрос номер 3»: field VarText_3: follows the empty VarText_2"},
    {"one variant",
     [](QJsonArray& q) {
       // Both later variants are emptied and the answer moved to 1, so the lone fault is having
       // one variant, reported on VarText_2.
       Set(q, 3, "VarText_2", "");
       Set(q, 3, "VarText_3", "");
       Set(q, 3, "RightAnswer", 1);
     },
     "question 3 «Вопрос номер 3»: field VarText_2: a question needs at least two variants"},
    {"variant beginning with a digit", [](QJsonArray& q) { Set(q, 4, "VarText_1", "14 лет"); },
     "question 4 «Вопрос номер 4»: field VarText_1: begins with a digit"},
    {"aspect out of range", [](QJsonArray& q) { Set(q, 4, "Aspect_43", 2); },
     "field Aspect_43: 2; use 1 for a 4:3 picture"},
    {"rotation out of range", [](QJsonArray& q) { Set(q, 4, "AutoRotation", -1); },
     "field AutoRotation: -1; use 1 to shuffle"},
    {"graphic answer past five", [](QJsonArray& q) { Set(q, 1, "RightAnswer", 6); },
     "question 1 «Вопрос номер 1»: field RightAnswer: 6 is not one of the five graphic variants"},
    {"graphic question in 4:3", [](QJsonArray& q) { Set(q, 1, "Aspect_43", 1); },
     "question 1 «Вопрос номер 1»: field Aspect_43: must be 0 for a question with graphic variants"},
    {"picture name reaching outside", [](QJsonArray& q) { Set(q, 9, "Graph", "../Tickets"); },
     "question 9 «Вопрос номер 9»: field Graph: \"../Tickets\" is not a picture name"},
    {"picture name with extension", [](QJsonArray& q) { Set(q, 9, "Graph", "P9.BPF"); },
     "field Graph: \"P9.BPF\" is not a picture name"},
    {"question picture missing for one layout", [](QJsonArray&) {},
     "question 5 «Вопрос номер 5»: field Graph: picture \"P5\" is missing for layout FORM.C",
     [](const QString& n) { return n == "P5" ? QStringList{"FORM.C"} : QStringList{}; }},
    {"variants picture missing", [](QJsonArray&) {},
     "question 1 «Вопрос номер 1»: field VarGraph: picture \"P1V\" is missing for layout FORM.A, FORM.B, FORM.C, "
     "FORM.D",
     [](const QString& n) {
       // Every layout lacks P1V, and the message joins all four names with ", ".
       return n == "P1V" ? QStringList{"FORM.A", "FORM.B", "FORM.C", "FORM.D"} : QStringList{};
     }},
    {"overlay missing", [](QJsonArray&) {},
     "question 1 «Вопрос номер 1»: field VarText_3: picture \"P1_3\" is missing for layout FORM.D",
     [](const QString& n) { return n == "P1_3" ? QStringList{"FORM.D"} : QStringList{}; }},
    {"question text past the limit",
     [](QJsonArray& q) { Set(q, 5, "QText", QStringLiteral("Вопрос номер 5").leftJustified(141, QChar(0x0436))); },
     "question 5 «Вопрос номер 5жжжжжжжжжжжжжжжжжжжжжжжжжж…»: field QText: 141 characters; at most 140 fit"},
    {"variant ending with a question mark", [](QJsonArray& q) { Set(q, 4, "VarText_2", "Нет?"); },
     "question 4 «Вопрос номер 4»: field VarText_2: ends with \"?\", which the screen would show as \"?.\""},
    {"variant ending with an exclamation mark", [](QJsonArray& q) { Set(q, 4, "VarText_1", "Да!"); },
     "question 4 «Вопрос номер 4»: field VarText_1: ends with \"!\""},
    {"variant ending with an ellipsis", [](QJsonArray& q) { Set(q, 6, "VarText_3", "Не знаю…"); },
     "question 6 «Вопрос номер 6»: field VarText_3: ends with \"…\""},
    {"variant ending with a colon", [](QJsonArray& q) { Set(q, 6, "VarText_3", "Смотря где:"); },
     "question 6 «Вопрос номер 6»: field VarText_3: ends with \":\""},
    {"second space after a one-letter word", [](QJsonArray& q) { Set(q, 4, "VarText_3", "Ехать в  гору"); },
     "question 4 «Вопрос номер 4»: field VarText_3: a line may break at \"Ехать в\u00a0 гору\", after a one-letter "
     "word"},
    {"line break after a one-letter word", [](QJsonArray& q) { Set(q, 5, "Explain", "Так и\nнадо."); },
     "question 5 «Вопрос номер 5»: field Explain: a line may break"},
    {"tab before a dash", [](QJsonArray& q) { Set(q, 6, "Clause", "ПДД РФ\t— п. 24.1"); },
     "question 6 «Вопрос номер 6»: field Clause: a line may break"},
    {"zero-width space after a capital one-letter word", [](QJsonArray& q) { Set(q, 7, "QText", "В\u200bгору?"); },
     "field QText: a line may break"},
    {"meaning of a text variant", [](QJsonArray& q) { Set(q, 3, "VarMeaning_2", "нет"); },
     "question 3 «Вопрос номер 3»: field VarMeaning_2: only graphic variants"},
    {"unknown note place", [](QJsonArray& q) { Set(q, 2, "NotePlace", "middle"); },
     "question 2 «Вопрос номер 2»: field NotePlace: \"middle\"; use top, bottom, left or right"},
    {"subject not four numbers", [](QJsonArray& q) { Set(q, 2, "Subject", "10 20 30"); },
     "question 2 «Вопрос номер 2»: field Subject: \"10 20 30\"; write the region as \"x y w h\""},
    {"subject outside the picture", [](QJsonArray& q) { Set(q, 1, "Subject", "700 0 100 100"); },
     "question 1 «Вопрос номер 1»: field Subject: \"700 0 100 100\" reaches outside the 790 x 240 picture"},
    {"note with no room beside the subject",
     [](QJsonArray& q) {
       // With the note on top, its room is the subject's y: a subject starting at y = 40 leaves 40
       // units, short of the 70 a note needs. The passing case in
       // TheNotePlaceSubjectAndMeaningsPassIntoTheQuestion starts at y = 70.
       Set(q, 3, "NotePlace", "top");
       Set(q, 3, "Subject", "0 40 530 200");
     },
     "question 3 «Вопрос номер 3»: field NotePlace: top leaves 40 units beside the subject \"0 40 530 200\"; the note "
     "needs 70"},
    {"spoken text with another word", [](QJsonArray& q) { Set(q, 4, "Say", "Вопрос но́мер пять"); },
     "question 4 «Вопрос номер 4»: field Say: says \"пять\" for \"4\"; it may differ from what is shown only by"},
    {"spoken variant missing a word", [](QJsonArray& q) { Set(q, 2, "VarSay_3", "Не"); },
     "question 2 «Вопрос номер 2»: field VarSay_3: ends before \"знаю\""},
    {"spoken variant of no variant", [](QJsonArray& q) { Set(q, 2, "VarSay_4", "Может быть"); },
     "question 2 «Вопрос номер 2»: field VarSay_4: the question has no variant 4"},
    {"spoken meaning that is another one",
     [](QJsonArray& q) {
       // The spoken meaning reads a different sign number from the shown "4.4.1". The message
       // quotes the spoken words and the shown number they replace.
       Set(q, 1, "VarMeaning_1", "знак 4.4.1");
       Set(q, 1, "VarSay_1", "знак четыре точка пять точка один");
     },
     "question 1 «Вопрос номер 1»: field VarSay_1: says \"четыре точка пять точка один\" for \"4.4.1\""},
    {"nine questions", [](QJsonArray& q) { q.removeLast(); },
     "the source holds 9 questions; a ticket needs at least 10"},
    {"not an object", [](QJsonArray& q) { q[9] = 5; }, "question 10: not an object"},
};

// Runs one test per row of kBroken.
class BrokenSource : public ::testing::TestWithParam<Broken> {};

// Exactly one error is demanded, so a row that also trips some other rule fails. The expected text
// is converted with fromUtf8 because the literals hold Cyrillic and guillemets encoded as UTF-8.
TEST_P(BrokenSource, IsRefusedWithOneMessageNamingQuestionAndField) {
  QJsonArray src = ValidSource();
  GetParam().edit(src);
  const QStringList errors = Check(Json(src), GetParam().missing);
  ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
  EXPECT_TRUE(errors[0].contains(QString::fromUtf8(GetParam().message))) << errors[0].toStdString();
}

// gtest accepts only letters, digits and '_' in parameter names, so every other character becomes
// '_': "answer past the variants" becomes "answer_past_the_variants". The cast to unsigned char
// keeps isalnum defined for UTF-8 bytes above 127.
INSTANTIATE_TEST_SUITE_P(Sources, BrokenSource, ::testing::ValuesIn(kBroken), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// What a spoken text may change: stress marks, and a number (with its unit)
// in words, in any case; and what it may not.
TEST(BankSource, SpokenTextsDifferOnlyByStressMarksAndNumbersInWords) {
  // difference is the exact string SpokenDifference must return; the empty string means the two
  // texts agree.
  struct Case {
    const char* shown;
    const char* spoken;
    const char* difference;  // empty: they agree
  };
  // A combining stress mark (U+0301) is ignored. A number may be said in words in any grammatical
  // case, or left as digits, and a shown no-break space matches a spoken plain space. A unit
  // belongs to its number: dropping "метра" is reported against the whole "0,3 м". Extra, changed
  // or missing words each have their own wording.
  const Case cases[] = {
      {"Можно ли велосипедисту?", "Можно ли велосипеди\u0301сту?", ""},
      {"Старше 14\u00a0лет", "Старше четырнадцати лет", ""},
      {"от 7\u00a0до 14\u00a0лет", "от семи до четырнадцати лет", ""},
      {"на 0,3\u00a0м", "на ноль целых три десятых метра", ""},
      {"знак 5.19.1 «Пешеходный переход»", "знак пять точка девятнадцать точка один «Пешеходный переход»", ""},
      {"пункт 24.8", "пункт двадцать четыре точка восемь", ""},
      {"Старше 14\u00a0лет", "Старше 14 лет", ""},
      {"Старше 14\u00a0лет", "Старше двенадцати лет", "says \"двенадцати\" for \"14\""},
      {"на 0,3\u00a0м", "на ноль целых три десятых", "says \"ноль целых три десятых\" for \"0,3 м\""},
      {"Старше 14\u00a0лет", "Старше четырнадцати с половиной лет", "says \"четырнадцати с половиной\" for \"14\""},
      {"Можно ехать", "Нельзя ехать", "says \"нельзя\" where the shown text has \"можно\""},
      {"Можно ехать", "Можно ехать быстро", "says \"быстро\" after the end of the shown text"},
      {"Можно ехать быстро", "Можно ехать", "ends before \"быстро\""},
  };
  // The spoken text is printed on failure, since several cases share one shown text.
  for (const Case& c : cases)
    EXPECT_EQ(questionbank::SpokenDifference(QString::fromUtf8(c.shown), QString::fromUtf8(c.spoken)),
              QString::fromUtf8(c.difference))
        << c.spoken;
}

// Each value sits just inside a limit. QText is padded with ж to exactly kMaxQuestionTextLength,
// while the table's 141-character case is refused with "at most 140 fit".
TEST(BankSource, TextsAtTheLimitsPass) {
  QJsonArray src = ValidSource();
  Set(src, 2, "QText",
      QStringLiteral("Вопрос номер 2").leftJustified(questionbank::kMaxQuestionTextLength, QChar(0x0436)));
  // A final period is allowed, unlike the final "?", "!", "…" and ":" refused in the table.
  Set(src, 3, "VarText_1", "Да, можно.");
  // A colon inside the text and a digit after the start both pass, and the no-break space keeps 14
  // with "лет".
  Set(src, 3, "VarText_2", "Нет: 14\u00a0лет");
  EXPECT_EQ(Check(Json(src)), QStringList{});
}

// A one-letter word keeps the word after it, and a dash the word before it,
// on its line: the source's plain space becomes a no-break space, and a
// text that still holds one (written by other means) is refused.
TEST(BankSource, JoinsOneLetterWordsAndDashesAndRefusesAPlainSpaceThere) {
  // Each case is run through JoinShortWords. A one-letter word, even right after an opening quote
  // as in "«А", gets a no-break space after it, and a dash ("—" or "–") gets one before it. Text
  // with no such place is unchanged, and joining an already joined text changes nothing. Every
  // joined result must then report no break (-1).
  const struct {
    const char* text;
    const char* joined;
  } kCases[] = {
      {"Ехать в гору и с горы", "Ехать в\u00a0гору и\u00a0с\u00a0горы"},
      {"В тёмное время — с фарой", "В\u00a0тёмное время\u00a0— с\u00a0фарой"},
      {"«А если нет?» – спросил он", "«А\u00a0если нет?»\u00a0– спросил он"},
      {"пп. 24.1, 24.2; 0,5 м", "пп. 24.1, 24.2; 0,5 м"},  // no one-letter word here
      {"Ехать в\u00a0гору", "Ехать в\u00a0гору"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(questionbank::JoinShortWords(QString::fromUtf8(c.text)), QString::fromUtf8(c.joined)) << c.text;
    EXPECT_EQ(questionbank::BreaksAfterShortWord(QString::fromUtf8(c.joined)), -1) << c.joined;
  }

  // ParseSource applies the same joining to the source's texts, so plain spaces after "и" and "к"
  // and before "—" come out as no-break spaces with no error.
  QJsonArray src = ValidSource();
  Set(src, 4, "Explain", "Так и надо — к дому.");
  Set(src, 4, "VarText_3", "Ехать с горы");
  QStringList errors;
  auto qs = questionbank::ParseSource(Json(src), errors);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(qs[3].Explain, QString::fromUtf8("Так и\u00a0надо\u00a0— к\u00a0дому."));
  EXPECT_EQ(qs[3].VarText[2], QString::fromUtf8("Ехать с\u00a0горы"));
  EXPECT_EQ(questionbank::Validate(qs), QStringList{});

  // A bank's rows given as they are, a plain space left after "в".
  qs[5].VarText[1] = QString::fromUtf8("Ехать в гору");
  // Validate only checks and never joins. A text set directly on parsed questions with a plain
  // space after "в" is refused. qs[5] is question 6, and VarText[1] is field VarText_2, because
  // the arrays are 0-based and the field names 1-based.
  const QStringList refused = questionbank::Validate(qs);
  ASSERT_EQ(refused.size(), 1) << refused.join("\n").toStdString();
  EXPECT_TRUE(
      refused[0].startsWith(QString::fromUtf8("question 6 «Вопрос номер 6»: field VarText_2: a line may break")))
      << refused[0].toStdString();
}

// Question 1 is graphic, so it alone may carry VarMeaning (the table refuses one on a text
// question). Its subject 0 0 560 240 fits the 790 x 240 picture and leaves 230 units on the right.
// VarMeaning is joined like the other texts.
TEST(BankSource, TheNotePlaceSubjectAndMeaningsPassIntoTheQuestion) {
  QJsonArray src = ValidSource();
  Set(src, 1, "NotePlace", "right");
  Set(src, 1, "Subject", "0 0 560 240");
  Set(src, 1, "VarMeaning_1", "синий круг с велосипедом — велосипедная дорожка");
  Set(src, 5, "NotePlace", "top");
  Set(src, 5, "Subject", "0 70 530 328");
  QStringList errors;
  const auto qs = questionbank::ParseSource(Json(src), errors);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(questionbank::Validate(qs), QStringList{});
  // Value-initialised, so the side is defined even if a parse fails.
  questionbank::NoteSide side{};
  ASSERT_TRUE(questionbank::ParseNotePlace(qs[0].NotePlace, &side));
  EXPECT_EQ(side, questionbank::NoteSide::Right);
  QRect subject;
  ASSERT_TRUE(questionbank::ParseSubject(qs[0].Subject, &subject));
  EXPECT_EQ(subject, QRect(0, 0, 560, 240));
  EXPECT_EQ(qs[0].VarMeaning[0], QString::fromUtf8("синий круг с\u00a0велосипедом\u00a0— велосипедная дорожка"));
  // Left out, the note takes the bottom and names no subject.
  ASSERT_TRUE(questionbank::ParseNotePlace(qs[1].NotePlace, &side));
  EXPECT_EQ(side, questionbank::NoteSide::Bottom);
  ASSERT_TRUE(questionbank::ParseSubject(qs[1].Subject, &subject));
  EXPECT_TRUE(subject.isNull());
}

// The stray comma sits in the third line of the input, and the message locates it by line and
// column rather than by byte offset. Valid JSON of the wrong shape gets its own fixed message
// instead.
TEST(BankSource, BadJsonNamesLineAndColumn) {
  const QStringList errors = Check("{\n  \"questions\": [\n    {\"QText\": \"a\",,}\n  ]\n}\n");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("line 3, column 20: not valid JSON")) << errors[0].toStdString();
  EXPECT_EQ(Check("[1, 2]"), QStringList{"the source must be an object with an array \"questions\""});
}

// Validation collects a message for every faulty question, in question order, instead of stopping
// at the first.
TEST(BankSource, EveryProblemIsListedNotOnlyTheFirst) {
  QJsonArray src = ValidSource();
  Set(src, 2, "RightAnswer", 9);
  Set(src, 6, "Aspect_43", 3);
  const QStringList errors = Check(Json(src));
  ASSERT_EQ(errors.size(), 2) << errors.join("\n").toStdString();
  EXPECT_TRUE(errors[0].startsWith("question 2 "));
  EXPECT_TRUE(errors[1].startsWith("question 6 "));
}

// An empty password makes WriteBank fail with a message, and no bank file is created.
TEST(BankSource, AnEmptyPasswordIsRefusedWithAClearMessage) {
  QTemporaryDir dir;
  QString err;
  EXPECT_FALSE(questionbank::WriteBank(dir.filePath("Tickets.dbs"), "", {}, &err));
  EXPECT_TRUE(err.contains("password is empty")) << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Tickets.dbs")));
}

// --- the builder program ----------------------------------------------------

class Builder : public ::testing::Test {
 protected:
  // A fresh temporary folder per test, removed afterwards, holding the source, the built bank and
  // any layout folders.
  QTemporaryDir dir;
  QString exe;
  QString out;
  QString err;

  // The builder sits in tools/bankbuild beside the program folder. A failed ASSERT in SetUp ends
  // the test before its body runs.
  void SetUp() override {
    // The program folder is <build>/program; the tools are built beside it.
    const QString program = qEnvironmentVariable("BRIMVALE_PROGRAM_DIR");
    ASSERT_FALSE(program.isEmpty());
    exe = QDir(program).absoluteFilePath("../tools/bankbuild/bankbuild");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
  }
  // Writes the source as tickets.json, which is why messages begin "tickets.json: ". It then runs
  // the builder with --source and --out plus extra, waiting up to 60 s. A crash returns -1, so it
  // can never pass for exit 0 or 1. out and err keep that run's output.
  int Run(const QByteArray& json, QStringList extra) {
    QFile f(dir.filePath("tickets.json"));
    f.open(QIODevice::WriteOnly);
    f.write(json);
    f.close();
    QProcess p;
    p.start(exe, QStringList{"--source", f.fileName(), "--out", dir.filePath("Tickets.dbs")} + extra);
    p.waitForFinished(60000);
    out = QString::fromLocal8Bit(p.readAllStandardOutput());
    err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // FORM.A … FORM.D with every picture of the valid source, less one.
  QStringList Layouts(const QString& lackingIn = {}, const QString& lacking = {}) {
    // Creates FORM.A to FORM.D holding a .BPF file for each picture name of ValidSource (P1 to
    // P10, P1V, P1_1, P1_3), skipping lacking in lackingIn only. It returns one --layout-dir
    // argument per folder. The files are empty, and the build still passes with them.
    QStringList args;
    for (const char* l : {"FORM.A", "FORM.B", "FORM.C", "FORM.D"}) {
      QDir(dir.path()).mkdir(l);
      QStringList names = {"P1V", "P1_1", "P1_3"};
      for (int n = 1; n <= 10; ++n) names << QStringLiteral("P%1").arg(n);
      for (const QString& n : names) {
        if (l == lackingIn && n == lacking) continue;
        QFile f(dir.filePath(QStringLiteral("%1/%2.BPF").arg(l, n)));
        // Opening for writing creates the empty file, which is closed when f leaves scope.
        f.open(QIODevice::WriteOnly);
      }
      args << "--layout-dir" << dir.filePath(l);
    }
    return args;
  }
};

// The program's own data module reads the built bank from the temporary folder. SetRecNo(4) yields
// question 4's Explain, "Так велят правила 4.", so record numbers start at 1.
TEST_F(Builder, WritesABankTheProgramCanUse) {
  ASSERT_EQ(Run(Json(ValidSource()), Layouts()), 0) << err.toStdString();
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  EXPECT_TRUE(db.IsUsable());
  EXPECT_EQ(db.RecordCount(), 10);
  ASSERT_TRUE(db.SetRecNo(4));
  EXPECT_EQ(db.FieldText("Clause"), "ПДД РФ, п. 24.1");
  EXPECT_EQ(db.FieldText("Explain"), "Так велят правила 4.");
}

// Only a plain space is joined, so a tab after "к" is refused with exit 1 and no bank is written.
// The second run turns that place into a plain space, which the builder mends into the no-break
// space stored in the bank.
TEST_F(Builder, RefusesATextThatStillBreaksAfterAOneLetterWordAndNamesIt) {
  QJsonArray src = ValidSource();
  Set(src, 3, "VarText_2", "Нет, к\tсожалению");
  EXPECT_EQ(Run(Json(src), {}), 1);
  EXPECT_TRUE(
      err.contains(QString::fromUtf8("tickets.json: question 3 «Вопрос номер 3»: field VarText_2: a line may break")))
      << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Tickets.dbs")));
  // A plain space there is mended, and the bank holds the no-break one.
  Set(src, 3, "VarText_2", "Нет, к сожалению");
  ASSERT_EQ(Run(Json(src), {}), 0) << err.toStdString();
  TDataModule_DB db(dir.path());
  db.OpenQuestionBank();
  ASSERT_TRUE(db.SetRecNo(3));
  EXPECT_EQ(db.FieldText("VarText_2"), QString::fromUtf8("Нет, к\u00a0сожалению"));
}

// A first clean build leaves a bank. The broken second run must fail with its message and leave
// that file byte for byte as it was.
TEST_F(Builder, ABrokenSourceFailsWithItsMessageAndKeepsTheOldBank) {
  ASSERT_EQ(Run(Json(ValidSource()), {}), 0) << err.toStdString();
  QFile old(dir.filePath("Tickets.dbs"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  const QByteArray before = old.readAll();
  old.close();

  QJsonArray src = ValidSource();
  Set(src, 4, "RightAnswer", 9);
  EXPECT_EQ(Run(Json(src), {}), 1);
  EXPECT_TRUE(err.contains(
      "tickets.json: question 4 «Вопрос номер 4»: field RightAnswer: 9 is not one of the non-empty variants"))
      << err.toStdString();
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), before);
}

// FORM.B lacks P1_3, and the message names the field that refers to it, VarText_3. With --svg-dir
// pointing at an empty folder, a missing picture is reported for layout "all", naming the absent
// P2.svg.
TEST_F(Builder, NamesTheLayoutThatLacksAPicture) {
  EXPECT_EQ(Run(Json(ValidSource()), Layouts("FORM.B", "P1_3")), 1);
  EXPECT_TRUE(
      err.contains("question 1 «Вопрос номер 1»: field VarText_3: picture \"P1_3\" is missing for layout FORM.B"))
      << err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("Tickets.dbs")));

  QDir(dir.path()).mkdir("svg");
  EXPECT_EQ(Run(Json(ValidSource()), {"--svg-dir", dir.filePath("svg")}), 1);
  EXPECT_TRUE(err.contains("field Graph: picture \"P2\" is missing for layout all (no P2.svg")) << err.toStdString();
}

// A source that cannot be read exits 1 and names the file. --source given without a path exits 2
// instead. The same QProcess is reused once its first run has finished.
TEST_F(Builder, AnUnreadableSourceIsNamed) {
  QProcess p;
  p.start(exe, {"--source", dir.filePath("nothing.json"), "--out", dir.filePath("Tickets.dbs")});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains("nothing.json: cannot read"));
  p.start(exe, {"--source"});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 2);
}

}  // namespace
