// The ticket screen's rule note: after a wrong answer, the learner's answer
// and the right one in words, the clause and the explanation of the
// question lie over its picture, on the side the question names beside its
// subject, next to the variants where the right one is marked, until
// Continue. Nothing
// else on the screen moves for it, and a question without either text (an
// older bank) shows nothing new.
#include "controls/image.h"
#include "screens/answer_mark.h"
#include "screens/form_ticket.h"
#include "screens/rule_note.h"
#include "shell/layout.h"

void TFormTicket::CreateRuleNote() {
  for (int i = 1; i <= kMaxVariants; ++i) {
    Mark_Var[i - 1] = new TAnswerMark(this);
    Mark_Var[i - 1]->setObjectName(QStringLiteral("Mark_Var_%1").arg(i));
  }
  // Made last of the visible controls, so that it lies over the picture
  // and over the overlay of a graphic variant.
  RuleNote = new TRuleNote(this);
}

void TFormTicket::LayoutRuleNote() { RuleNote->SetFontHeight(Layout().TicketFontHeight); }

void TFormTicket::ShowRuleNote() {
  RuleNote->SetTexts(row_.Clause, row_.Explain);
  if (!RuleNote->HasText()) {
    RuleNote->hide();
    return;
  }
  const AnswerEntry& e = Ticket().CurrentEntry();
  RuleNote->SetAnswers(TRuleNote::YourAnswerText(row_, e.Chosen, e.Right), TRuleNote::RightAnswerText(row_, e.Right));
  const TImage* picture = mode_ == questionbank::QuestionMode::Text43 ? ImgQ_43 : ImgQ;
  RuleNote->PlaceOver(row_, picture->geometry(), R(6));
  RuleNote->raise();
  RuleNote->show();
}

void TFormTicket::HideRuleNote() { RuleNote->hide(); }

void TFormTicket::HideAnswerMarks() {
  for (TAnswerMark* m : Mark_Var) m->hide();
}
