// The shipped questions as the ticket screen shows them, at each of the four
// layouts: every question text inside its area on at most two lines, every
// variant inside the screen, and a question text as long as the bank
// builder allows, made of the widest letters, still inside the area. Real
// widgets on the offscreen platform with the shipped program folder.
#include <gtest/gtest.h>
#include <QFontMetrics>

#include <climits>
#include <cstdlib>
#include <string>

#include "controls/label.h"
#include "controls/shape.h"
#include "questionbank/bank_source.h"
#include "questionbank/tickets_db.h"
#include "screens/form_ticket.h"
#include "shell/layout.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"

namespace {

QString ProgramDir() {
  const char* dir = std::getenv("BRIMVALE_PROGRAM_DIR");
  return dir ? QString::fromLocal8Bit(dir) + QLatin1Char('/') : QString();
}

// The height of a text word-wrapped in a label's width and font, and the
// number of lines that makes.
int TextHeight(const TLabel* label, const QString& text) {
  const QFontMetrics fm(label->EffectiveFont());
  return fm
      .boundingRect(QRect(0, 0, label->width(), INT_MAX / 4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
      .height();
}
int Lines(const TLabel* label, const QString& text) {
  const int spacing = QFontMetrics(label->EffectiveFont()).lineSpacing();
  return (TextHeight(label, text) + spacing / 2) / spacing;
}

struct Monitor {
  int width, height;
};

class QuestionTexts : public ::testing::TestWithParam<Monitor> {};

TEST_P(QuestionTexts, FitTheirPlacesOnTheTicketScreen) {
  ASSERT_FALSE(ProgramDir().isEmpty()) << "BRIMVALE_PROGRAM_DIR is not set";
  const Monitor m = GetParam();
  LayoutValues& v = Layout();
  v = LayoutValues{};
  ASSERT_TRUE(ChooseLayout({{0, 0, m.width, m.height, true}}, v));
  ASSERT_EQ(v.LayoutWidth, m.width);  // each monitor is exactly its layout
  v.LayoutScale = v.DesignScale();
  v.ProgramFolder = ProgramDir();
  DataModule_DB().Close();
  DataModule_DB().SetProgramFolder(v.ProgramFolder);

  fake::FakePlatform platform;
  fake::MainWindow main;
  auto* ticket = new TFormTicket;
  main.AddPage(ticket);
  main.Install();
  ticket->LayoutTicket();
  DataModule_DB().OpenQuestionBank();
  ASSERT_TRUE(DataModule_DB().IsUsable());
  ticket->PrepareTicket();
  ticket->Timer_Control_Time_Limit->stop();
  ASSERT_TRUE(main.reports.empty()) << main.reports.front().message.toStdString();

  const TLabel* q = ticket->LQ;
  const int panelBottom = ticket->Sh_WhitePanel->y() + ticket->Sh_WhitePanel->height();
  const int screenRight = v.LayoutOriginX + v.LayoutWidth;
  for (int n = 1; n <= 10; ++n) {
    ticket->ShowQuestion(n);
    const std::string where = "question " + std::to_string(n) + " at " + std::to_string(m.width);
    ASSERT_FALSE(q->Caption().isEmpty()) << where;
    EXPECT_LE(Lines(q, q->Caption()), 2) << where << ": " << q->Caption().toStdString();
    EXPECT_LE(TextHeight(q, q->Caption()), q->height()) << where;
    for (int i = 0; i < 5; ++i) {
      const TLabel* wide = ticket->L_Var[i];
      if (!wide->isHidden() && !wide->Caption().isEmpty()) {
        EXPECT_LE(wide->x() + wide->width(), screenRight) << where << ": " << wide->Caption().toStdString();
      }
      const TLabel* narrow = ticket->L_Var43[i];
      if (!narrow->isHidden() && !narrow->Caption().isEmpty()) {
        EXPECT_LE(narrow->y() + narrow->height(), panelBottom) << where << ": " << narrow->Caption().toStdString();
      }
    }
  }

  // The longest text the builder lets through, of wide letters and long
  // words, wraps to more lines but is not cut off.
  QString worst;
  while (worst.size() < questionbank::kMaxQuestionTextLength)
    worst += QStringLiteral("Жужжащий шмель щекочет мышь, ищущую шишки; ");
  worst.truncate(questionbank::kMaxQuestionTextLength);
  EXPECT_LE(TextHeight(q, worst), q->height()) << "at " << m.width << ": " << Lines(q, worst) << " lines";

  ticket->Timer_Control_Time_Limit->stop();
  DataModule_DB().Close();
  Layout() = LayoutValues{};
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuestionTexts,
                         ::testing::Values(Monitor{800, 600}, Monitor{1024, 768}, Monitor{1200, 900},
                                           Monitor{1280, 1024}),
                         [](const auto& info) { return "Screen" + std::to_string(info.param.width); });

}  // namespace
