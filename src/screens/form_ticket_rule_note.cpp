// The ticket screen's rule note: after a wrong answer, the learner's answer
// and the right one in words, the clause and the explanation of the
// question lie over its picture, on the side the question names beside its
// subject, next to the variants where the right one is marked, until
// Continue. Nothing
// else on the screen moves for it, and a question without either text (an
// older bank) shows nothing new.
#include "screens/answer_mark.h"
#include "screens/form_ticket.h"
#include "screens/question_view.h"
#include "screens/rule_note.h"
#include "shell/layout.h"

void TFormTicket::CreateRuleNote() {
  for (int i = 1; i <= kMaxVariants; ++i) {
    Mark_Var[i - 1] = new TAnswerMark(this);
    Mark_Var[i - 1]->setObjectName(QStringLiteral("Mark_Var_%1").arg(i));
  }
  view_->AnswerMarks = Mark_Var;
  // Made last of the visible controls, so that it lies over the picture
  // and over the overlay of a graphic variant.
  RuleNote = new TRuleNote(this);
}

void TFormTicket::LayoutRuleNote() { RuleNote->SetFontHeight(Layout().TicketFontHeight); }

void TFormTicket::ShowRuleNote() {
  const AnswerEntry& e = state_.CurrentEntry();
  view_->PlaceRuleNote(RuleNote, row_, e.Chosen, e.Right);
}

void TFormTicket::HideRuleNote() { RuleNote->hide(); }

void TFormTicket::HideAnswerMarks() {
  for (TAnswerMark* m : Mark_Var) m->hide();
}
