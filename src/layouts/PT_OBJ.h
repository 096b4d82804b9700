#pragma once
// A protocol list: the plain line list an export writes as its log file.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TPTO_Protokoll {
 public:
  void Add(const String& AEntry) { FProtokolllist.push_back(AEntry); }
  // Appends the message text with the number in the user language.
  void Add(uint16_t ResourceID);
  // Appends LineChar as often as the last line has characters, at most 50
  // times; an empty list raises the list's index error and adds nothing.
  void AddUnderline(char16_t LineChar);
  void AddEmptyLine() { FProtokolllist.emplace_back(); }
  void AddEmptyLines(int32_t N);
  void AddUnderEmptyLine(char16_t LineChar);
  // Every line of AList, first to last (AddListDown: last to first), prefixed with ABanner.
  void AddList(const std::vector<String>& AList, const String& ABanner);
  void AddListDown(const std::vector<String>& AList, const String& ABanner);
  // Inserts AEntry at AInsertPos (0-based, at most the line count), under it
  // a line of ALineChar as long as AEntry (at most 50) and, when asked, an
  // empty line. A position outside the list raises the list's index error.
  void InsertWithUnderline(int32_t AInsertPos, char16_t ALineChar, const String& AEntry, bool AWithEmptyLine);
  // Inserts the lines of AList at AInsertPos, keeping their order.
  void InserList(int32_t AInsertPos, const std::vector<String>& AList);
  void Clear();

  void SetSaveName(const String& ASaveName) { SaveName = ASaveName; }
  // ChangeCRLF, then writes the lines to SaveName, each ended by CR LF, as
  // text in the ANSI code page without byte-order mark; a failed write raises the file error
  // and keeps an existing file.
  void SaveToFile();
  // Once until Clear: every LF inside a line becomes CR LF (a CR LF stays).
  void ChangeCRLF();

  // Nothing is shown in this edition (it has no user interface).
  void Show(const String& ATitle, const String& AHeader, bool ShowSave) const;
  void Show(const String& ATitle, const String& AHeader, const String& AFileFilter, int32_t AWidth, int32_t AHeight,
            bool ASaveNeed) const;

  int32_t GetCount() const { return int32_t(FProtokolllist.size()); }
  const std::vector<String>& Lines() const { return FProtokolllist; }

  String SaveName;
  bool ConvCRLF = false;

 private:
  void CheckInsertPos(int32_t AInsertPos) const;
  std::vector<String> FProtokolllist;
};

}  // namespace stavix
