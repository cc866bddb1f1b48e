// bankbuild: validates the question source and writes the question bank.
//
//   bankbuild --source tickets.json --out Tickets.dbs
//             [--layout-dir FORM.A ...]  picture files NAME.BPF must exist in each
//             [--svg-dir DIR]            picture sources NAME.svg must exist
//
// Every problem is printed as "<source>: question N «…»: field F: problem"
// and the bank is then not written (exit status 1), so a broken source
// breaks the build with a message that says where to look.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "questionbank/bank_password.h"
#include "questionbank/bank_source.h"

namespace {

void Print(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

int Usage() {
  Print("usage: bankbuild --source FILE.json --out Tickets.dbs [--layout-dir DIR]... [--svg-dir DIR]");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString source, out, svgDir;
  QStringList layoutDirs;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return Usage();
    if (a == "--source") source = args[++i];
    else if (a == "--out") out = args[++i];
    else if (a == "--layout-dir") layoutDirs << args[++i];
    else if (a == "--svg-dir") svgDir = args[++i];
    else return Usage();
  }
  if (source.isEmpty() || out.isEmpty()) return Usage();

  QFile f(source);
  if (!f.open(QIODevice::ReadOnly)) {
    Print(QStringLiteral("%1: cannot read: %2").arg(source, f.errorString()));
    return 1;
  }
  const QByteArray json = f.readAll();
  f.close();

  QStringList errors;
  const std::vector<questionbank::Question> questions = questionbank::ParseSource(json, errors);

  // A picture counts as present for a layout when its file is in that
  // layout's folder, and for all of them when its SVG source exists.
  auto missing = [&](const QString& name) {
    QStringList lacking;
    if (!svgDir.isEmpty() && !QFileInfo::exists(QDir(svgDir).filePath(name + ".svg")))
      lacking << QStringLiteral("all (no %1.svg in %2)").arg(name, svgDir);
    for (const QString& d : layoutDirs)
      if (!QFileInfo(QDir(d).filePath(name + ".BPF")).isFile()) lacking << QFileInfo(d).fileName();
    return lacking;
  };
  if (errors.isEmpty()) errors << questionbank::Validate(questions, missing);

  if (!errors.isEmpty()) {
    for (const QString& e : errors) Print(QStringLiteral("%1: %2").arg(source, e));
    Print(QStringLiteral("%1: %2 problem(s); %3 not written").arg(source).arg(errors.size()).arg(out));
    return 1;
  }
  QString err;
  if (!questionbank::WriteBank(out, QByteArray(BRIMVALE_BANK_PASSWORD), questions, &err)) {
    Print(QStringLiteral("%1: %2").arg(out, err));
    return 1;
  }
  std::printf("%s: %d questions\n", QFile::encodeName(out).constData(), static_cast<int>(questions.size()));
  return 0;
}
