#pragma once
// What the ticket screen decodes ahead: while a question is on screen, the
// pictures of the question that comes next are decoded on a worker thread
// (shell/picture_cache.h), so that Continue or Skip shows it without
// decoding on the GUI thread. The first question of a ticket is decoded as
// it is shown; a question reached by its button rather than in order is
// too.
#include <QString>
#include <vector>

#include "shell/picture_cache.h"

struct TicketState;

// The picture files bank row n shows as its question appears: the
// question picture and, in the graphic mode, the variants picture (names
// as the ticket screen loads them, with ".BPF"). Names that are not
// picture names (questionbank::IsPictureName) are left out. Empty when the bank has no such row.
std::vector<LayoutPictureName> QuestionPictureFiles(int n);

// Those of the question Continue and Skip move to from the one on screen:
// the next unanswered one after it. Empty when there is no other.
std::vector<LayoutPictureName> NextQuestionPictureFiles(const TicketState& t);

// The pictures of the feedback after an answer, right and wrong (bottom
// panel, message, and the marks of a graphic question's variants), and the
// help tip that comes back with the next question: decoded once ahead and
// kept, as they are shown again and again.
std::vector<LayoutPictureName> FeedbackPictureFiles();

// Asks ahead for the next question's pictures when it goes out of scope,
// whichever way the showing of a question ends: only once the question on
// screen has taken its own, so that no more than one question's pictures
// are ever held ahead.
class DecodeNextQuestionAhead {
 public:
  DecodeNextQuestionAhead(PictureCache& ahead, const TicketState& ticket) : ahead_(ahead), ticket_(ticket) {}
  ~DecodeNextQuestionAhead();
  DecodeNextQuestionAhead(const DecodeNextQuestionAhead&) = delete;
  DecodeNextQuestionAhead& operator=(const DecodeNextQuestionAhead&) = delete;

 private:
  PictureCache& ahead_;
  const TicketState& ticket_;
};
