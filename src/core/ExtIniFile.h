// INI texts: sections of name=value lines, held in memory (TMemIniFile) or
// kept on disk with every change written at once (TIniFile), and the two
// extended classes with the section-level operations the system uses.
//
// Section names and keys compare ignoring the case of ASCII letters. A line
// of a section without "=" is a value-only line; it is kept as it stands.
// Reading a text trims every line, drops empty lines and ";" comments, and
// trims the blanks around the first "=". Files are read as UTF-8 (a BOM is
// skipped), as UTF-16 when they start with a UTF-16 BOM, and as the ANSI code
// page when they are no valid UTF-8; they are written as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TMemIniFile {
 public:
  TMemIniFile() = default;
  // Reads the file when it exists; UpdateFile writes it back.
  explicit TMemIniFile(const String& fileName);
  virtual ~TMemIniFile() = default;

  const String& FileName() const { return fileName_; }
  // Files that hold secrets are written readable by their owner only.
  void SetOwnerOnly(bool on) { ownerOnly_ = on; }

  String ReadString(const String& section, const String& ident, const String& def) const;
  virtual void WriteString(const String& section, const String& ident, const String& value);
  // A value that is no integer (decimal or "0x" hexadecimal) gives the default.
  int32_t ReadInteger(const String& section, const String& ident, int32_t def) const;
  void WriteInteger(const String& section, const String& ident, int32_t value);
  // "0" is false, any other integer true; a value that is no integer gives the default.
  bool ReadBool(const String& section, const String& ident, bool def) const;
  void WriteBool(const String& section, const String& ident, bool value);

  bool SectionExists(const String& section) const;
  bool ValueExists(const String& section, const String& ident) const;
  // Key names of a section (the text before "=", a value-only line as it stands).
  void ReadSection(const String& section, std::vector<String>& list) const;
  void ReadSections(std::vector<String>& list) const;
  // The section's lines as they stand.
  void ReadSectionValues(const String& section, std::vector<String>& list) const;
  virtual void EraseSection(const String& section);
  virtual void DeleteKey(const String& section, const String& ident);

  // The whole content as lines: "[Name]", the lines, an empty line after each section.
  void GetStrings(std::vector<String>& list) const;
  virtual void SetStrings(const std::vector<String>& list);
  virtual void Clear();
  // Writes the content to the file (temporary file and rename).
  void UpdateFile() const;

 protected:
  struct Section {
    String Name;
    std::vector<String> Lines;
  };
  Section* FindSection(const String& name);
  const Section* FindSection(const String& name) const;
  Section& AddSection(const String& name);
  static int IndexOfName(const Section& s, const String& ident);
  // Splits a text into lines at CR LF, LF or CR.
  static std::vector<String> SplitLines(StringView text);
  // Decodes the bytes of an INI file.
  static String DecodeFileText(const Bytes& data);

  String fileName_;
  bool ownerOnly_ = false;
  std::vector<Section> sections_;
};

// An INI file on disk: every change is made to the file as it stands then
// (what others wrote to it meanwhile is kept) and written at once.
class TIniFile : public TMemIniFile {
 public:
  explicit TIniFile(const String& fileName);
  void WriteString(const String& section, const String& ident, const String& value) override;
  void EraseSection(const String& section) override;
  void DeleteKey(const String& section, const String& ident) override;
  void SetStrings(const std::vector<String>& list) override;
  void Clear() override;

 protected:
  // Reads the file again (empty when it is gone) before a change.
  void ReloadFile();
};

class TExtIniFile : public TIniFile {
 public:
  using TIniFile::TIniFile;
  // Erases the section, then writes every line: "name=value" as its name and
  // value, any other line as a key with an empty value.
  void WriteSectionValues(const String& section, const std::vector<String>& lines);
  void WriteSectionValues(const String& section, const String& text);
  // The section's lines, each replaced by its value part.
  void ReadSectionValuesReduced(const String& section, std::vector<String>& list) const;
  // The first line of the section unchanged; empty when it has none.
  String ReadSectionFirstLine(const String& section) const;
  // Writes the value; an empty value deletes the key instead.
  void WriteNotEmptyString(const String& section, const String& ident, const String& value);
};

class TExtMemIniFile : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;
  // Replaces the whole content by the text, read as lines.
  void SetStringsFromString(const String& text);
  // The whole content as one text, lines ended by CR LF.
  String GetText() const;
  // "[" + section + "]" + CR LF and the section's lines, each ended by CR LF.
  String GetSectionString(const String& section) const;
  // The section's lines that begin with the parameter name (ignoring case),
  // each reduced to its value; the list holds nothing else.
  void CheckSectionParams(const String& section, const String& paramName, std::vector<String>& list) const;
  // Clears the list, then appends the value of prefix + i for i from 0 to
  // count - 1 when that value is not empty.
  void ReadListOfStrings(const String& section, const String& keyPrefix, int count,
                         std::vector<String>& list) const;
};

// Every line replaced by its value (the text after its first "="; empty when it has none).
void ReduceLinesToValues(std::vector<String>& list);

}  // namespace stavix
