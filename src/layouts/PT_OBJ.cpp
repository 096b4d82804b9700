/*
 * Builds a list of text lines in memory and writes it out as a file. Lines are appended or
 * inserted as they are; line breaks inside them are converted only by ChangeCRLF, which SaveToFile
 * runs first and which alters the stored lines themselves.
 */
#include "layouts/PT_OBJ.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

namespace stavix {

namespace {

constexpr size_t kProtokollUnderlineMax = 50;

// A length of 12 gives 12 characters, a length of 80 gives 50.
String ProtokollUnderline(char16_t LineChar, size_t Length) {
  return String(std::min(Length, kProtokollUnderlineMax), LineChar);
}

}  // namespace

void TPTO_Protokoll::Add(uint16_t ResourceID) { FProtokolllist.push_back(GetMessage(ResourceID)); }

void TPTO_Protokoll::AddUnderline(char16_t LineChar) {
  if (FProtokolllist.empty()) throw std::out_of_range("List index out of bounds (-1)");
  // Measures whatever line is last, so after an empty line it adds another empty one.
  FProtokolllist.push_back(ProtokollUnderline(LineChar, FProtokolllist.back().size()));
}

void TPTO_Protokoll::AddEmptyLines(int32_t N) {
  for (int32_t i = 0; i < N; ++i) AddEmptyLine();
}

void TPTO_Protokoll::AddUnderEmptyLine(char16_t LineChar) {
  AddUnderline(LineChar);
  AddEmptyLine();
}

void TPTO_Protokoll::AddList(const std::vector<String>& AList, const String& ABanner) {
  for (const String& line : AList) FProtokolllist.push_back(ABanner + line);
}

void TPTO_Protokoll::AddListDown(const std::vector<String>& AList, const String& ABanner) {
  for (auto it = AList.rbegin(); it != AList.rend(); ++it) FProtokolllist.push_back(ABanner + *it);
}

// The line count itself is a valid position and appends: with three lines, 0 to 3 are accepted.
void TPTO_Protokoll::CheckInsertPos(int32_t AInsertPos) const {
  if (AInsertPos < 0 || size_t(AInsertPos) > FProtokolllist.size())
    throw std::out_of_range("List index out of bounds (" + std::to_string(AInsertPos) + ")");
}

void TPTO_Protokoll::InsertWithUnderline(int32_t AInsertPos, char16_t ALineChar, const String& AEntry,
                                         bool AWithEmptyLine) {
  CheckInsertPos(AInsertPos);
  // Built as one block so that a single insert keeps entry, underline and empty line in order.
  std::vector<String> block{AEntry, ProtokollUnderline(ALineChar, AEntry.size())};
  if (AWithEmptyLine) block.emplace_back();
  FProtokolllist.insert(FProtokolllist.begin() + AInsertPos, block.begin(), block.end());
}

void TPTO_Protokoll::InserList(int32_t AInsertPos, const std::vector<String>& AList) {
  CheckInsertPos(AInsertPos);
  FProtokolllist.insert(FProtokolllist.begin() + AInsertPos, AList.begin(), AList.end());
}

void TPTO_Protokoll::Clear() {
  FProtokolllist.clear();
  // New lines have to be converted again; SaveName is kept.
  ConvCRLF = false;
}

void TPTO_Protokoll::ChangeCRLF() {
  if (ConvCRLF) return;
  for (String& line : FProtokolllist) {
    String converted;
    converted.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      // Looks at the source line, not the result: "a\nb" gains a CR, "a\r\nb" stays.
      if (line[i] == u'\n' && (i == 0 || line[i - 1] != u'\r')) converted += u'\r';
      converted += line[i];
    }
    line = std::move(converted);
  }
  ConvCRLF = true;
}

void TPTO_Protokoll::SaveToFile() {
  ChangeCRLF();
  std::string text;
  // The whole text is converted before the file is touched.
  for (const String& line : FProtokolllist) text += Ext_Str::WideToCodePage(line, uint16_t(TCodePage::Ansi)) + "\r\n";
  WriteFileAtomic(ToUtf8(SaveName), text);
}

void TPTO_Protokoll::Show(const String&, const String&, bool) const {}
void TPTO_Protokoll::Show(const String&, const String&, const String&, int32_t, int32_t, bool) const {}

}  // namespace stavix
