// The ticket screen's rule note: after a wrong answer, the clause and the
// explanation of the question lie over the lower part of its picture, next
// to the variants where the right one is marked, until Continue. Nothing
// else on the screen moves for it, and a question without either text (an
// older bank) shows nothing new.
#include "controls/image.h"
#include "screens/form_ticket.h"
#include "screens/rule_note.h"
#include "shell/layout.h"

void TFormTicket::CreateRuleNote() {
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
  const TImage* picture = mode_ == questionbank::QuestionMode::Text43 ? ImgQ_43 : ImgQ;
  RuleNote->PlaceIn(picture->geometry(), R(6));
  RuleNote->raise();
  RuleNote->show();
}

void TFormTicket::HideRuleNote() { RuleNote->hide(); }
