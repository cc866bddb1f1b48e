#pragma once
// Reading aloud for learners who read slowly: what each screen says, in
// words, and the one way the screens reach the speech service. On only when
// the operator has chosen it (Read_Aloud) and the service answered with a
// Russian voice; otherwise every call here does nothing, and a seat behaves
// as it always has.
//
// A sound signal comes first: a text asked for while one plays is said once
// it has ended, and a signal cuts off whatever is being said
// (sound/signals.cpp). Keys are never held up by reading.
#include <QString>

#include "ticket/ticket_state.h"

namespace questionbank {
struct Question;
}

namespace readaloud {

// The operator's choice and a service that speaks.
bool Offered();
// Says text, cutting off whatever is being said (nothing when not offered).
void Say(const QString& text);
// Silence at once, and nothing waiting behind a signal is said.
void Stop();

// The question as it is read: its text, then each variant as shown, with
// its number ("Вариант 1. …"); a graphic variant by its description.
QString QuestionText(const questionbank::Question& row, const QuestionPlan& plan, int count);
// The verdict; after a wrong one the note's answers, clause and explanation
// (empty ones left out).
QString AnswerText(bool correct, const QString& yours, const QString& right, const QString& clause,
                   const QString& explain);
// The results screen's totals and time used.
QString TotalsText(int right, int wrong, int seconds);
// A shown text as the voice should take it: no-break spaces as spaces, and
// the abbreviations of the rules' clauses in full.
QString Spoken(const QString& shown);

}  // namespace readaloud
