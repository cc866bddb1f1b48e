#pragma once
// The teacher-editable source of the question bank (JSON), its validation
// and the writer of Tickets.dbs. The bank builder (tools/bankbuild) runs
// these at build time; the program itself only reads (tickets_db.h).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "questionbank/question.h"

namespace questionbank {

// Reads the JSON source: {"questions": [ {field: value, ...}, ... ]} with
// every bank field in each question, "Clause" not empty; "Explain",
// "NotePlace", "Subject" and "VarMeaning_N" may be left out. Texts are
// trimmed, and the shown ones joined after one-letter words and before
// dashes (JoinShortWords).
// Structural errors (bad JSON, missing or unknown field, wrong type) go to
// errors, each naming the question and the field; the questions that could
// be read are returned in source order.
std::vector<Question> ParseSource(const QByteArray& json, QStringList& errors);

// Which layout folders lack the picture file of a picture name (empty when
// it is there for every layout).
using MissingLayouts = std::function<QStringList(const QString& pictureName)>;

// The content rules: a question text and a picture, Aspect_43 and
// AutoRotation 0 or 1, text variants from VarText_1 upward without gaps
// (two at least), none beginning with a digit (the screen numbers a
// variant only when it does not), RightAnswer among the non-empty variants
// (1..5 for graphic ones), pictures present for every layout, at least ten
// questions. An empty list means the bank may be built.
QStringList Validate(const std::vector<Question>& questions, const MissingLayouts& missing = {});

// The longest question text: the question area of the ticket screen holds
// it on two lines at every layout when it is ordinary text, and even a text
// of the widest letters within it (three lines) is not cut off.
constexpr int kMaxQuestionTextLength = 140;

// The longest explanation: the note over the question picture holds it
// beside its clause at the smallest layout.
constexpr int kMaxExplainLength = 240;

// The least room, in the picture's design units, that a note needs beside
// the subject: a band across the picture for top and bottom, a column for
// left and right.
constexpr int kLeastNoteHeight = 70;
constexpr int kLeastNoteWidth = 180;

// The texts as the screen shows them: a question text of at most
// kMaxQuestionTextLength characters, an explanation of at most
// kMaxExplainLength, and no text variant ending in a mark
// other than a full stop (the screen puts a full stop after every variant
// that lacks one, so "?" would show as "?."). Messages name the question
// and the field; Validate includes them.
QStringList CheckShownTexts(const std::vector<Question>& questions);

// The spoken texts (Say, VarSay_n) say what is shown, word for word: they
// may add stress marks (U+0301) and write a number, with a unit
// abbreviation after it ("0,3 м"), in words, and nothing else, so that the
// two cannot drift apart. A VarSay_n is checked against its text variant, or
// for graphic variants against its VarMeaning_n when there is one; a
// VarSay_n for a variant the question lacks is refused. Messages name the
// question, the field and the first word that differs.
QStringList CheckSpokenTexts(const std::vector<Question>& questions);
// The first difference between a spoken text and its shown one, in words
// for the message; empty when they agree.
QString SpokenDifference(const QString& shown, const QString& spoken);

// The typography of the texts a learner reads: a one-letter word ("в",
// "и", "К") never ends a line and a dash never begins one, so the space
// after such a word and the space before "—" or "–" is a no-break space.
// JoinShortWords writes one there in place of a plain space; ParseSource
// does it for every shown text. BreaksAfterShortWord finds what it cannot
// mend (a second space, a tab, a line break) and what was never mended:
// the first place where the text may still break so, or -1.
QString JoinShortWords(const QString& text);
qsizetype BreaksAfterShortWord(const QString& text);

// Writes the bank: a new file at path holding "Tab_Tickets" with the
// fields of FieldNames() in order, one row per question in the given order.
// Written beside the target and renamed over it, so that a failure never
// leaves a half-written bank. false with a message on error.
bool WriteBank(const QString& path, const QByteArray& password, const std::vector<Question>& questions, QString* error);

}  // namespace questionbank
