#include "screens/next_question_pictures.h"

#include "questionbank/question.h"
#include "questionbank/tickets_db.h"
#include "shell/pictures_ahead.h"
#include "ticket/ticket_state.h"

std::vector<QString> QuestionPictureFiles(int n) {
  TDataModule_DB& db = DataModule_DB();
  std::vector<QString> files;
  if (!db.SetRecNo(n)) return files;
  const questionbank::Question q = questionbank::ReadQuestion(db);
  for (const QString& name : {q.Graph, q.VarGraph})
    if (questionbank::IsPictureName(name)) files.push_back(name + QStringLiteral(".BPF"));
  return files;
}

std::vector<QString> NextQuestionPictureFiles(const TicketState& t) {
  if (t.CurrentQuestion < 1 || t.CurrentQuestion > kQuestionCount) return {};
  const int next = NextOpenQuestion(t.Result, t.CurrentQuestion);
  if (next == t.CurrentQuestion || t.Result.IsAnswered(next)) return {};
  return QuestionPictureFiles(next);
}

std::vector<QString> FeedbackPictureFiles() {
  return {QStringLiteral("BottomGreen.BPF"), QStringLiteral("BottomRed.BPF"), QStringLiteral("MSGCORR.BPF"),
          QStringLiteral("MSGNOCORR.BPF"),   QStringLiteral("VarRight.BPF"),  QStringLiteral("VarNoRight.BPF"),
          QStringLiteral("HELP.BPF")};
}

DecodeNextQuestionAhead::~DecodeNextQuestionAhead() {
  try {
    ahead_.Want(NextQuestionPictureFiles(ticket_));
    ahead_.Keep(FeedbackPictureFiles());
  } catch (...) {
    // Nothing decoded ahead: the next question decodes its own pictures.
  }
}
