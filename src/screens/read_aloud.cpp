#include "screens/read_aloud.h"

#include <QRegularExpression>
#include <QTimer>
#include <utility>

#include "platform/services.h"
#include "platform/speech.h"
#include "questionbank/question.h"
#include "sound/settings.h"
#include "sound/signals.h"

namespace readaloud {
namespace {

// A text asked for while a signal plays, said when it has ended.
QString& Waiting() {
  static QString text;
  return text;
}

platform::Speech* Service() {
  if (!CurrentSoundSettings().Read_Aloud) return nullptr;
  platform::Speech* s = platform::services().speech;
  return s && s->Available() ? s : nullptr;
}

// How often a waiting text looks whether the signal has ended. Signals are
// short and this is below what a listener notices.
constexpr int kSignalPollMs = 30;

void SayWhenSignalEnds() {
  QTimer::singleShot(kSignalPollMs, [] {
    if (Waiting().isEmpty()) return;
    if (SignalPlaying) {
      SayWhenSignalEnds();
      return;
    }
    const QString text = std::exchange(Waiting(), QString());
    if (platform::Speech* s = Service()) s->Say(text);
  });
}

// A number with its noun in the form Russian gives it: 1 минута, 2 минуты,
// 5 минут (and 11 to 14 минут).
QString CountOf(int n, const char* one, const char* few, const char* many) {
  const int tens = n % 100, units = n % 10;
  const char* noun = (tens >= 11 && tens <= 14) ? many : units == 1 ? one : (units >= 2 && units <= 4) ? few : many;
  return QString::number(n) + u' ' + QString::fromUtf8(noun);
}

// A text ends with a full stop unless it has its own end.
QString Sentence(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return t;
  const QChar last = t.back();
  if (last != u'.' && last != u'?' && last != u'!' && last != u'…') t += u'.';
  return t;
}

QString VariantSpoken(const questionbank::Question& row, int stored) {
  if (stored < 1 || stored > questionbank::kVariantFields) return {};
  const int k = stored - 1;
  if (!row.VarSay[k].isEmpty()) return Spoken(row.VarSay[k]);
  return Spoken(row.HasGraphicVariants() ? row.VarMeaning[k] : row.VarText[k]);
}

}  // namespace

bool Offered() { return Service() != nullptr; }

void Say(const QString& text) {
  platform::Speech* s = Service();
  if (!s || text.isEmpty()) return;
  if (SignalPlaying) {
    const bool polling = !Waiting().isEmpty();
    Waiting() = text;
    if (!polling) SayWhenSignalEnds();
    return;
  }
  Waiting().clear();
  s->Say(text);
}

void Stop() {
  Waiting().clear();
  if (platform::Speech* s = Service()) s->Stop();
}

QString QuestionText(const questionbank::Question& row, const QuestionPlan& plan, int count) {
  QStringList parts{Sentence(Spoken(row.Say.isEmpty() ? row.QText : row.Say))};
  for (int i = 1; i <= count; ++i) {
    const QString variant = VariantSpoken(row, row.HasGraphicVariants() ? i : plan.OrderAt(i));
    parts << QStringLiteral("Вариант %1.").arg(i);
    if (!variant.isEmpty()) parts << Sentence(variant);
  }
  return parts.join(u' ');
}

QString AnswerText(bool correct, const QString& yours, const QString& right, const QString& clause,
                   const QString& explain) {
  if (correct) return QStringLiteral("Правильно.");
  QStringList parts{QStringLiteral("Неправильно.")};
  for (const QString* t : {&yours, &right, &clause, &explain})
    if (!t->isEmpty()) parts << Sentence(Spoken(*t));
  return parts.join(u' ');
}

QString TotalsText(int right, int wrong, int seconds) {
  return QStringLiteral("Правильных ответов: %1. Неправильных ответов: %2. Время: %3 %4.")
      .arg(right)
      .arg(wrong)
      .arg(CountOf(seconds / 60, "минута", "минуты", "минут"))
      .arg(CountOf(seconds % 60, "секунда", "секунды", "секунд"));
}

QString Spoken(const QString& shown) {
  QString t = shown;
  t.replace(QChar(0x00a0), u' ');
  // The clauses' abbreviations, which the voice would spell out letter by
  // letter.
  static const std::pair<QRegularExpression, QString> kWords[] = {
      {QRegularExpression(QStringLiteral("\\bПДД РФ\\b"), QRegularExpression::UseUnicodePropertiesOption),
       QStringLiteral("Правила дорожного движения")},
      {QRegularExpression(QStringLiteral("\\bпп\\. "), QRegularExpression::UseUnicodePropertiesOption),
       QStringLiteral("пункты ")},
      {QRegularExpression(QStringLiteral("\\bп\\. "), QRegularExpression::UseUnicodePropertiesOption),
       QStringLiteral("пункт ")}};
  for (const auto& [abbr, word] : kWords) t.replace(abbr, word);
  return t;
}

}  // namespace readaloud
