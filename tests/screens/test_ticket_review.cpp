// The review of a ticket from the results screen: the real menu-less pair of
// ticket and results screens on the shipped pictures and questions, a
// ticket played by keys with two wrong answers (a 4:3 question and a graphic
// one), then the review opened by key, click and touch. The results screen's
// own ways (its first second, the restart panel and its keys) stay as they
// were around it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointingDevice>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "assets/picture.h"
#include "assets/pngcells.h"
#include "controls/image.h"
#include "controls/imagemouse.h"
#include "controls/label.h"
#include "controls/shape.h"
#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"
#include "questionbank/sqlite_cipher.h"
#include "questionbank/tickets_db.h"
#include "screens/answer_mark.h"
#include "screens/form_finish.h"
#include "screens/form_ticket.h"
#include "screens/read_aloud.h"
#include "screens/rule_note.h"
#include "screens/screen_host.h"
#include "screens/speaker_button.h"
#include "screens/ticket_review.h"
#include "shell/fpagecontrol.h"
#include "shell/layout.h"
#include "shell/layout_pictures.h"
#include "shell/picture_cache.h"
#include "sound/settings.h"
#include "sound/signals.h"
#include "support/fake_main_window.h"
#include "support/fake_platform.h"
#include "support/mouse.h"
#include "ticket/ticket_state.h"

namespace {

QString ShippedDir() { return qEnvironmentVariable("BRIMVALE_PROGRAM_DIR") + QLatin1Char('/'); }

// A page that stands for the start menu; it only counts what reaches it.
class MenuPage : public TScreenForm {
 public:
  MenuPage() { setObjectName(QStringLiteral("TabSheet_Menu")); }
  void FormKeyDown(QObject*, uint16_t&, Qt::KeyboardModifiers) override { ++keys; }
  void FormKeyUp(QObject*, uint16_t&, Qt::KeyboardModifiers) override { EnterEscReleased = true; }
  int keys = 0;
};

enum class Input { Mouse, Touch };

// A tap in the middle of the control, entering through the window as a
// mouse's or a touch screen's does.
void Tap(QWidget* control, Input input) {
  static QPointingDevice* finger = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  QWidget* top = control->window();
  QWindow* win = top->windowHandle();
  const QPoint at = control->mapTo(top, control->rect().center());
  if (input == Input::Mouse) {
    QTest::mouseMove(win, at);
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, at);
  } else {
    QTest::touchEvent(win, finger).press(0, at, win);
    QTest::touchEvent(win, finger).release(0, at, win);
  }
  QCoreApplication::processEvents();
}

QImage PictureOf(const QString& file) {
  TPicture p;
  EXPECT_TRUE(LoadLayoutPicture(p, file)) << file.toStdString();
  return p.Image();
}

class TicketReview : public ::testing::Test {
 protected:
  // Two program folders on the shipped pictures: one with the shipped
  // questions, one with the same questions in a bank written before the
  // rule's columns existed.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    TDataModule_DB shipped(ShippedDir());
    shipped.OpenQuestionBank();
    ASSERT_TRUE(shipped.IsUsable()) << "BRIMVALE_PROGRAM_DIR is not the program folder";
    questions_ = questionbank::ReadQuestions(shipped);
    for (bool withRule : {true, false}) {
      const QString folder = Folder(withRule);
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_TRUE(QFile::link(ShippedDir() + QStringLiteral("FORM.A"), folder + QStringLiteral("FORM.A")));
      const QString bank = folder + QStringLiteral("Tickets.dbs");
      QString error;
      ASSERT_TRUE(questionbank::WriteBank(bank, BRIMVALE_BANK_PASSWORD, questions_, &error)) << error.toStdString();
      if (withRule) continue;
      sqlite_cipher::Db db;
      ASSERT_TRUE(db.OpenForWriting(bank, BRIMVALE_BANK_PASSWORD));
      for (const char* sql :
           {"CREATE TABLE Old AS SELECT QText, Aspect_43, Graph, VarGraph, RightAnswer, VarText_1, VarText_2, "
            "VarText_3, VarText_4, VarText_5, AutoRotation FROM Tab_Tickets",
            "DROP TABLE Tab_Tickets", "ALTER TABLE Old RENAME TO Tab_Tickets"})
        ASSERT_TRUE(db.Exec(sql)) << sql << ": " << db.LastError().toStdString();
    }
  }
  static void TearDownTestSuite() {
    DataModule_DB().Close();
    delete dir_;
    dir_ = nullptr;
  }
  static QString Folder(bool withRule) {
    return dir_->path() + (withRule ? QStringLiteral("/rule/") : QStringLiteral("/old/"));
  }

  // The smallest layout; waits and signals are recorded, not served.
  void UseBank(bool withRule) {
    Layout().ProgramFolder = Folder(withRule);
    DataModule_DB().Close();
    DataModule_DB().SetProgramFolder(Layout().ProgramFolder);
    DataModule_DB().OpenQuestionBank();
    ASSERT_TRUE(DataModule_DB().IsUsable());
    ASSERT_EQ(DataModule_DB().HasField(QStringLiteral("Explain")), withRule);
  }
  void Begin(bool withRule = true) {
    LayoutValues& v = Layout();
    v = LayoutValues{};
    ASSERT_TRUE(ChooseLayout({{0, 0, 800, 600, true}}, v));
    v.LayoutScale = v.DesignScale();
    UseBank(withRule);
    EnterEscReleased = true;
    SignalPlaying = false;

    menu = new MenuPage;
    ticket = new TFormTicket;
    finish = new TFormFinish;
    main.AddPage(menu);
    main.AddPage(ticket);
    main.AddPage(finish);
    main.Install();
    App().FillResults = [this] { finish->ShowResults(ticket->State()); };
    const ScreenHooks quiet{
        [this](int ms) { waits.push_back(ms); }, [this] { signals_.push_back("open"); }, [] {}, [] {}, [] {}, [] {}};
    ticket->Hooks = quiet;
    finish->Hooks = quiet;
    main.Window()->show();
    ticket->LayoutTicket();
    finish->LayoutFinish();
    ticket->PrepareTicket();
    main.FPC()->ActivatePage(ticket);
    review = finish->Review;
  }
  void TearDown() override { ticket->Timer_Control_Time_Limit->stop(); }

  void Down(uint16_t k) { main.FormKeyDown(main.Window(), k, Qt::NoModifier); }
  void Up(uint16_t k) { main.FormKeyUp(main.Window(), k, Qt::NoModifier); }
  void Press(uint16_t k) {
    Down(k);
    Up(k);
  }

  // The question on the ticket screen answered (right or wrong) and left.
  void Answer(bool right) {
    const TicketState& t = ticket->State();
    const int rightPos = t.Plan(t.CurrentQuestion).RightPos;
    Press(static_cast<uint16_t>('0' + (right ? rightPos : rightPos % t.VariantCount + 1)));
    Press(vk::Enter);
    ASSERT_TRUE(t.AnswerShown);
    Press(vk::Enter);
  }
  // Questions 1 (4:3) and 3 (graphic) wrong, every other right; the
  // results on screen in their first second.
  void PlayTicket() {
    for (int n = 1; n <= kQuestionCount; ++n) {
      ASSERT_EQ(ticket->State().CurrentQuestion, n);
      Answer(n != 1 && n != 3);
    }
    ASSERT_EQ(main.FPC()->currentWidget(), finish);
    ASSERT_EQ(ticket->State().Result.WrongCount, 2);
    ASSERT_TRUE(finish->Timer_Show_BtnRetry->isActive());
    waits.clear();
  }
  void PlayTicketAndWaitASecond() {
    PlayTicket();
    finish->Timer_Show_BtnRetryTimer();
  }

  // Everything the results screen shows and how it takes keys.
  std::string Results() const {
    std::string s = "page " + main_FPC_name() + "; timer " + (finish->Timer_Show_BtnRetry->isActive() ? "on" : "off");
    s += "; restart " + std::to_string(finish->ImageMouse_ButtonRestart->isVisible());
    s += "; panel " + std::to_string(finish->Img_MenuRetry->isVisible()) + "/" +
         std::to_string(finish->Img_MenuRetry_Yes->Tag());
    for (int n = 1; n <= kQuestionCount; ++n)
      s += "; " + finish->L_RightAnswer[n - 1]->Caption().toStdString() + " " +
           finish->L_CursAnswer[n - 1]->Caption().toStdString() + " " +
           std::to_string(finish->Res_Img[n - 1]->isVisible());
    return s + "; " + finish->L_TotalYes->Caption().toStdString() + finish->L_TotalNo->Caption().toStdString();
  }
  std::string main_FPC_name() const {
    return const_cast<fake::MainWindow&>(main).FPC()->currentWidget()->objectName().toStdString();
  }

  static QTemporaryDir* dir_;
  static std::vector<questionbank::Question> questions_;
  fake::FakePlatform platform;
  fake::MainWindow main;
  MenuPage* menu = nullptr;
  TFormTicket* ticket = nullptr;
  TFormFinish* finish = nullptr;
  TTicketReview* review = nullptr;
  std::vector<int> waits;
  std::vector<std::string> signals_;
};
QTemporaryDir* TicketReview::dir_ = nullptr;
std::vector<questionbank::Question> TicketReview::questions_;

TEST(TicketReviewOrder, ContinueWalksTheMistakesOrAllTenWhenThereAreNone) {
  struct Case {
    const char* what;
    std::vector<int> wrong, unanswered;
    std::vector<int> walk;  // from the first, Continue after Continue
  };
  const Case cases[] = {
      {"two wrong", {3, 7}, {}, {3, 7}},
      {"wrong and not answered", {2}, {9, 10}, {2, 9, 10}},
      {"none wrong", {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    TicketResult r;
    for (int n = 1; n <= kQuestionCount; ++n) {
      const bool wrong = std::find(c.wrong.begin(), c.wrong.end(), n) != c.wrong.end();
      if (std::find(c.unanswered.begin(), c.unanswered.end(), n) != c.unanswered.end()) continue;
      r.Answer(n) = {1, 1, static_cast<uint8_t>(wrong ? 2 : 1), static_cast<uint8_t>(wrong ? 0 : 1)};
      ++(wrong ? r.WrongCount : r.RightCount);
    }
    std::vector<int> walk;
    for (int n = TTicketReview::FirstToReview(r); n != 0; n = TTicketReview::NextToReview(r, n)) walk.push_back(n);
    EXPECT_EQ(walk, c.walk) << c.what;
  }
}

TEST_F(TicketReview, ShowsTheQuestionAsTheTicketJudgedItWithItsRule) {
  Begin();
  PlayTicketAndWaitASecond();
  const TicketState& t = ticket->State();

  // Question 1, 4:3: the learner's variant in the wrong colour, the right
  // one in the right colour, the rest plain.
  Press('1');
  ASSERT_TRUE(review->isVisible());
  EXPECT_EQ(review->Current(), 1);
  EXPECT_EQ(review->geometry(), QRect(0, 0, Layout().MonitorWidth, Layout().MonitorHeight)) << "the whole screen";
  const questionbank::Question& q1 = questions_[0];
  ASSERT_EQ(q1.Mode(), questionbank::QuestionMode::Text43);
  EXPECT_EQ(review->LQ->Caption(), q1.QText);
  EXPECT_TRUE(review->ImgQ_43->isVisible());
  EXPECT_FALSE(review->ImgQ->isVisible());
  EXPECT_EQ(review->ImgQ_43->Picture().Image(), PictureOf(q1.Graph + QStringLiteral(".BPF")));
  const AnswerEntry& e1 = t.Result.Answer(1);
  ASSERT_NE(e1.Chosen, e1.Right);
  for (int i = 1; i <= kMaxVariants; ++i) {
    const TLabel* l = review->L_Var43[i - 1];
    EXPECT_FALSE(review->L_Var[i - 1]->isVisible());
    if (!l->isVisible()) continue;
    const QColor want = i == e1.Right    ? TFormTicket::RightColor()
                        : i == e1.Chosen ? TFormTicket::WrongColor()
                                         : QColor(Qt::black);
    EXPECT_EQ(l->FontColor(), want) << "variant " << i;
    EXPECT_EQ(l->Caption(), DecorateVariantText(q1.VarText[t.Plan(1).OrderAt(i) - 1], i)) << "in the ticket's order";
  }
  EXPECT_TRUE(review->Sh_Frame->isVisible());
  EXPECT_TRUE(review->Sh_Frame->geometry().contains(review->L_Var43[e1.Chosen - 1]->geometry()));
  EXPECT_TRUE(review->L_Var43[e1.Right - 1]->isVisible());
  EXPECT_TRUE(review->L_Var43[e1.Chosen - 1]->isVisible());
  EXPECT_EQ(review->Img_Tip->Picture().Image(), PictureOf(QStringLiteral("MSGNOCORR.BPF")));
  EXPECT_EQ(review->Img_PanelBottom->Picture().Image(), PictureOf(QStringLiteral("BottomRed.BPF")));
  ASSERT_FALSE(q1.Explain.isEmpty()) << "the shipped questions carry their rule";
  EXPECT_TRUE(review->RuleNote->isVisible());
  EXPECT_EQ(review->RuleNote->Clause(), q1.Clause);
  EXPECT_EQ(review->RuleNote->Explain(), q1.Explain);
  EXPECT_TRUE(review->ImgQ_43->geometry().contains(review->RuleNote->geometry()));
  // The answers in words, and a tick and a cross beside the two variants.
  EXPECT_EQ(review->RuleNote->YourAnswer(), QStringLiteral("Ваш ответ: %1").arg(e1.Chosen));
  EXPECT_EQ(review->RuleNote->RightAnswer(), QStringLiteral("Правильный ответ: %1").arg(e1.Right));
  for (int i = 1; i <= kMaxVariants; ++i) {
    const TAnswerMark* m = review->Mark_Var[i - 1];
    EXPECT_EQ(m->isVisible(), i == e1.Right || i == e1.Chosen) << "mark " << i;
    if (m->isVisible()) {
      EXPECT_EQ(m->IsRight(), i == e1.Right) << "mark " << i;
    }
  }

  // Question 3, graphic: the right mark on the right picture, the wrong
  // mark on the learner's, the right way over the scene.
  Press('3');
  EXPECT_EQ(review->Current(), 3);
  ASSERT_EQ(questions_[2].Mode(), questionbank::QuestionMode::Graphic);
  const AnswerEntry& e3 = t.Result.Answer(3);
  ASSERT_NE(e3.Chosen, e3.Right);
  EXPECT_TRUE(review->ImgQ->isVisible());
  EXPECT_TRUE(review->ImgGraphVar->isVisible());
  for (int i = 1; i <= kMaxVariants; ++i) {
    const TImage* mark = review->Img_Mark[i - 1];
    EXPECT_EQ(mark->isVisible(), i == e3.Right || i == e3.Chosen) << "mark " << i;
    if (i == e3.Right) {
      EXPECT_EQ(mark->Picture().Image(), PictureOf(QStringLiteral("VarRight.BPF")));
    }
    if (i == e3.Chosen) {
      EXPECT_EQ(mark->Picture().Image(), PictureOf(QStringLiteral("VarNoRight.BPF")));
    }
    EXPECT_FALSE(review->L_Var[i - 1]->isVisible());
    EXPECT_FALSE(review->L_Var43[i - 1]->isVisible());
  }
  EXPECT_EQ(review->Img_Man->isVisible(), !questions_[2].VarText[e3.Right - 1].isEmpty());
  EXPECT_EQ(review->RuleNote->Explain(), questions_[2].Explain);
  // A graphic variant is told in words.
  EXPECT_TRUE(review->RuleNote->YourAnswer().startsWith(
      QStringLiteral("Ваш ответ: %1\u00a0— %2").arg(e3.Chosen).arg(questions_[2].VarMeaning[e3.Chosen - 1])));
  EXPECT_TRUE(review->RuleNote->RightAnswer().startsWith(QStringLiteral("Правильный ответ: %1\u00a0— ").arg(e3.Right)));

  // Question 2, answered right: green, and only the right variant coloured.
  Press('2');
  const AnswerEntry& e2 = t.Result.Answer(2);
  ASSERT_EQ(e2.Chosen, e2.Right);
  EXPECT_EQ(review->Img_Tip->Picture().Image(), PictureOf(QStringLiteral("MSGCORR.BPF")));
  EXPECT_EQ(review->Img_PanelBottom->Picture().Image(), PictureOf(QStringLiteral("BottomGreen.BPF")));
  int coloured = 0;
  for (const auto& labels : {review->L_Var, review->L_Var43})
    for (const TLabel* l : labels) coloured += l->isVisible() && l->FontColor() != QColor(Qt::black);
  EXPECT_EQ(coloured, 1);
  EXPECT_TRUE(main.reports.empty()) << main.reports.front().message.toStdString();
}

TEST_F(TicketReview, OpensByKeyClickAndTouchAndEscapeGoesBackToTheResultsAsTheyWere) {
  Begin();
  PlayTicketAndWaitASecond();
  const std::string results = Results();
  struct Way {
    const char* what;
    std::function<void()> open;
    int question;
  };
  const Way ways[] = {
      {"Space: the first mistake", [&] { Press(vk::Space); }, 1},
      {"digit 3", [&] { Press('3'); }, 3},
      {"digit 0: question 10", [&] { Press('0'); }, 10},
      {"click on row 3", [&] { Tap(finish->Img_ReviewRow[2], Input::Mouse); }, 3},
      {"touch on row 7", [&] { Tap(finish->Img_ReviewRow[6], Input::Touch); }, 7},
      {"click on row 10's mark", [&] { Tap(finish->Res_Img[9], Input::Mouse); }, 10},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.open();
    ASSERT_TRUE(review->isVisible());
    EXPECT_EQ(review->Current(), way.question);
    Press(vk::Escape);
    EXPECT_FALSE(review->isVisible());
    EXPECT_EQ(Results(), results);
  }
  // Inside, clicks and touches act as keys do: a question button, Continue,
  // the close button.
  Press('5');
  Tap(review->Img_QButton[0], Input::Touch);
  EXPECT_EQ(review->Current(), 1);
  waits.clear();
  Tap(review->ImageMouse_Continue, Input::Mouse);
  EXPECT_EQ(review->Current(), 3);
  EXPECT_TRUE(waits.empty()) << "a click shows its own press";
  EXPECT_TRUE(review->isVisible());
  Tap(review->ImageMouse_Close, Input::Touch);
  EXPECT_FALSE(review->isVisible());
  EXPECT_EQ(Results(), results);
  EXPECT_EQ(menu->keys, 0);
  EXPECT_TRUE(signals_.empty());
}

TEST_F(TicketReview, KeysInsideStepThroughTheQuestionsAndContinueEndsAfterTheLastMistake) {
  Begin();
  PlayTicketAndWaitASecond();
  Press(vk::Space);
  ASSERT_EQ(review->Current(), 1);
  Press(vk::Enter);  // the next mistake
  EXPECT_EQ(review->Current(), 3);
  EXPECT_EQ(waits, std::vector<int>({50, 50})) << "Continue shows its press";
  Press(vk::Right);
  EXPECT_EQ(review->Current(), 4);
  Press(vk::Up);
  Press(vk::Left);
  EXPECT_EQ(review->Current(), 2);
  Press(vk::Left);
  Press(vk::Left);
  EXPECT_EQ(review->Current(), 10) << "wrapping";
  Press(vk::Down);
  EXPECT_EQ(review->Current(), 1);
  const QImage continueWord = review->ImageMouse_Continue->Picture().Image();
  Press(vk::Enter);
  ASSERT_EQ(review->Current(), 3);
  // The last mistake's button says that it goes back to the results.
  const TPicture* results = review->PNGCells_Results->Cell(1, 1);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(review->ImageMouse_Continue->Picture().Image(), results->Image());
  EXPECT_NE(review->ImageMouse_Continue->Picture().Image(), continueWord);
  Press(vk::Enter);  // after the last mistake: back to the results
  EXPECT_FALSE(review->isVisible());
  EXPECT_FALSE(finish->Img_MenuRetry->isVisible()) << "Enter went to the review, not to the panel";
  EXPECT_TRUE(finish->ImageMouse_ButtonRestart->isVisible());
}

// The restart button's second, the panel and its keys, with the review
// around them.
TEST_F(TicketReview, TheResultsFirstSecondAndRestartPanelKeepTheirWays) {
  Begin();
  PlayTicket();
  // In the first second nothing opens the review.
  Press(vk::Space);
  Press('1');
  Tap(finish->Img_ReviewRow[0], Input::Mouse);
  Tap(finish->Img_ReviewRow[0], Input::Touch);
  EXPECT_FALSE(review->isVisible());
  EXPECT_TRUE(finish->Timer_Show_BtnRetry->isActive());
  EXPECT_FALSE(finish->ImageMouse_ButtonRestart->isVisible());
  finish->Timer_Show_BtnRetryTimer();

  // Escape closes the review once; held, it does not open the panel.
  Press(vk::Space);
  ASSERT_TRUE(review->isVisible());
  Down(vk::Escape);
  EXPECT_FALSE(review->isVisible());
  Down(vk::Escape);
  EXPECT_FALSE(finish->Img_MenuRetry->isVisible());
  Up(vk::Escape);
  EXPECT_TRUE(waits.empty()) << "no restart press behind the review";

  // The panel as before: Enter opens it with the button's press; while it
  // is up, the review's keys and rows do nothing and its own keys work.
  Press(vk::Enter);
  ASSERT_TRUE(finish->Img_MenuRetry->isVisible());
  EXPECT_EQ(waits, std::vector<int>({70, 70, 70}));
  Press(vk::Space);
  Press('3');
  Tap(finish->Img_ReviewRow[2], Input::Mouse);
  EXPECT_FALSE(review->isVisible());
  Press(vk::Down);
  EXPECT_EQ(finish->Img_MenuRetry_No->Tag(), 1);
  Press(vk::Up);
  EXPECT_EQ(finish->Img_MenuRetry_Yes->Tag(), 1);
  Press(vk::Enter);
  EXPECT_EQ(main.FPC()->currentWidget(), menu);
  EXPECT_EQ(signals_, std::vector<std::string>({"open"}));
}

// A bank written before the rule's columns: the same review without the
// note, every other control where and as it was.
TEST_F(TicketReview, ABankWithoutTheRuleShowsTheSameReviewWithoutTheNote) {
  std::vector<std::vector<std::pair<QRect, bool>>> places;
  for (bool withRule : {true, false}) {
    SCOPED_TRACE(withRule ? "with the rule" : "without");
    if (withRule) {
      Begin(true);
    } else {
      // The same screens; a new ticket from the older bank.
      Press(vk::Escape);
      UseBank(false);
      review->MarkStale();
      ticket->PrepareTicket();
      main.FPC()->ActivatePage(ticket);
    }
    PlayTicketAndWaitASecond();
    Press('1');
    ASSERT_TRUE(review->isVisible());
    EXPECT_EQ(review->RuleNote->isVisible(), withRule);
    places.emplace_back();
    for (const QWidget* w : review->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != review->RuleNote) places.back().emplace_back(w->geometry(), w->isVisible());
    EXPECT_TRUE(main.reports.empty()) << main.reports.front().message.toStdString();
  }
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace

TEST_F(TicketReview, ReadAloudSaysTheTotalsAndTheReviewedQuestionAndStopsForThePanelAndTheClose) {
  CurrentSoundSettings().Read_Aloud = true;
  const auto off = qScopeGuard([] { CurrentSoundSettings().Read_Aloud = false; });
  QStringList log;
  platform.speech.log = &log;
  Begin();
  PlayTicket();
  const QStringList said = platform.speech.Said();
  ASSERT_FALSE(said.isEmpty());
  EXPECT_EQ(said.back(), QStringLiteral("Правильных ответов: 8. Неправильных ответов: 2. Время: 0 минут 0 секунд."));
  finish->Timer_Show_BtnRetryTimer();

  // The review reads the question it shows, and again by F5 and the speaker.
  log.clear();
  Press(vk::Space);
  ASSERT_TRUE(review->IsOpen());
  ASSERT_EQ(review->Current(), 1);
  const questionbank::Question& q = questions_[0];
  const QString question = readaloud::Spoken(q.Say.isEmpty() ? q.QText : q.Say);
  ASSERT_EQ(platform.speech.Said().size(), 1);
  const QString first = platform.speech.Said().front();
  EXPECT_TRUE(first.startsWith(question)) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral(" Вариант 1. "))) << first.toStdString();
  EXPECT_FALSE(review->findChild<TSpeakerButton*>()->isHidden());
  Press(static_cast<uint16_t>(vk::F5));
  testmouse::Click(review->findChild<TSpeakerButton*>());
  EXPECT_EQ(platform.speech.Said(), QStringList({first, first, first}));

  // Closed, and the panel opened: silence, and nothing read for either.
  log.clear();
  Press(vk::Escape);
  ASSERT_FALSE(review->IsOpen());
  Press(vk::Enter);
  ASSERT_TRUE(finish->Img_MenuRetry->isVisible());
  EXPECT_EQ(log, QStringList({QStringLiteral("stop"), QStringLiteral("stop")}));
}
