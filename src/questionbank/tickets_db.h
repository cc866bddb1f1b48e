#pragma once
// The question bank: the password-protected file Tickets.dbs in the program
// folder, one table "Tab_Tickets" with one row per question. The ticket
// screen positions the query on row n and reads the row's fields by name.
//
// Nothing here throws or reports: a bank that cannot be opened leaves the
// query closed (record count 0), and Status() tells the caller why, so that
// the start menu can say so instead of failing on the first field read.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "questionbank/question.h"

// The file, table and fields the program reads; every question row carries
// all of these fields.
namespace questionbank {
inline constexpr char kBankFileName[] = "Tickets.dbs";
inline constexpr char kTableName[] = "Tab_Tickets";

// Leading and trailing blanks and control characters removed: every text
// read from the bank goes through this.
QString TrimField(const QString& text);
}  // namespace questionbank

class TDataModule_DB {
 public:
  // Why a bank cannot be used for a ticket.
  enum class BankStatus {
    Usable,        // open, every required field present, at least ten rows
    NotFound,      // no Tickets.dbs in the program folder (and nothing open)
    Unreadable,    // wrong password, damaged file, no table, any open error
    FieldMissing,  // the table lacks a field the ticket reads
    TooFewRows,    // fewer than ten questions
  };

  TDataModule_DB();
  explicit TDataModule_DB(const QString& programFolder);
  ~TDataModule_DB();
  TDataModule_DB(const TDataModule_DB&) = delete;
  TDataModule_DB& operator=(const TDataModule_DB&) = delete;

  // The folder that holds Tickets.dbs (the program folder). A missing final
  // separator is added.
  void SetProgramFolder(const QString& folder);
  QString ProgramFolder() const;
  // A school's own bank, taken in place of the program folder's when a
  // file is there (a damaged one too: it is then refused as any bank is).
  // Empty: the program folder's bank always.
  void SetLocalBank(const QString& path);
  // The local bank when there is one, else ProgramFolder() + "Tickets.dbs";
  // once pinned, the one pinned.
  QString BankPath() const;

  // Holds the bank BankPath() names now open for the rest of the run: every
  // OpenQuestionBank after this reads that file, as it was, even when the
  // name has meanwhile been given to another file (an upgrade of the
  // package, a school's new bank) or removed. Nothing happens when there is
  // no file.
  void PinBank();

  // Closes and reopens the bank, read-only, and runs the fixed query
  // select * from "Tab_Tickets" T1 (all rows, stored order); the current
  // row is then row 1. When no file exists at BankPath() nothing happens
  // and whatever was open stays open. Every failure is swallowed and leaves
  // the query closed.
  void OpenQuestionBank();
  void Close();
  bool IsOpen() const;

  // Number of rows of the query; 0 when closed.
  int RecordCount() const;
  // Moves to row n (1-based). false, and the row stays, when the query is
  // closed or n is outside 1..RecordCount().
  bool SetRecNo(int n);
  int RecNo() const;  // 0 when closed

  // Fields of the current row by name (case-insensitive, as the bank's
  // column names). Texts are trimmed (questionbank::TrimField). A closed
  // query or an unknown field gives an empty text / 0; HasField tells them
  // apart from real empty values.
  bool HasField(const QString& name) const;
  QString FieldText(const QString& name) const;
  int FieldInt(const QString& name) const;
  QStringList FieldNamesOfQuery() const;  // the query's columns; empty when closed

  // Whether a ticket can be run from the bank, and a sentence for the user
  // (Russian) naming the problem; empty when usable.
  BankStatus Status() const;
  bool IsUsable() const { return Status() == BankStatus::Usable; }
  QString StatusText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

namespace questionbank {
// The current row of an open data module as a question; a field the row
// lacks reads as empty text or 0 (Clause and Explain in an older bank).
Question ReadQuestion(const TDataModule_DB& db);
// Every row of an open data module, in stored order; the current row stays.
std::vector<Question> ReadQuestions(TDataModule_DB& db);
}  // namespace questionbank

// The one data module of the program.
TDataModule_DB& DataModule_DB();
