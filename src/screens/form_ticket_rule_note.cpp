// The ticket screen's rule note: after a wrong answer, the clause and the
// explanation of the question lie over the lower part of its picture, next
// to the variants where the right one is marked, until Continue. Nothing
// else on the screen moves for it, and a question without either text (an
// older bank) shows nothing new.
#include "screens/form_ticket.h"
#include "screens/question_view.h"
#include "screens/rule_note.h"
#include "shell/layout.h"

void TFormTicket::CreateRuleNote() {
  // Made last of the visible controls, so that it lies over the picture
  // and over the overlay of a graphic variant.
  RuleNote = new TRuleNote(this);
}

void TFormTicket::LayoutRuleNote() { RuleNote->SetFontHeight(Layout().TicketFontHeight); }

void TFormTicket::ShowRuleNote() { view_->PlaceRuleNote(RuleNote, row_); }

void TFormTicket::HideRuleNote() { RuleNote->hide(); }
