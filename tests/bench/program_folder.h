#pragma once
// Where the benchmarks find the built program folder: build/release/program
// beside the bench folder, or $BRIMVALE_PROGRAM_DIR. Ends in '/'.
#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString BenchProgramFolder() {
  const QByteArray env = qgetenv("BRIMVALE_PROGRAM_DIR");
  const QString dir = env.isEmpty()
                          ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../program")
                          : QString::fromLocal8Bit(env);
  return QDir(dir).absolutePath() + QLatin1Char('/');
}
