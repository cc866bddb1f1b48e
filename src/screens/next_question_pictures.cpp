/*
 * Works out what the ticket screen decodes ahead: the question and variants pictures of a bank
 * row, those of the next unanswered question, and the fixed feedback pictures. The guard object
 * passes the next question's list to the cache as wanted and the feedback list as kept when it is
 * destroyed.
 */
#include "screens/next_question_pictures.h"

#include "questionbank/question.h"
#include "questionbank/tickets_db.h"
#include "screens/ticket_pictures.h"
#include "shell/picture_cache.h"
#include "ticket/ticket_state.h"

std::vector<LayoutPictureName> QuestionPictureFiles(int n) {
  TDataModule_DB& db = DataModule_DB();
  std::vector<LayoutPictureName> files;
  // A row that cannot be reached gives an empty list rather than a failure.
  if (!db.SetRecNo(n)) return files;
  const questionbank::Question q = questionbank::ReadQuestion(db);
  for (const QString& name : {q.Graph, q.VarGraph})
    if (questionbank::IsPictureName(name)) files.push_back({name + QStringLiteral(".BPF")});
  return files;
}

std::vector<LayoutPictureName> NextQuestionPictureFiles(const TicketState& t) {
  if (t.CurrentQuestion < 1 || t.CurrentQuestion > kQuestionCount) return {};
  const int next = NextOpenQuestion(t.Result, t.CurrentQuestion);
  // Nothing is asked ahead when the search gives back the question on screen or one already
  // answered.
  if (next == t.CurrentQuestion || t.Result.IsAnswered(next)) return {};
  return QuestionPictureFiles(next);
}

std::vector<LayoutPictureName> FeedbackPictureFiles() {
  namespace pics = ticket_pictures;
  std::vector<LayoutPictureName> files;
  for (const screens::Picture* p : {&pics::BottomRight, &pics::BottomWrong, &pics::MessageRight, &pics::MessageWrong,
                                    &pics::VariantRight, &pics::VariantWrong, &pics::Help})
    files.push_back(p->Name());
  return files;
}

DecodeNextQuestionAhead::~DecodeNextQuestionAhead() {
  // The work runs in a destructor, where an escaping exception would end the program, so any
  // failure from either call is swallowed.
  try {
    ahead_.Want(NextQuestionPictureFiles(ticket_));
    ahead_.Keep(FeedbackPictureFiles());
  } catch (...) {
    // Nothing decoded ahead: the next question decodes its own pictures.
  }
}
