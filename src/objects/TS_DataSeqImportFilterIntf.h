// What the data-sequence import of a location object reads of an import
// filter and its series. The filter classes of the measurements area derive
// from these two interfaces; tests derive a small filter of their own. The
// run-time fields are plain members here, so the implementing classes carry
// them under their own names; the stored properties are read and written
// through the virtual accessors.
#pragma once

#include <cstdint>
#include <memory>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_Table;

// One series of an import filter: a column of the file that becomes one data
// sequence.
class IDataSeqImportSerie {
 public:
  virtual ~IDataSeqImportSerie() = default;

  // --- stored properties ---
  virtual String GetSeriesName() const = 0;  // property 1
  virtual void SetSeriesName(const String& value) = 0;
  virtual uint8_t GetDecimals() const = 0;  // property 2 (default 2)
  virtual void SetDecimals(uint8_t value) = 0;

  // --- run-time fields, the import's running values ---
  double DepthOffset = 0;             // subtracted from every depth
  TSClass_Table* DataTable = nullptr;  // the table the import fills; not owned
  int32_t RecordCount = 0;            // the next record id
  int32_t CurrentReduction = 0;       // values in the current block
  String UniplotParamDescription;
  double MaxS = 0, MinS = 0, MinST = 0, MaxST = 0;  // block extremes with their depths
  bool FirstWert = true;   // no value stored yet
  bool LastIstDa = false;  // LastWert/LastTiefe hold a value read
  double LastWert = 0, LastTiefe = 0;  // the last value read
  double PrevWert = 0, PrevTiefe = 0;  // the last value stored
};

// An import filter: how a text file is cut into depths and series.
class IDataSeqImportFilter {
 public:
  virtual ~IDataSeqImportFilter() = default;

  // --- stored properties ---
  virtual String GetDescriptor() const = 0;  // property 1; "ROSTSOND" selects the ROST import
  virtual void SetDescriptor(const String& value) = 0;
  virtual void SetDisplayName(const String& value) = 0;  // property 2
  virtual bool GetIsUniPlot() const = 0;                 // property 4
  virtual int16_t GetDepthColumn() const = 0;            // property 5, counted from 1
  // Property 6: the imports read it as the column of the first series,
  // counted from 1 (series i reads column property 6 + i).
  virtual int16_t GetDataStart() const = 0;
  virtual String GetDecimalDelimiter() const = 0;  // property 7
  virtual void SetDecimalDelimiter(const String& value) = 0;
  // The first character of the decimal delimiter, 0 when it is empty.
  virtual char16_t GetDecimalDelimiterC() const = 0;

  // --- series (property 9) ---
  virtual int32_t GetSeriesCount() const = 0;
  // Appends series (named "Series n") up to the count; a count that is not
  // negative frees series from the end down to it.
  virtual void SetSeriesCount(int32_t value) = 0;
  // The series at the index (from 0), or nullptr.
  virtual IDataSeqImportSerie* GetSerie(int32_t index) = 0;

  // --- operations ---
  // Every series: block counter 0, smallest value 1.7e38, largest -1.7e38,
  // FirstWert true, LastIstDa false.
  virtual void ResetReduction() = 0;
  // UNIPLOT on, property 6 := 4, depth column 2, delimiter ".", property 8 := 1.
  virtual void PrepareBasicUniplot() = 0;
  // Splits each series name at its first comma into the name and the
  // parameter description, and numbers equal names " (1)", " (2)" ...
  virtual void CheckUniplotParamDescription() = 0;
  // A new, empty filter of the same kind (the UNIPLOT import's local filter):
  // default properties, no series, run-time fields reset.
  virtual std::unique_ptr<IDataSeqImportFilter> NewLocalFilter() const = 0;

  // --- run-time fields ---
  String ImportFileName;    // the file to read
  String SeriesNamePrefix;  // put before every series name
  int16_t UsedReduction = 1;  // reduction factor; 1 or less means none
  bool ImportOneMR = false;   // import one series into the sequence ImportOneDesc
  String ImportOneDesc;
  char16_t AlternatDecChar = u' ';  // a second decimal character; a blank means none
  double RostBaseLine = 0;          // baseline of the ROST evaluation
};

}  // namespace stavix
